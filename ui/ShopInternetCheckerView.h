#pragma once
// A full-screen overlay with a loading state and a no-internet state, plus a copy of the
// launch screen that can be shown over both.

#include "platform/ui/View.h"
#include "ui/ActivityIndicatorAnimationView.h"

namespace tintora {

class ShopInternetCheckerView : public platform::ui::View {
public:
    static constexpr int kActivityIndicatorTag = 10001;
    // The top bar's height until its screen sets another (layout keeps the one it has).
    static constexpr double kTopBarHeight = 64;
    static constexpr const char* kNoInternetText = "No Internet Connection";

    using View::View;
    static std::shared_ptr<ShopInternetCheckerView> create(const platform::ui::Rect& frame = {});

    std::string className() const override { return "ShopInternetCheckerView"; }
    void didCreate() override;
    void layoutSubviews() override;

    void showLoadingView();
    void showNoInternetAlert();
    // The no-internet state's box with another message.
    void showMessage(const std::string& message);
    // Transparent; the overlay stays in its superview.
    void hideView();
    void showActivityIndicator();
    void hideActivityIndicator();
    void enableFalseLaunchScreen(bool enable);

    std::weak_ptr<platform::ui::View> viewNoInternetContainer;
    std::weak_ptr<platform::ui::View> viewLoadingContainer;
    std::weak_ptr<platform::ui::View> viewLoading;
    std::weak_ptr<platform::ui::View> viewTopBar;
    std::weak_ptr<platform::ui::View> viewFalseLaunchScreen;

private:
    std::shared_ptr<ActivityIndicatorAnimationView> indicator() const;
};

} // namespace tintora
