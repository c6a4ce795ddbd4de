/*
 * Fits a canvas into a scroll view and keeps it centred while the user zooms. The first layout
 * pass builds the views through setupCanvas, and clearing isUIInitialized makes the next pass
 * build them again. Each pass with a usable canvas size returns the zoom to the fitted scale. The
 * compare image sits inside the container view, so it moves and zooms with the canvas.
 */
#include "effects/core/VRNCanvasContainerView.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/ImageCodec.h"

#include <algorithm>

namespace tintora {

namespace ui = platform::ui;

VRNCanvasContainerView::VRNCanvasContainerView(const ui::Rect& frame) : View(frame) {}

void VRNCanvasContainerView::setupCanvas() {
    // A copy of the list, so removing views does not disturb the loop.
    auto subviews = this->subviews();
    for (auto& v : subviews)
        v->removeFromSuperview();
    scrollView.reset();
    containerView.reset();
    compareImageView.reset();
    if (!canvasSize) return;
    scrollView = ui::make<ui::ScrollView>(bounds());
    scrollView->showsVerticalScrollIndicator = false;
    scrollView->showsHorizontalScrollIndicator = false;
    scrollView->setDelegate(std::static_pointer_cast<VRNCanvasContainerView>(shared_from_this()));
    addSubview(scrollView);
    containerView = ui::View::create({{0, 0}, *canvasSize});
    scrollView->addSubview(containerView);
}

platform::graphics::ImagePtr VRNCanvasContainerView::originalImage() {
    const auto path = platform::foundation::Bundle::main().pathForResource("AppIcon", "png");
    if (path.empty()) return nullptr;
    return platform::graphics::ImageCodec::decodeFile(path).image;
}

void VRNCanvasContainerView::showOriginal(bool show) {
    userInteractionEnabled = !show;
    // Held weakly because the container view owns it; after setupCanvas drops the old views, the
    // next call makes a new one.
    auto compare = compareImageView.lock();
    if (!compare && containerView) {
        compare = ui::ImageView::create();
        compare->setFrame(containerView->bounds());
        containerView->addSubview(compare);
        compareImageView = compare;
        compare->setImage(originalImage());
    }
    if (compare) compare->setHidden(!show);
}

void VRNCanvasContainerView::centerContent() {
    if (!scrollView || !containerView) return;
    const auto b = scrollView->bounds();
    const auto f = containerView->frame();
    // Half the spare room goes on each side: content 300 wide in a view 400 wide gets 50. Larger
    // content gets 0, never a negative inset.
    const double h = std::max(0.0, (b.size.width - f.size.width) * 0.5);
    const double v = std::max(0.0, (b.size.height - f.size.height) * 0.5);
    scrollView->setContentInset({v, h, v, h});
}

void VRNCanvasContainerView::layoutSubviews() {
    View::layoutSubviews();
    if (!isUIInitialized) {
        // Set before the build, so a layout pass started from inside setupCanvas does not build
        // twice.
        isUIInitialized = true;
        setupCanvas();
    }
    if (!canvasSize || !scrollView || canvasSize->width <= 0 || canvasSize->height <= 0) return;
    const auto b = scrollView->bounds();
    // The smaller ratio shows the whole canvas: 1000 x 2000 in a 400 x 600 view gives min(0.3,
    // 0.4) = 0.3.
    const double s = std::min(b.size.height / canvasSize->height, b.size.width / canvasSize->width);
    scrollView->minimumZoomScale = s;
    scrollView->maximumZoomScale = 6;
    scrollView->setZoomScale(s);
    centerContent();
    // Fitted, the content is no larger than the screen: its one place is the centred one
    // (a zoom from a fresh scroll view can leave the offset elsewhere).
    const auto inset = scrollView->contentInset();
    scrollView->setContentOffset({-inset.left, -inset.top});
}

std::shared_ptr<ui::View> VRNCanvasContainerView::viewForZoomingInScrollView(ui::ScrollView*) {
    return containerView;
}

void VRNCanvasContainerView::scrollViewDidZoom(ui::ScrollView*) {
    centerContent();
}

} // namespace tintora
