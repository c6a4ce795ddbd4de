#pragma once
// A small view with an image and a label (`make<CustomAlert>()`; it lays them out as a plain
// view does). It is made empty, not from a frame; nothing shows it at present.

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace tintora {

class CustomAlert : public platform::ui::View {
public:
    CustomAlert() = default;
    std::string className() const override { return "CustomAlert"; }
    void didCreate() override;

    std::weak_ptr<platform::ui::ImageView> alertImage;
    std::weak_ptr<platform::ui::Label> alertLabel;
};

} // namespace tintora
