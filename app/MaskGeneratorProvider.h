#pragma once
// Where the routers get their automatic-mask generators: a new generator of the app's own
// kind, unless a test installed a factory (a fixed segmentation back end).

#include "selectivecolor/MaskGenerator.h"

#include <functional>
#include <memory>

namespace tintora {

class MaskGeneratorProvider {
public:
    MaskGeneratorProvider() = delete;
    using Factory = std::function<std::shared_ptr<MaskGenerator>()>;
    static std::shared_ptr<MaskGenerator> make();
    // An empty factory restores the default.
    static void setFactory(Factory factory);
};

} // namespace tintora
