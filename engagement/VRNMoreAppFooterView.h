#pragma once
// The full-screen apps list's footer: offline it reads "No Internet" and "Please check your
// network connection."

#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/Label.h"

namespace tintora {

class VRNMoreAppFooterView : public platform::ui::CollectionReusableView {
public:
    static constexpr const char* kNoInternetHeader = "No Internet";
    static constexpr const char* kNoInternetBody = "Please check your network connection.";

    using platform::ui::CollectionReusableView::CollectionReusableView;
    std::string className() const override { return "VRNMoreAppFooterView"; }
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<platform::ui::Label> lblAlertHeader;
    std::shared_ptr<platform::ui::Label> lblAlertBody;
};

} // namespace tintora
