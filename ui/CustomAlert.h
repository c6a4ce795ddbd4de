#pragma once
// A small view with an image and a label. Nothing shows it at present.

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace tintora {

class CustomAlert : public platform::ui::View {
public:
    using View::View;
    std::string className() const override { return "CustomAlert"; }
    void didCreate() override;

    std::weak_ptr<platform::ui::ImageView> alertImage;
    std::weak_ptr<platform::ui::Label> alertLabel;
};

} // namespace tintora
