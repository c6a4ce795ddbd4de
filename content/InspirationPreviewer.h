#pragma once
// The full-screen inspiration viewer of the home screen: the image grows from its
// thumbnail to a large centred view over a blurred backdrop, with the title and the
// description in a bar at the bottom; the close button, a tap outside the image or a
// downward swipe shrinks it back and then runs the hide completion.

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/VisualEffectView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tintora {

class InspirationPreviewer : public platform::ui::View {
public:
    static constexpr double kAnimationDuration = 0.5;

    using View::View;
    static std::shared_ptr<InspirationPreviewer> create(const platform::ui::Rect& frame) {
        return platform::ui::make<InspirationPreviewer>(frame);
    }
    std::string className() const override { return "InspirationPreviewer"; }
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<platform::ui::Label> lblTitle;
    std::shared_ptr<platform::ui::Label> lblDescrioption;
    std::shared_ptr<platform::ui::ImageView> imgVIew;
    std::shared_ptr<platform::ui::View> viewBottomBar;
    std::shared_ptr<platform::ui::VisualEffectView> viewBlurBackground;
    std::shared_ptr<platform::ui::View> viewSecondaryTopBar;
    std::shared_ptr<platform::ui::Button> btnCross;
    // The image view's centre in the laid-out previewer: the enlarged image is centred there.
    platform::ui::Point ptOriginalCenter;
    platform::ui::Rect rcLastSelectedImage;
    bool resizedOnce = false;
    std::shared_ptr<platform::ui::SwipeGestureRecognizer> swipeDown;
    std::shared_ptr<platform::ui::TapGestureRecognizer> tapBackground;
    std::int64_t currentlyRepresentingIndex = 0;
    std::function<void()> hideCompletion;
    void setCurrentlyRepresentingIndex(std::int64_t index) { currentlyRepresentingIndex = index; }
    void setHideCompletion(std::function<void()> completion) { hideCompletion = std::move(completion); }

    void presentInspirationViewerWithImageUrl(const std::string& url, const std::string& description,
                                              platform::ui::Rect initialImageRect,
                                              std::function<void()> hiddenCompletion);
    void btnClossPressed();
    // A downward swipe anywhere closes; a tap closes only outside the image (`location` in
    // the previewer's coordinates).
    void swipedDown();
    void backgroundTapped(platform::ui::Point location);
    platform::ui::Size getSizeForSelectedImg() const;

private:
    std::string m_link; // the image being shown (a late answer for another is dropped)
};

} // namespace tintora
