#include "effects/editors/DoubleExpoVC.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/ImageCodec.h"

namespace tintora {

void DoubleExpoVC::loadPackagedOverlays() {
    overlayImages.clear();
    auto& bundle = platform::foundation::Bundle::main();
    for (int i = 1; i <= kPackagedOverlayCount; ++i) {
        auto path = bundle.pathForResource("image_" + std::to_string(i), "jpg");
        if (path.empty()) continue;
        auto decoded = platform::graphics::ImageCodec::decodeFile(path);
        if (!decoded.image) continue;
        if (auto model = ImageModel::create(decoded.image)) overlayImages.push_back(model);
    }
    selectedOverlayImageIndex = 1;
}

std::shared_ptr<ImageModel> DoubleExpoVC::selectedOverlay() const {
    if (selectedOverlayImageIndex < 0 ||
        static_cast<std::size_t>(selectedOverlayImageIndex) >= overlayImages.size())
        return nullptr;
    return overlayImages[static_cast<std::size_t>(selectedOverlayImageIndex)];
}

} // namespace tintora
