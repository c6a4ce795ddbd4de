/*
 * Hands a finished frame to its layer once, if the layer still exists.
 */
#include "platform/gpu/Drawable.h"

#include "platform/gpu/MetalLayer.h"

namespace platform::gpu {

void Drawable::present() {
    if (m_presented) return;
    m_presented = true;
    if (auto layer = m_layer.lock()) layer->drawablePresented(*this);
}

} // namespace platform::gpu
