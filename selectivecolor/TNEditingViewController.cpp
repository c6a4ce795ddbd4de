#include "selectivecolor/TNEditingViewController.h"

#include "device/NotchDetector.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/Device.h"
#include "projects/screens/SaveRouter.h"
#include "projects/screens/VRNPromotionSaveRouter.h"
#include "projects/services/ProjectManager.h"
#include "projects/services/TintoraProject.h"

#include <algorithm>
#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tintora {

using namespace platform::ui;
using platform::graphics::Color;
using platform::graphics::ImageCodec;
using platform::graphics::ImagePtr;
using platform::graphics::ImageUtils;
namespace log = platform::foundation::log;

namespace {
// The image decoded from its own JPEG encoding at quality 1.0 (the stored form of the
// editor's images); the image itself when it cannot be encoded.
ImagePtr reencodedAsJPEG(const ImagePtr& image) {
    if (!image) return nullptr;
    auto encoded = ImageCodec::encodeJPEG(image, 1.0);
    if (encoded.bytes.empty()) return image;
    auto decoded = ImageCodec::decode(encoded.bytes, 1.0);
    return decoded.image ? decoded.image : image;
}
} // namespace

TNEditingViewController::TNEditingViewController() {
    setTitle(kScreenTitle);
    makeSaveRouter = []() -> RouterProtocolPtr { return std::make_shared<VRNPromotionSaveRouter>(); };
    makeBackRouter = []() -> RouterProtocolPtr {
        auto router = std::make_shared<SaveRouter>();
        router->setIsBack(true);
        return router;
    };
}

TNEditingViewController::~TNEditingViewController() {
    if (canvasView) canvasView->cleanupStuff();
    canvasView.reset();
    colorImage.reset();
    originalColorImage.reset();
    restoreImage.reset();
#if defined(__GLIBC__)
    // The closed editor's photo-sized buffers are free now but their pages stay with the
    // process until the allocator hands them back.
    platform::foundation::dispatch::main().async([] { malloc_trim(0); });
#endif
}

std::shared_ptr<TNEditingViewController> TNEditingViewController::self() {
    return std::static_pointer_cast<TNEditingViewController>(shared_from_this());
}

bool TNEditingViewController::isPad() const {
    return Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad;
}

// ---------------------------------------------------------------- set-up

void TNEditingViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // 1. The project's images; the project's in-memory copies are dropped (its files stay).
    auto project = m_launch.project;
    if (project) {
        colorImage = project->originalImage();
        if (auto tintora = std::dynamic_pointer_cast<TintoraProject>(project)) {
            restoreImage = tintora->editedImage();
            tintora->setEditedImage(nullptr);
        }
        project->setOriginalImage(nullptr);
    }
    if (!colorImage) log::warning("TNEditingViewController: the active project has no original image");

    // 2-4. Canvas, compare view, the views and controls, the fit.
    initCanvasAndCompareImageView();
    initializeAndFixSubviewPositions();
    btnFitPressed(nullptr);

    // 5-6. Upright copies in their stored (JPEG) form (the photo's made beforehand when it was).
    colorImage =
        m_storedForm && colorImage == m_storedFormSource ? m_storedForm : uprightStoredForm(colorImage);
    m_storedForm.reset();
    m_storedFormSource.reset();
    originalColorImage = colorImage;
    restoreImage = reencodedAsJPEG(scaleAndRotateImage(restoreImage));

    // 7-8.
    compareImageView->setAlpha(1);
    compareImageView->setImage(originalColorImage);
    if (originalColorImage) canvasView->initializeTexturesWithImage(originalColorImage, restoreImage);

    // 9. The starting mode and brush.
    drawingMode = DrawingMode::Color;
    drawingModeGL = CanvasMode::Color;
    isPanning = false;
    opacityChange(nullptr);
    reColorColor = Color(0.882812, 0, 1, 1);
    BrushSlider->minimumTrackTintColor = Color::white();
    BrushSlider->maximumTrackTintColor = Color(1, 1, 1, 0.3);
    colorAction(nullptr);
    changeSelection(colorButton);

    // 10.
    compareImageView->setFrame(canvasView->frame());
    isUIAdjustmentDone = false;

    // 11.
    loadBannerView();

    // 12. The automatic mask becomes the canvas state and the undo base.
    if (segmentationMask && originalColorImage) canvasView->segmentationMask(segmentationMask);
    checkUndoRedoButtonState();
}

