/*
 * Models a product sheet whose parameters and presented flag belong to the instance, while
 * availability, the presentation history and the recorder are shared by the whole process under
 * one mutex. Loading stores the parameters, present() adds them to the history and finish() tells
 * the delegate. present() consults neither availability nor the load result, so callers must check
 * those themselves.
 */
#include "platform/services/StoreProductSheet.h"

#include "platform/foundation/Dispatch.h"

namespace platform::services {

using namespace platform::foundation;

namespace {
struct StoreProductSheetState {
    std::mutex mutex;
    bool available = true;
    std::vector<Dictionary> presented;
    std::function<void(const Dictionary&)> recorder;
};
StoreProductSheetState& storeProductSheetState() {
    static StoreProductSheetState s;
    return s;
}
} // namespace

bool StoreProductSheet::isAvailable() {
    std::lock_guard lock(storeProductSheetState().mutex);
    return storeProductSheetState().available;
}

void StoreProductSheet::setAvailable(bool available) {
    std::lock_guard lock(storeProductSheetState().mutex);
    storeProductSheetState().available = available;
}

void StoreProductSheet::loadProductWithParameters(const Dictionary& parameters,
                                                  std::function<void(bool)> completion) {
    m_parameters = parameters;
    // The key is looked for before at() is used. The parameters are stored even when this is
    // false.
    bool ok = parameters.count(kItemIdentifier) && !parameters.at(kItemIdentifier).toString().empty();
    if (completion) dispatch::main().async([completion, ok] { completion(ok); });
}

void StoreProductSheet::present() {
    if (m_presented) return;
    m_presented = true;
    // Copied under the lock and called after it, so the recorder may use the static methods, which
    // take the same mutex.
    std::function<void(const Dictionary&)> recorder;
    {
        std::lock_guard lock(storeProductSheetState().mutex);
        storeProductSheetState().presented.push_back(m_parameters);
        recorder = storeProductSheetState().recorder;
    }
    if (recorder) recorder(m_parameters);
}

void StoreProductSheet::setPresentationRecorder(std::function<void(const Dictionary&)> recorder) {
    std::lock_guard lock(storeProductSheetState().mutex);
    storeProductSheetState().recorder = std::move(recorder);
}

void StoreProductSheet::finish() {
    if (!m_presented) return;
    // Cleared before the delegate is told, so the delegate may present the sheet again from its
    // callback.
    m_presented = false;
    if (auto d = delegate.lock()) d->productViewControllerDidFinish(*this);
}

std::vector<Dictionary> StoreProductSheet::presentedParameters() {
    std::lock_guard lock(storeProductSheetState().mutex);
    return storeProductSheetState().presented;
}

// Restores availability and empties the history; the recorder and existing sheets keep their
// state.
void StoreProductSheet::reset() {
    std::lock_guard lock(storeProductSheetState().mutex);
    storeProductSheetState().available = true;
    storeProductSheetState().presented.clear();
}

} // namespace platform::services
