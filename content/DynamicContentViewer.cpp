/*
 * Places the strip over a scroll view and keeps the two aligned. embedInScrollView records a
 * resting pair, the viewer's y and the scroll offset that belongs to it, slides both there, and
 * only then starts observing the offset. From that point followContentOffset derives the viewer's
 * y from the pair at each change. When the strip reports that it is empty, contentDidEmpty stops
 * the observing first and then plays the slide backwards. The scroll view and the strip are held
 * weakly, so each use checks that they still exist.
 */
#include "content/DynamicContentViewer.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/DeviceProfile.h"

namespace tintora {

using namespace platform::ui;

namespace {
constexpr double kCardGap = 5;
constexpr double kSideInset = 10;
} // namespace

// May run after contentDidEmpty has already removed the observer. The cleanup uses only members
// and never shared_from_this, which would fail in a destructor.
DynamicContentViewer::~DynamicContentViewer() {
    stopObservingScrollView();
}

std::shared_ptr<DynamicContentViewer>
DynamicContentViewer::embedInScrollView(const std::shared_ptr<ScrollView>& host,
                                        std::vector<DynamicContentPtr> contents, double height) {
    // The host must not be null. Example used below: host y 100, top inset 20, height 150. The
    // resting y becomes 20 + 100 = 120 and the resting offset -(20 + 150) = -170.
    const double top = host->contentInset().top;
    const Rect f = host->frame();
    auto viewer = make<DynamicContentViewer>(Rect(f.origin.x, top + f.origin.y, f.width(), height));
    viewer->scrollView = host;
    viewer->viewHeight = height;
    viewer->initialOriginY = top + f.origin.y;
    viewer->initialOffsetY = -(top + height);
    viewer->setBackgroundColor(Color::clear());
    viewer->autoresizingMask = FlexibleWidth | FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin;
    viewer->accessibilityIdentifier = "dynamicContentViewer";
    viewer->createCollectionViewWithContents(std::move(contents));

    // Start just above the scroll view; the list waits while the strip comes in.
    Rect start = viewer->frame();
    // In the example 100 - 150 = -50, so the viewer's lower edge touches the host's upper edge.
    start.origin.y = f.origin.y - height;
    viewer->setFrame(start);
    host->scrollEnabled = false;
    host->userInteractionEnabled = false;
    std::weak_ptr<DynamicContentViewer> weakViewer = viewer;
    std::weak_ptr<ScrollView> weakHost = host;
    View::animateWithDuration(
        kAnimationDuration, 0, 1.0, 1.0, AnimationOptionCurveEaseOut,
        [weakViewer, weakHost, height] {
            auto v = weakViewer.lock();
            auto sv = weakHost.lock();
            if (!v || !sv) return;
            Rect r = v->frame();
            r.origin.y = v->initialOriginY;
            v->setFrame(r);
            // The inset is still the old one here, so the height is added by hand: -(20 + 150) =
            // -170, equal to initialOffsetY.
            sv->setContentOffset({sv->contentOffset().x, -(sv->contentInset().top + height)});
        },
        [weakViewer, weakHost, top, height](bool) {
            auto v = weakViewer.lock();
            auto sv = weakHost.lock();
            if (!sv) return;
            // Observing starts only after the slide; earlier, the offset change made by the
            // animation would also move the viewer.
            if (v) v->observeScrollView();
            // Runs even if the viewer is gone, so the list does not stay locked.
            sv->scrollEnabled = true;
            sv->userInteractionEnabled = true;
            EdgeInsets inset = sv->contentInset();
            // Makes the new offset a lasting resting position: the inset grows from 20 to 170. It
            // uses the top value saved at the start, not the current one.
            inset.top = top + height;
            sv->setContentInset(inset);
        });
    return viewer;
}

// Sets no scrollView, so there is no slide-in and no offset to follow.
std::shared_ptr<DynamicContentViewer>
DynamicContentViewer::embedInView(const View& view, std::vector<DynamicContentPtr> contents) {
    auto viewer = make<DynamicContentViewer>(view.frame());
    viewer->viewHeight = view.frame().height();
    viewer->setBackgroundColor(Color::clear());
    viewer->autoresizingMask = FlexibleWidth | FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin;
    viewer->accessibilityIdentifier = "dynamicContentViewer";
    viewer->createCollectionViewWithContents(std::move(contents));
    return viewer;
}

// Needs the viewer's final size and a shared owner: the card size is computed from the bounds, and
// the viewer hands itself to the strip as delegate.
void DynamicContentViewer::createCollectionViewWithContents(std::vector<DynamicContentPtr> contents) {
    const double w = bounds().width(), h = bounds().height();
    auto flow = CustomFlow::create();
    flow->scrollDirection = ScrollDirection::Horizontal;
    flow->sectionInset = EdgeInsets{0, 0, 0, 0};
    flow->minimumInteritemSpacing = kCardGap;
    flow->minimumLineSpacing = kCardGap;
    // One card fills the width between the side insets: 390 gives 390 - 20 = 370.
    double cardWidth = w - 2 * kSideInset;
    if (DeviceProfile::current().idiom == UserInterfaceIdiom::Pad)
        cardWidth = (w - 2 * kSideInset - kCardGap) / 1.25;
    flow->itemSize = Size{cardWidth, h};
    auto strip = DynamicContentCollectionView::initWithFrame(bounds(), flow, std::move(contents));
    strip->setBackgroundColor(Color::clear());
    EdgeInsets inset = strip->contentInset();
    inset.left = kSideInset;
    inset.right = kSideInset;
    strip->setContentInset(inset);
    strip->autoresizingMask =
        FlexibleWidth | FlexibleHeight | FlexibleLeftMargin | FlexibleTopMargin | FlexibleBottomMargin;
    // The strip stores its delegate weakly, so viewer and strip do not keep each other alive.
    strip->setDynamicContentDelegate(
        std::static_pointer_cast<DynamicContentViewer>(std::static_pointer_cast<View>(shared_from_this())));
    addSubview(strip);
    // This member is weak as well and relies on addSubview for the strip's lifetime.
    collectionView = strip;
}

void DynamicContentViewer::loadNativeAd() {
    if (auto strip = collectionView.lock()) strip->loadNativeAd();
}

void DynamicContentViewer::updateContentViewerWithContents(std::vector<DynamicContentPtr> contents) {
    if (auto strip = collectionView.lock()) strip->updateDataSourceWithContents(std::move(contents));
}

void DynamicContentViewer::observeScrollView() {
    auto sv = scrollView.lock();
    // keyPathRegistered prevents a second registration, whose id would overwrite the one needed to
    // remove the first.
    if (!sv || keyPathRegistered) return;
    std::weak_ptr<DynamicContentViewer> weak =
        std::static_pointer_cast<DynamicContentViewer>(std::static_pointer_cast<View>(shared_from_this()));
    m_offsetObserver = sv->addContentOffsetObserver([weak](Point offset) {
        if (auto v = weak.lock()) v->followContentOffset(offset);
    });
    keyPathRegistered = true;
}

// A second call returns at once. The flag and id are reset even if the scroll view is already
// gone.
void DynamicContentViewer::stopObservingScrollView() {
    if (!keyPathRegistered) return;
    if (auto sv = scrollView.lock()) sv->removeContentOffsetObserver(m_offsetObserver);
    keyPathRegistered = false;
    m_offsetObserver = 0;
}

void DynamicContentViewer::followContentOffset(Point offset) {
    Rect r = frame();
    // Moves the viewer opposite to the scrolling. With resting y 120 and offset -170, an offset of
    // -120 gives 120 - (-120 + 170) = 70, so 50 points of scrolling lift it by 50.
    r.origin.y = initialOriginY - (offset.y - initialOffsetY);
    setFrame(r);
}

// Called by the strip after its last card was filtered out. Without a scroll view the steps on the
// host are skipped, but the slide, the removal and the notification still take place.
void DynamicContentViewer::contentDidEmpty() {
    auto sv = scrollView.lock();
    const double h = frame().height();
    if (sv) {
        sv->scrollEnabled = false;
        sv->userInteractionEnabled = false;
    }
    // Must come before the animation, which changes the offset itself; an active observer would
    // move the viewer a second time.
    stopObservingScrollView();
    auto self =
        std::static_pointer_cast<DynamicContentViewer>(std::static_pointer_cast<View>(shared_from_this()));
    std::weak_ptr<ScrollView> weakHost = sv;
    View::animateWithDuration(
        kAnimationDuration, 0, 1.0, 1.0, AnimationOptionCurveEaseOut,
        [self, weakHost, h] {
            Rect r = self->frame();
            // In the example the viewer goes to 120 - 150 = -30 and the host's offset to -170 +
            // 150 = -20, where the list rested before the strip came.
            r.origin.y = self->initialOriginY - h;
            self->setFrame(r);
            if (auto host = weakHost.lock())
                host->setContentOffset({host->contentOffset().x, self->initialOffsetY + h});
        },
        [self, weakHost, h](bool) {
            if (auto host = weakHost.lock()) {
                EdgeInsets inset = host->contentInset();
                // Subtracts only the strip's share, 170 - 150 = 20, so changes made to the inset
                // in the meantime are kept.
                inset.top -= h;
                host->setContentInset(inset);
                host->scrollEnabled = true;
                host->userInteractionEnabled = true;
            }
            self->removeFromSuperview();
            // Posted last, when the viewer has left its superview and the list can scroll again.
            platform::foundation::NotificationCenter::defaultCenter().post(kDynamicContentEmptyNotification);
        });
}

} // namespace tintora