double TNEditingViewController::fitScaleForImageSize(platform::graphics::Size imageSize,
                                                     platform::graphics::Size rootSize, double topBarHeight,
                                                     double bottomBarHeight) {
    const float w0 = static_cast<float>(imageSize.width);
    const float h0 = static_cast<float>(imageSize.height);
    if (w0 <= 0 || h0 <= 0) return 1;
    const float aw = static_cast<float>(rootSize.width) - 20;
    const float ah = static_cast<float>(rootSize.height - topBarHeight - bottomBarHeight) - 20;
    float w = w0, h = h0;
    if (!(w0 < aw)) {
        w = aw;
        h = h0 * aw / w0;
    }
    const float fitH = h < ah ? h : ah;
    const float fitW = w * fitH / h;
    return fitW / w0;
}

void TNEditingViewController::initCanvasAndCompareImageView() {
    const auto size = colorImage ? colorImage->size() : platform::graphics::Size{1, 1};
    canvasView = TNCanvasViewGL::create(Rect(0, 0, size.width, size.height));
    canvasView->accessibilityIdentifier = "canvasView";
    flCanvasViewScaleToFit = fitScaleForImageSize(size, view()->bounds().size, TopView->frame().height(),
                                                  BottomView->frame().height());
    canvasView->setTransform(
        platform::graphics::AffineTransform::scale(flCanvasViewScaleToFit, flCanvasViewScaleToFit));
    compareImageView = ImageView::create();
    compareImageView->accessibilityIdentifier = "compareImageView";
    compareImageView->setFrame(canvasView->frame());
    compareImageView->userInteractionEnabled = false;
    flMinZoomScale = canvasLayerScale();
}

double TNEditingViewController::canvasLayerScale() const {
    if (!canvasView) return 1;
    const auto t = canvasView->transform();
    return std::hypot(t.a, t.b);
}

void TNEditingViewController::adjustBottomToolsPosition() {
    const double gap = (view()->bounds().width() - 184) / 4;
    Rect f = colorButton->frame();
    f.origin.x = gap / 2;
    colorButton->setFrame(f);
    for (auto [prev, next] : {std::pair{colorButton, grayButton}, std::pair{grayButton, reColorButton},
                              std::pair{reColorButton, panButton}}) {
        Rect g = next->frame();
        g.origin.x = prev->frame().origin.x + prev->frame().width() + gap;
        next->setFrame(g);
    }
}

void TNEditingViewController::initializeAndFixSubviewPositions() {
    auto root = view();
    const double W = root->bounds().width();
    const double H = root->bounds().height();
    if (!isPad()) adjustBottomToolsPosition();

    subViewForBrushLabelMove = View::create(Rect(-100, -50, W + 200, H + 100));
    subViewForBrushLabelMove->accessibilityIdentifier = "subViewForBrushLabelMove";
    setGesture(root);
    root->addSubview(subViewForBrushLabelMove);
    root->sendSubviewToBack(subViewForBrushLabelMove);

    if (isPad()) {
        BrushSlider->setMinimumValue(20);
        BrushSlider->setMaximumValue(130);
    } else {
        BrushSlider->setMinimumValue(10);
        BrushSlider->setMaximumValue(100);
    }
    BrushSlider->setValue((BrushSlider->minimumValue() + BrushSlider->maximumValue()) / 2);
    brush = BrushSlider->value();

    const Rect box = effectViewBrushSizeAdjust->frame();
    effectViewBrushSizeAdjust->setCenter(
        {W / 2, subViewForBrushButton->frame().origin.y - 20 - box.height() / 2});
    effectViewBrushSizeAdjust->setHidden(true);
    isBrushSizeUpdated = true;
    imageViewForbrushSet = ImageView::create();
    imageViewForbrushSet->setFrame(Rect(0, 0, brush + 10, brush + 10));
    imageViewForbrushSet->accessibilityIdentifier = "imageViewForbrushSet";

    subView = View::create(Rect(-100, -50, W + 200, H + 100));
    subView->accessibilityIdentifier = "subView";
    subView->setBackgroundColor(root->backgroundColor());
    subView->userInteractionEnabled = false;
    root->addSubview(subView);
    subView->addSubview(canvasView);
    subView->addSubview(compareImageView);
    canvasView->setCenter({subView->bounds().width() / 2, subView->bounds().height() / 2});

    initializeMagnifyingView();

    root->sendSubviewToBack(subView);
    subView->setClipsToBounds(true);
    effectViewBrushSizeAdjust->setCornerRadius(15);
    effectViewBrushSizeAdjust->setClipsToBounds(true);
    subViewForBrushButton->setCornerRadius(15);
    subViewForBrushButton->setClipsToBounds(true);

    createBrushLabel();

    recolorPanel = TNRecolorPanel::initWithFrame(
        Rect(0, 0, recolorPanelContainer->bounds().width(), recolorPanelContainer->bounds().height()));
    recolorPanel->setCustomDelegate(self());
    recolorPanelContainer->addSubview(recolorPanel);
}

