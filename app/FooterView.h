#pragma once
// The navigation drawer's footer naming the maker's account on the photo-sharing app:
// "@<handle>" over "for contests & best images\nmade with our apps". The drawer sets the
// handle and opens the account when the footer is tapped.

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace tintora {

class FooterView : public platform::ui::View {
public:
    static constexpr const char* kSubtitle = "for contests & best images\nmade with our apps";

    using platform::ui::View::View;
    std::string className() const override { return "FooterView"; }
    void didCreate() override;
    void layoutSubviews() override;

    std::string handle;
    std::shared_ptr<platform::ui::ImageView> imgView;
    std::shared_ptr<platform::ui::Label> lblTitle;
    std::shared_ptr<platform::ui::Label> lblSubTitle;
};

} // namespace tintora
