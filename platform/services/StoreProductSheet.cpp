#include "platform/services/StoreProductSheet.h"

#include "platform/foundation/Dispatch.h"

namespace platform::services {

using namespace platform::foundation;

namespace {
struct State {
    std::mutex mutex;
    bool available = true;
    std::vector<Dictionary> presented;
};
State& state() {
    static State s;
    return s;
}
} // namespace

bool StoreProductSheet::isAvailable() {
    std::lock_guard lock(state().mutex);
    return state().available;
}

void StoreProductSheet::setAvailable(bool available) {
    std::lock_guard lock(state().mutex);
    state().available = available;
}

void StoreProductSheet::loadProductWithParameters(const Dictionary& parameters,
                                                  std::function<void(bool)> completion) {
    m_parameters = parameters;
    bool ok = parameters.count(kItemIdentifier) && !parameters.at(kItemIdentifier).toString().empty();
    if (completion) dispatch::main().async([completion, ok] { completion(ok); });
}

void StoreProductSheet::present() {
    if (m_presented) return;
    m_presented = true;
    std::lock_guard lock(state().mutex);
    state().presented.push_back(m_parameters);
}

void StoreProductSheet::finish() {
    if (!m_presented) return;
    m_presented = false;
    if (auto d = delegate.lock()) d->productViewControllerDidFinish(*this);
}

std::vector<Dictionary> StoreProductSheet::presentedParameters() {
    std::lock_guard lock(state().mutex);
    return state().presented;
}

void StoreProductSheet::reset() {
    std::lock_guard lock(state().mutex);
    state().available = true;
    state().presented.clear();
}

} // namespace platform::services
