#pragma once
// What saving and the zoom transition need of the home screen: its project detail screen,
// the gallery's selection view and its "no flying image" flag. The home screen implements it,
// so the save routers and the animator find it on a navigation stack without knowing the
// screen itself.

#include "platform/graphics/Image.h"

#include <memory>

namespace tintora {

class SelectedProjectViewController;

class ProjectsHomeScreen {
public:
    virtual ~ProjectsHomeScreen() = default;
    // The detail screen shown over the gallery, or null.
    virtual std::shared_ptr<SelectedProjectViewController> projectDetailScreen() const = 0;
    virtual void presentProjectSelectionView(bool flag, const platform::graphics::ImagePtr& image) = 0;
    virtual void removeProjectSelectionView(bool animated) = 0;
    virtual bool transitionAnimationDisabled() const = 0;
    virtual void setBoolDisableTranxAnimation(bool disable) = 0;
};

} // namespace tintora