ImagePtr TNEditingViewController::uprightStoredForm(const ImagePtr& image) {
    return reencodedAsJPEG(scaleAndRotateImage(image));
}

ImagePtr TNEditingViewController::scaleAndRotateImage(const ImagePtr& image) {
    if (!image) return nullptr;
    auto upright = ImageUtils::drawUpright(image);
    if (!upright) return nullptr;
    // One point per pixel: the canvas works in points = texels. The same pixels, not a copy.
    return upright->scale() == 1.0 ? upright : upright->withScale(1.0);
}

// ---------------------------------------------------------------- appearance

void TNEditingViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    isActiveViewController = true;
    view()->userInteractionEnabled = true;
    if (!isUIAdjustmentDone) {
        isUIAdjustmentDone = true;
        if (NotchDetector::hasNotch()) {
            auto grow = [](const ViewPtr& v, double dy, double dh) {
                Rect f = v->frame();
                f.origin.y += dy;
                f.size.height += dh;
                v->setFrame(f);
            };
            grow(visualEffectTopView, 0, 44);
            // The top bar's buttons come out from under the notch into the safe area.
            grow(TopView, 0, 44);
            const double belowNotch = std::max(0.0, safeAreaInsets().top - 20);
            for (const auto& b : {btnBack, undoButton, redoButton, btnBrush, btnFit, btnSave})
                if (b) grow(b, belowNotch, 0);
            grow(BottomView, -34, 34);
            grow(visualEffectBottomView, 0, 34);
            grow(recolorPanelContainerParent, -34, 0);
            grow(recolorPanelContainer, 0, 34);
            Rect c = btnCompare->frame();
            c.origin.y += 44;
            c.size.height = c.size.width;
            btnCompare->setFrame(c);
            grow(subViewForBrushButton, 44, 0);
        }
    }
    presentOriginalWithFadeoutAnimation();
    ProjectManager::shared().setBackgroundSaveDelegate(self());
    if (admanager) admanager->bannerScreenWillAppear();
}

void TNEditingViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    view()->userInteractionEnabled = true;
}

void TNEditingViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    view()->userInteractionEnabled = true;
    ProjectManager::shared().setBackgroundSaveDelegate(nullptr);
}

void TNEditingViewController::presentOriginalWithFadeoutAnimation() {
    if (!compareImageView) return;
    compareImageView->setAlpha(1);
    auto compare = compareImageView;
    View::animateWithDuration(1.5, [compare] { compare->setAlpha(0); });
}

// ---------------------------------------------------------------- transitions

std::shared_ptr<TransitioningProperty> TNEditingViewController::getToTransitionView() {
    const Rect rect =
        compareImageView->superview()
            ? compareImageView->superview()->convertRectTo(compareImageView->frame(), view().get())
            : compareImageView->frame();
    return TransitioningProperty::create(compareImageView->image(), rect, compareImageView);
}

std::shared_ptr<TransitioningProperty> TNEditingViewController::getFromTransitionView() {
    return getToTransitionView();
}
void TNEditingViewController::actionBeforeFromTransition() {
    compareImageView->setHidden(true);
}
void TNEditingViewController::actionAfterFromTransition() {
    compareImageView->setHidden(false);
}
void TNEditingViewController::actionBeforeToTransition() {
    compareImageView->setHidden(true);
}
void TNEditingViewController::actionAfterToTransition() {
    compareImageView->setHidden(false);
}

} // namespace tintora
