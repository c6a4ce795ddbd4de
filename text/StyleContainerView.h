#pragma once
// The container of one text item on a canvas: the item's content view inside the movable,
// resizable and rotatable frame every overlay has. Text may shrink to a 50-point content.

#include "ui/ResizeableContainerView.h"
#include "ui/VRNAnimation.h"

#include <memory>

namespace tintora {

class StyleContainerView : public ResizeableContainerView {
public:
    using ResizeableContainerView::ResizeableContainerView;
    static constexpr double kMinimumContentSize = 50;
    std::string className() const override { return "StyleContainerView"; }
    void didCreate() override;

    std::shared_ptr<VRNAnimation> vrnTextAnimation;
    // The container keeps its delegate alive: each text container gets a delegate object of
    // its own that nothing else holds, and the toolkit's slot only refers to it.
    void setCustomDelegate(const std::shared_ptr<ResizeableContainerViewDelegate>& d) {
        m_ownedDelegate = d;
        ResizeableContainerView::setCustomDelegate(d);
    }
    // Presents the content's line views with a random one of the entry animations.
    void animateTextViews();
    // A text container needs nothing done when the active container changes.
    void actionBeforeUpdateActiveContainerView(const std::shared_ptr<ResizeableContainerView>&) override {}

private:
    std::shared_ptr<ResizeableContainerViewDelegate> m_ownedDelegate;
};

} // namespace tintora
