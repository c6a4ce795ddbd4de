/*
 * Hands out mask generators from a replaceable, mutex-guarded factory.
 */
#include "app/MaskGeneratorProvider.h"

#include <mutex>

namespace tintora {

namespace {
std::mutex g_factoryMutex;
MaskGeneratorProvider::Factory g_factory;
} // namespace

std::shared_ptr<MaskGenerator> MaskGeneratorProvider::make() {
    Factory f;
    {
        // The factory is copied under the lock and run outside it, so it may itself call
        // setFactory without deadlock.
        std::lock_guard lock(g_factoryMutex);
        f = g_factory;
    }
    return f ? f() : MaskGenerator::create();
}

void MaskGeneratorProvider::setFactory(Factory factory) {
    std::lock_guard lock(g_factoryMutex);
    g_factory = std::move(factory);
}

} // namespace tintora
