#pragma once
// The photo inside the crop tool's scroll view: an image view that always fills the view's
// bounds and takes no touches.

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace tintora {

class PhotoContentView : public platform::ui::View {
public:
    explicit PhotoContentView(platform::graphics::ImagePtr image);
    static std::shared_ptr<PhotoContentView> initWithImage(const platform::graphics::ImagePtr& image) {
        return platform::ui::make<PhotoContentView>(image);
    }
    std::string className() const override { return "PhotoContentView"; }
    void didCreate() override;
    void layoutSubviews() override;

    platform::graphics::ImagePtr image;
    std::shared_ptr<platform::ui::ImageView> imageView;
};

} // namespace tintora
