/*
 * Runs entrance effects over a list of views, plus a bounce and a swap of two views. animateViews
 * picks the effect from animationType; the effect hides the view, puts it in a start state and
 * animates it back to the frame or transform it had. A view's place in the list sets its delay or
 * duration in most effects, so views arrive in turn. The bounce and the swap chain two animations
 * and can block user input until the second ends. The settings they share are given their defaults
 * by initilization.
 */
#include "ui/VRNAnimation.h"

#include "platform/ui/Application.h"

namespace tintora {

using namespace platform::ui;
using platform::graphics::AffineTransform;

void VRNAnimation::initilization() {
    customDelegate.reset();
    // presentView takes this height as the bottom edge, so a screen of another height needs its
    // own rectangle set after this call.
    rectDevice = Rect(0, 0, 320, 568);
    flAnimationDuration = 0.2;
    flMaxScale = 1.2;
    flMinScale = 0.8;
    flDefaultScale = 1.0;
    animationType = 2;
    boolDisableUserInteraction = false;
}

void VRNAnimation::animateViews(const std::vector<ViewPtr>& views) {
    for (std::size_t i = 0; i < views.size(); ++i) {
        long index = static_cast<long>(i);
        // Types outside 0 to 13 leave the views untouched. A null view is skipped by its effect
        // but still uses up its index, so later views keep their timing.
        if (animationType >= 0 && animationType <= 4)
            slideEffectToView(views[i], index);
        else if (animationType == 5 || animationType == 6)
            displayEffectToView(views[i], index);
        else if (animationType >= 7 && animationType <= 11)
            zoomEffectToView(views[i], index);
        else if (animationType == 12 || animationType == 13)
            fadeEffectToView(views[i], index);
    }
}

namespace {
void hideForEntrance(View& view) {
    view.setHidden(true);
    view.setAlpha(0);
}
} // namespace

void VRNAnimation::slideEffectToView(const ViewPtr& view, long index) {
    if (!view) return;
    hideForEntrance(*view);
    // The frame at this moment is where the animation ends, so the view must already be in its
    // final place.
    Rect saved = view->frame();
    Rect start = saved;
    long type = animationType;
    // Type 4 alternates: even indexes come from the left, odd ones from the right.
    if (type == 4) type = (index % 2 == 0) ? 0 : 1;
    // Without a superview the size is zero, so types 1 and 3 start from coordinate 0.
    Size superSize = view->superview() ? view->superview()->frame().size : Size{};
    switch (type) {
    case 0:
        // With x 20 and width 100 the start is -120, which puts the right edge at -20, out of
        // sight on the left.
        start.origin.x = -(saved.x() + saved.width());
        break;
    case 1:
        start.origin.x = superSize.width;
        break;
    case 3:
        start.origin.y = superSize.height;
        break;
    default:
        start.origin.y = -(saved.y() + saved.height());
        break; // 2, and any type above 4
    }
    view->setFrame(start);
    // There is no delay; later views just take longer. With a duration of 0.2 the first three take
    // 0.2, 0.4 and 0.6 seconds, all starting together.
    View::animateWithDuration(flAnimationDuration * static_cast<double>(index + 1), [view, saved] {
        view->setHidden(false);
        view->setAlpha(1);
        view->setFrame(saved);
    });
}

void VRNAnimation::displayEffectToView(const ViewPtr& view, long index) {
    if (!view) return;
    hideForEntrance(*view);
    Rect saved = view->frame();
    // The left edge stays put, so the view opens from zero width towards the right.
    view->setFrame(Rect(saved.x(), saved.y(), 0, saved.height()));
    double d = flAnimationDuration;
    // Here the delay grows instead: at 0.2 seconds each, the third view waits 0.4 before it
    // starts.
    View::animateWithDuration(d, d * static_cast<double>(index), AnimationOptionTransitionFlipFromLeft,
                              [view, saved] {
                                  view->setHidden(false);
                                  view->setAlpha(1);
                                  view->setFrame(saved);
                              });
}

void VRNAnimation::zoomEffectToView(const ViewPtr& view, long index) {
    if (!view) return;
    hideForEntrance(*view);
    // Kept so that a rotation or scale the view already had is there again at the end.
    AffineTransform saved = view->transform();
    double d = flAnimationDuration;
    auto finish = [view, saved] {
        view->setHidden(false);
        view->setAlpha(1);
        view->setTransform(saved);
    };
    // Types 8 and 10 wait their turn by index; 7, 9 and 11 ignore it and run together over twice
    // the duration. A start scale of 0 grows the view into place, 1.5 shrinks it.
    switch (animationType) {
    case 8:
        view->setTransform(saved.scaled(0, 0));
        View::animateWithDuration(d, d * static_cast<double>(index), AnimationOptionTransitionCrossDissolve,
                                  finish);
        break;
    case 10:
        view->setTransform(saved.scaled(1.5, 1.5));
        View::animateWithDuration(d, d * static_cast<double>(index), AnimationOptionTransitionCrossDissolve,
                                  finish);
        break;
    case 11:
        view->setTransform(saved.scaled(1.5, 1.5));
        View::animateWithDuration(2 * d, finish);
        break;
    default: // 7, 9
        view->setTransform(saved.scaled(0, 0));
        View::animateWithDuration(2 * d, finish);
        break;
    }
}

// Only the opacity is animated, one view after another; frame and transform are left alone.
void VRNAnimation::fadeEffectToView(const ViewPtr& view, long index) {
    if (!view) return;
    hideForEntrance(*view);
    double d = flAnimationDuration;
    View::animateWithDuration(d, d * static_cast<double>(index), AnimationOptionTransitionFlipFromLeft,
                              [view] {
                                  view->setHidden(false);
                                  view->setAlpha(1);
                              });
}

void VRNAnimation::bounchView(const ViewPtr& view) {
    if (!view) return;
    double d = flAnimationDuration;
    // The settings are copied because the blocks run later and do not capture this object. A
    // change made during the bounce then cannot unbalance the blocking and unblocking of input.
    bool block = boolDisableUserInteraction;
    double maxScale = flMaxScale, defaultScale = flDefaultScale;
    if (block) deActiveUserInteraction();
    // The scales replace the view's whole transform, so an existing rotation is lost. With the
    // defaults it goes to 1.2 and back to 1.0 in 0.4 seconds.
    View::animateWithDuration(
        d, [view, maxScale] { view->setTransform(AffineTransform::scale(maxScale, maxScale)); },
        [view, d, block, defaultScale](bool) {
            if (block) {
                // Ends the first step's block and begins one for the second, so each begin has its
                // own end.
                activeUserInteraction();
                deActiveUserInteraction();
            }
            View::animateWithDuration(
                d,
                [view, defaultScale] {
                    view->setTransform(AffineTransform::scale(defaultScale, defaultScale));
                },
                [block](bool) {
                    if (block) activeUserInteraction();
                });
        });
}

void VRNAnimation::presentView(const ViewPtr& viewToShow, const ViewPtr& viewToHide) {
    // Both views are required; if either is null, nothing moves and the delegate is not told.
    if (!viewToShow || !viewToHide) return;
    double d = flAnimationDuration;
    double bottom = rectDevice.height();
    bool block = boolDisableUserInteraction;
    auto delegate = customDelegate;
    if (block) deActiveUserInteraction();
    View::animateWithDuration(
        d,
        [viewToHide, bottom] {
            Rect f = viewToHide->frame();
            // The top edge goes to the bottom of the device rectangle, so the view leaves just
            // below it.
            f.origin.y = bottom;
            viewToHide->setFrame(f);
        },
        [viewToShow, d, bottom, block, delegate](bool) {
            if (block) {
                activeUserInteraction();
                deActiveUserInteraction();
            }
            View::animateWithDuration(
                d,
                [viewToShow, bottom] {
                    Rect f = viewToShow->frame();
                    // Rests the view on the bottom edge: height 200 in 568 gives y 368. Its
                    // starting place is not set here, so the caller must put it below the edge if
                    // it is to rise into view.
                    f.origin.y = bottom - f.height();
                    viewToShow->setFrame(f);
                },
                [viewToShow, block, delegate](bool) {
                    if (block) activeUserInteraction();
                    // Told last, once the view is in place and input has been unblocked.
                    if (delegate) delegate->setActiveView(viewToShow);
                });
        });
}

void VRNAnimation::activeUserInteraction() {
    Application::shared().endIgnoringInteractionEvents();
}

void VRNAnimation::deActiveUserInteraction() {
    // This acts on the whole application, not one view, so each call must be matched by
    // activeUserInteraction.
    Application::shared().beginIgnoringInteractionEvents();
}

} // namespace tintora
