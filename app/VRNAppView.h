#pragma once
// A side-menu tile for one of the maker's apps: a shadowed, rounded card with the app's
// packaged picture; tapping it opens the app with the placement "Menu". The tile holds its
// record weakly (the data manager's list owns it): once that is gone a tap opens nothing.

#include "app/AllButtonVRNApp.h"
#include "engagement/VRNAppInfo.h"
#include "platform/ui/ImageView.h"

namespace tintora {

class VRNAppView : public platform::ui::View {
public:
    static constexpr double kCornerRadius = 5;

    using platform::ui::View::View;
    std::string className() const override { return "VRNAppView"; }
    void didCreate() override;
    void layoutSubviews() override;

    void setAppInfo(const std::shared_ptr<VRNAppInfo>& info) { m_appInfo = info; }
    std::shared_ptr<VRNAppInfo> appInfo() const { return m_appInfo.lock(); }
    void adjustViewsWithImage(const platform::graphics::ImagePtr& image);
    void addShadow();
    void btnVRNAppPressed();
    void configureViewForImage(const platform::graphics::ImagePtr& image, const std::string& title);

    std::shared_ptr<platform::ui::ImageView> imgBackground;
    std::shared_ptr<AllButtonVRNApp> btnVRNApp;

private:
    std::weak_ptr<VRNAppInfo> m_appInfo;
};

} // namespace tintora
