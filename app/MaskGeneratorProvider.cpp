#include "app/MaskGeneratorProvider.h"

#include <mutex>

namespace tintora {

namespace {
std::mutex g_mutex;
MaskGeneratorProvider::Factory g_factory;
} // namespace

std::shared_ptr<MaskGenerator> MaskGeneratorProvider::make() {
    Factory f;
    {
        std::lock_guard lock(g_mutex);
        f = g_factory;
    }
    return f ? f() : MaskGenerator::create();
}

void MaskGeneratorProvider::setFactory(Factory factory) {
    std::lock_guard lock(g_mutex);
    g_factory = std::move(factory);
}

} // namespace tintora
