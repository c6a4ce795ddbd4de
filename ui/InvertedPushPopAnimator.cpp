/*
 * Animates a navigation step as a sideways slide with a picture flying above it. The two screens
 * supply the start and end rectangles, a temporary image view travels between them, and one
 * animation block moves everything together. Temporary views and changed states are undone in the
 * completion. Each way out completes the transition, because the navigation would otherwise remain
 * in progress.
 */
#include "ui/InvertedPushPopAnimator.h"

#include "platform/ui/ImageView.h"
#include "ui/ProjectTransitioningProtocol.h"

namespace tintora {

using namespace platform::ui;
using platform::graphics::AffineTransform;

void InvertedPushPopAnimator::animateTransition(TransitionContext& context) {
    auto container = context.containerView();
    auto fromVC = context.viewControllerForKey(TransitionKey::From);
    auto toVC = context.viewControllerForKey(TransitionKey::To);
    auto fromView = context.viewForKey(TransitionKey::From);
    auto toView = context.viewForKey(TransitionKey::To);
    bool push = operation == NavigationOperation::Push;
    if (!container || !fromView || !toView) {
        context.completeTransition(!context.transitionWasCancelled());
        return;
    }

    ViewPtr snapshot;
    if (!push) {
        // Taken before any view is moved or hidden, so it shows the leaving screen as the user
        // last saw it. The arriving view is added after it and lies above it.
        snapshot = ImageView::create(fromView->snapshotImage(0, true));
        snapshot->setFrame(fromView->frame());
        container->addSubview(snapshot);
    }
    double wt = toView->frame().width();
    container->addSubview(toView);

    // A cast from a null controller gives null too, so a missing controller and one without the
    // protocol both end at the check below.
    auto* fromScreen = dynamic_cast<ProjectTransitioningProtocol*>(fromVC.get());
    auto* toScreen = dynamic_cast<ProjectTransitioningProtocol*>(toVC.get());
    auto start = fromScreen ? fromScreen->getFromTransitionView() : nullptr;
    auto end = toScreen ? toScreen->getFromTransitionView() : nullptr;
    if (!start || !end) {
        // The arriving view is already in the container, so only the snapshot has to go before
        // completing without animation.
        if (snapshot) snapshot->removeFromSuperview();
        context.completeTransition(!context.transitionWasCancelled());
        return;
    }

    auto zoom = ImageView::create(start->imgToTransition);
    zoom->accessibilityIdentifier = kZoomViewIdentifier;
    zoom->setFrame(start->rectFrame);
    // Filling and clipping keep the picture's proportions while its frame changes shape between
    // the two rectangles.
    zoom->contentMode = ContentMode::ScaleAspectFill;
    zoom->setClipsToBounds(true);
    zoom->autoresizingMask = AutoresizingNone;
    container->addSubview(zoom);
    if (auto replicated = start->viewToReplicate.lock()) {
        zoom->setBorderColor(replicated->borderColor());
        zoom->setBorderWidth(replicated->borderWidth());
        zoom->setCornerRadius(replicated->cornerRadius());
    }

    // For a width of 390 the arriving view starts at -390 on a push and at 390 on a pop, then
    // slides to 0.
    toView->setTransform(AffineTransform::translation(push ? -wt : wt, 0));
    auto endView = end->viewToReplicate.lock();
    // Hidden while the copy flies towards it, so the picture is not seen twice; the completion
    // shows it again.
    if (endView) endView->setHidden(true);
    // Both screen pointers are non-null here, since the start and end values could only come from
    // them.
    toScreen->actionBeforeToTransition();
    fromScreen->actionBeforeFromTransition();

    // The leaving view keeps being the one the snapshot stands for.
    ViewPtr leaving = snapshot ? snapshot : fromView;
    double fromWidth = fromView->frame().width();
    platform::ui::Rect endRect = end->rectFrame;
    // The completion uses this raw pointer, so the context must live until the animation ends.
    TransitionContext* ctx = &context;
    // Weak, so the animation does not keep the leaving controller alive; if it is gone by the end,
    // its closing action is skipped.
    std::weak_ptr<ViewController> weakFrom = fromVC;
    View::animateWithDuration(
        kDuration, 0, 1, 1, AnimationOptionCurveEaseOut,
        [zoom, endView, endRect, toView, fromView, leaving, push, fromWidth] {
            zoom->setFrame(endRect);
            if (endView) {
                zoom->setBorderColor(endView->borderColor());
                zoom->setBorderWidth(endView->borderWidth());
                zoom->setCornerRadius(endView->cornerRadius());
            }
            toView->setTransform(AffineTransform::identity());
            auto slide = AffineTransform::translation(push ? -fromWidth : fromWidth, 0);
            fromView->setTransform(slide);
            // Without a snapshot both names mean the same view, which has just been moved.
            if (leaving != fromView) leaving->setTransform(slide);
        },
        [zoom, endView, fromView, snapshot, weakFrom, ctx](bool) {
            // Undoes the slide, so the view is not still shifted aside when it is shown again.
            fromView->setTransform(AffineTransform::identity());
            zoom->removeFromSuperview();
            if (snapshot) snapshot->removeFromSuperview();
            if (endView) endView->setHidden(false);
            if (auto from = weakFrom.lock())
                if (auto* screen = dynamic_cast<ProjectTransitioningProtocol*>(from.get()))
                    screen->actionAfterFromTransition();
            ctx->completeTransition(!ctx->transitionWasCancelled());
        });
}

} // namespace tintora
