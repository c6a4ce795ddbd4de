#include "selectivecolor/TNEditingViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/AnimationOptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/VisualEffectView.h"
#include "projects/ProjectManager.h"
#include "projects/SaveRouter.h"
#include "projects/TintoraProject.h"
#include "projects/VRNPromotionSaveRouter.h"
#include "routing/RoutingInfo.h"
#include "ui/ImageEffects.h"
#include "ui/NotchDetector.h"

#include <cmath>

namespace tintora {

using namespace platform::ui;
using platform::graphics::Color;
using platform::graphics::ImageCodec;
using platform::graphics::ImagePtr;
using platform::graphics::ImageUtils;
namespace log = platform::foundation::log;

namespace {
constexpr double kTopBarHeight = 64;
constexpr double kBottomBarHeight = 100;
constexpr double kModeButtonSide = 46; // four buttons: 184 points in all
constexpr double kBrushPanelHeight = 96;
constexpr double kPreviewBoxSide = 150;
constexpr double kRecolorPanelHeight = 180;

ImagePtr imageNamed(const std::string& name) {
    return ImageEffects::vrn_imageWithName(name, platform::foundation::Bundle::main());
}

std::shared_ptr<Button> makeButton(const std::string& identifier, const std::string& title,
                                   const Rect& frame) {
    auto b = Button::create(ButtonType::Custom, frame);
    b->accessibilityIdentifier = identifier;
    b->setTitle(title);
    b->setTitleColor(Color::white());
    b->setTitleColor(Color(1, 1, 1, 0.35), ControlStateDisabled);
    return b;
}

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
}

std::shared_ptr<TNEditingViewController> TNEditingViewController::self() {
    return std::static_pointer_cast<TNEditingViewController>(shared_from_this());
}

bool TNEditingViewController::isPad() const {
    return Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad;
}

// ---------------------------------------------------------------- the scene

void TNEditingViewController::loadView() {
    ViewController::loadView();
    buildScene();
}

void TNEditingViewController::buildScene() {
    auto root = view();
    root->setBackgroundColor(Color(0.1, 0.1, 0.1, 1));
    root->accessibilityIdentifier = "TNEditingViewController";
    const double W = root->bounds().width();
    const double H = root->bounds().height();

    TopView = View::create(Rect(0, 0, W, kTopBarHeight));
    TopView->accessibilityIdentifier = "TopView";
    visualEffectTopView = VisualEffectView::create(BlurEffectStyle::Dark, TopView->bounds());
    visualEffectTopView->accessibilityIdentifier = "visualEffectTopView";
    TopView->addSubview(visualEffectTopView);
    btnBack = makeButton("btnBackPressed", "Back", Rect(8, 20, 56, 40));
    undoButton = makeButton("undoButton", "Undo", Rect(W / 2 - 110, 20, 50, 40));
    redoButton = makeButton("redoButton", "Redo", Rect(W / 2 - 55, 20, 50, 40));
    btnBrush = makeButton("brushAction", "Brush", Rect(W / 2 + 5, 20, 50, 40));
    btnFit = makeButton("btnFitPressed", "Fit", Rect(W / 2 + 60, 20, 40, 40));
    btnSave = makeButton("btnSavePressed", "Save", Rect(W - 64, 20, 56, 40));
    for (const auto& b : {btnBack, undoButton, redoButton, btnBrush, btnFit, btnSave})
        TopView->addSubview(b);
    root->addSubview(TopView);

    btnCompare = makeButton("btnCompare", "A|B", Rect(W - 54, kTopBarHeight + 10, 44, 44));
    btnCompare->setBackgroundColor(Color(0, 0, 0, 0.4));
    btnCompare->setCornerRadius(22);
    root->addSubview(btnCompare);

    BottomView = View::create(Rect(0, H - kBottomBarHeight, W, kBottomBarHeight));
    BottomView->accessibilityIdentifier = "BottomView";
    visualEffectBottomView = VisualEffectView::create(BlurEffectStyle::Dark, BottomView->bounds());
    visualEffectBottomView->accessibilityIdentifier = "visualEffectBottomView";
    BottomView->addSubview(visualEffectBottomView);
    const double modeY = (kBottomBarHeight - kModeButtonSide) / 2;
    colorButton = makeButton("colorButton", "Color", Rect(0, modeY, kModeButtonSide, kModeButtonSide));
    grayButton = makeButton("grayButton", "Gray", Rect(0, modeY, kModeButtonSide, kModeButtonSide));
    reColorButton = makeButton("reColorButton", "Recolor", Rect(0, modeY, kModeButtonSide, kModeButtonSide));
    panButton = makeButton("panButton", "Move", Rect(0, modeY, kModeButtonSide, kModeButtonSide));
    for (const auto& b : {colorButton, grayButton, reColorButton, panButton}) {
        b->setTitleColor(Color(0.1, 0.8, 1.0, 1), ControlStateSelected);
        BottomView->addSubview(b);
    }
    // Spread evenly on a pad too (the phone layout step below does the same by formula).
    const double gap = (W - 4 * kModeButtonSide) / 4;
    double x = gap / 2;
    for (const auto& b : {colorButton, grayButton, reColorButton, panButton}) {
        Rect f = b->frame();
        f.origin.x = x;
        b->setFrame(f);
        x += kModeButtonSide + gap;
    }
    root->addSubview(BottomView);

    // The recolour panel slides inside this clip view, right above the bottom bar.
    recolorPanelContainerParent =
        View::create(Rect(0, H - kBottomBarHeight - kRecolorPanelHeight + 20, W, kRecolorPanelHeight));
    recolorPanelContainerParent->accessibilityIdentifier = "recolorPanelContainerParent";
    recolorPanelContainerParent->setClipsToBounds(true);
    recolorPanelContainerParent->setHidden(true);
    recolorPanelContainer = View::create(Rect(0, kRecolorPanelHeight, W, kRecolorPanelHeight));
    recolorPanelContainer->accessibilityIdentifier = "recolorPanelContainer";
    recolorPanelContainerParent->addSubview(recolorPanelContainer);
    root->addSubview(recolorPanelContainerParent);
    root->bringSubviewToFront(BottomView);

    subViewForBrushButton =
        View::create(Rect(10, H - kBottomBarHeight - kBrushPanelHeight - 10, W - 20, kBrushPanelHeight));
    subViewForBrushButton->accessibilityIdentifier = "subViewForBrushButton";
    subViewForBrushButton->setBackgroundColor(Color(0.15, 0.15, 0.15, 0.95));
    subViewForBrushButton->setHidden(true);
    BrushSlider = Slider::create(Rect(16, 8, W - 52, 36));
    BrushSlider->accessibilityIdentifier = "BrushSlider";
    subViewForBrushButton->addSubview(BrushSlider);
    const double opacityWidth = (W - 20 - 32) / 4;
    // Left to right from the lightest stroke: tag 1 (brush80) to tag 4 (brush20).
    brush80 = makeButton("brush80", "3%", Rect(16, 50, opacityWidth - 8, 36));
    brush60 = makeButton("brush60", "3%", Rect(16 + opacityWidth, 50, opacityWidth - 8, 36));
    brush40 = makeButton("brush40", "30%", Rect(16 + 2 * opacityWidth, 50, opacityWidth - 8, 36));
    brush20 = makeButton("brush20", "90%", Rect(16 + 3 * opacityWidth, 50, opacityWidth - 8, 36));
    brush80->tag = 1;
    brush60->tag = 2;
    brush40->tag = 3;
    brush20->tag = 4;
    for (const auto& b : {brush80, brush60, brush40, brush20})
        subViewForBrushButton->addSubview(b);
    root->addSubview(subViewForBrushButton);

    effectViewBrushSizeAdjust =
        VisualEffectView::create(BlurEffectStyle::Dark, Rect(0, 0, kPreviewBoxSide, kPreviewBoxSide));
    effectViewBrushSizeAdjust->accessibilityIdentifier = "effectViewBrushSizeAdjust";
    root->addSubview(effectViewBrushSizeAdjust);

    // Actions, as the scene wires them.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto wire = [weak](const std::shared_ptr<Control>& control, unsigned events,
                       void (TNEditingViewController::*action)(Control*)) {
        control->addTarget(
            [weak, action](Control& sender) {
                if (auto vc = std::static_pointer_cast<TNEditingViewController>(weak.lock()))
                    ((*vc).*action)(&sender);
            },
            events);
    };
    wire(colorButton, ControlEventTouchUpInside, &TNEditingViewController::colorAction);
    wire(grayButton, ControlEventTouchUpInside, &TNEditingViewController::grayAction);
    wire(reColorButton, ControlEventTouchUpInside, &TNEditingViewController::reColor);
    wire(panButton, ControlEventTouchUpInside, &TNEditingViewController::panAndZoomAction);
    wire(btnBrush, ControlEventTouchUpInside, &TNEditingViewController::brushAction);
    wire(BrushSlider, ControlEventValueChanged, &TNEditingViewController::brushChange);
    wire(BrushSlider, ControlEventTouchUpInside | ControlEventTouchUpOutside | ControlEventTouchCancel,
         &TNEditingViewController::brushsliderEnd);
    for (const auto& b : {brush80, brush60, brush40, brush20})
        wire(b, ControlEventTouchUpInside, &TNEditingViewController::opacityChange);
    wire(undoButton, ControlEventTouchUpInside, &TNEditingViewController::btnUndoPressed);
    wire(redoButton, ControlEventTouchUpInside, &TNEditingViewController::btnRedoPressed);
    wire(btnCompare, ControlEventTouchDown, &TNEditingViewController::btnCompareTouchDown);
    wire(btnCompare, ControlEventTouchUpInside | ControlEventTouchUpOutside | ControlEventTouchCancel,
         &TNEditingViewController::btnCompareTouchUp);
    wire(btnFit, ControlEventTouchUpInside, &TNEditingViewController::btnFitPressed);
    wire(btnSave, ControlEventTouchUpInside, &TNEditingViewController::btnSavePressed);
    wire(btnBack, ControlEventTouchUpInside, &TNEditingViewController::btnBackPressed);
}

// ---------------------------------------------------------------- set-up

void TNEditingViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // 1. The project's images; the project's in-memory copies are dropped (its files stay).
    auto project = ProjectManager::shared().activeProject();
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

    // 5-6. Upright copies in their stored (JPEG) form.
    colorImage = reencodedAsJPEG(scaleAndRotateImage(colorImage));
    originalColorImage = colorImage;
    restoreImage = reencodedAsJPEG(scaleAndRotateImage(restoreImage));

    // 7-8.
    compareImageView->setAlpha(1);
    compareImageView->setImage(originalColorImage);
    if (originalColorImage) canvasView->initializeTexturesWithImage(originalColorImage, restoreImage);

    // 9. The starting mode and brush.
    drawingMode = kModeColor;
    drawingModeGL = kModeGLColor;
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

ImagePtr TNEditingViewController::scaleAndRotateImage(const ImagePtr& image) {
    if (!image) return nullptr;
    auto upright = ImageUtils::drawUpright(image);
    if (!upright) return nullptr;
    // One point per pixel: the canvas works in points = texels.
    auto out = platform::graphics::Image::create(upright->pixelWidth(), upright->pixelHeight(),
                                                 upright->pixels(), 1.0);
    return out ? out : upright;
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

// ---------------------------------------------------------------- modes

void TNEditingViewController::changeSelection(const std::shared_ptr<Button>& button) {
    if (!button) return;
    colorButton->setImage(imageNamed("TN_color"), ControlStateNormal);
    grayButton->setImage(imageNamed("TN_gray"), ControlStateNormal);
    reColorButton->setImage(imageNamed("TN_recolor"), ControlStateNormal);
    panButton->setImage(imageNamed("TN_move"), ControlStateNormal);
    for (const auto& b : {colorButton, grayButton, reColorButton, panButton})
        b->setSelected(b == button);
    if (button == colorButton)
        colorButton->setImage(imageNamed("TN_color_s"), ControlStateSelected);
    else if (button == grayButton)
        grayButton->setImage(imageNamed("TN_gray_s"), ControlStateSelected);
    else if (button == reColorButton)
        reColorButton->setImage(imageNamed("TN_recolor_s"), ControlStateSelected);
    else
        panButton->setImage(imageNamed("TN_move_s"), ControlStateSelected);
}

void TNEditingViewController::colorAction(Control*) {
    changeSelection(colorButton);
    showOrHideColorPanel(true);
    isPanning = false;
    panges->minimumNumberOfTouches = 2;
    hideSubViewForbrushSet();
    if (drawingMode != kModeColor) {
        drawingMode = kModeColor;
        drawingModeGL = kModeGLColor;
    }
}

void TNEditingViewController::grayAction(Control*) {
    changeSelection(grayButton);
    showOrHideColorPanel(true);
    isPanning = false;
    panges->minimumNumberOfTouches = 2;
    hideSubViewForbrushSet();
    if (drawingMode != kModeGray) {
        drawingMode = kModeGray;
        drawingModeGL = kModeGLGray;
    }
}

void TNEditingViewController::reColor(Control*) {
    if (!isActiveViewController) {
        log::info("Recolor pressed: TNEditingViewController is not active!!!");
        return;
    }
    if (auto selected = recolorPanel->getSelectedColor()) reColorColor = *selected;
    hideSubViewForbrushSet();
    changeSelection(reColorButton);
    showOrHideColorPanel(false);
    isPanning = false;
    panges->minimumNumberOfTouches = 2;
    drawingMode = kModeRecolor;
    drawingModeGL = kModeGLRecolor;
}

void TNEditingViewController::panAndZoomAction(Control*) {
    hideSubViewForbrushSet();
    panges->minimumNumberOfTouches = 1;
    isPanning = true;
    changeSelection(panButton);
    showOrHideColorPanel(true);
}

void TNEditingViewController::showOrHideColorPanel(bool hide) {
    auto& app = Application::shared();
    app.beginIgnoringInteractionEvents();
    m_panelHidden = hide;
    auto parent = recolorPanelContainerParent;
    auto container = recolorPanelContainer;
    auto bottomEffect = visualEffectBottomView;
    if (hide) {
        bottomEffect->setAlpha(1);
        parent->setClipsToBounds(true);
        View::animateWithDuration(
            0.3, 0, AnimationOptionCurveEaseIn,
            [parent, container] {
                Rect f = container->frame();
                f.origin.y = parent->frame().height();
                container->setFrame(f);
            },
            [parent](bool) {
                parent->setHidden(true);
                Application::shared().endIgnoringInteractionEvents();
            });
    } else {
        parent->setHidden(false);
        View::animateWithDuration(
            0.3, 0, AnimationOptionCurveEaseOut,
            [container] {
                Rect f = container->frame();
                f.origin.y = 0;
                container->setFrame(f);
            },
            [parent, bottomEffect](bool) {
                parent->setClipsToBounds(false);
                bottomEffect->setAlpha(0);
                Application::shared().endIgnoringInteractionEvents();
            });
    }
}

// ---------------------------------------------------------------- brush panel

void TNEditingViewController::brushAction(Control*) {
    if (!subViewForBrushButton->isHidden())
        hideSubViewForbrushSet();
    else
        subViewForBrushButton->setHidden(false);
}

void TNEditingViewController::hideSubViewForbrushSet() {
    subViewForBrushButton->setHidden(true);
    if (!effectViewBrushSizeAdjust->isHidden()) effectViewBrushSizeAdjust->setHidden(true);
}

void TNEditingViewController::brushChange(Control*) {
    brush = BrushSlider->value();
    effectViewBrushSizeAdjust->setHidden(false);
    if (imageViewForbrushSet->superview() != effectViewBrushSizeAdjust.get())
        effectViewBrushSizeAdjust->addSubview(imageViewForbrushSet);
    imageViewForbrushSet->setFrame(Rect(0, 0, brush, brush));
    imageViewForbrushSet->setCornerRadius(brush / 2);
    imageViewForbrushSet->setBackgroundColor(Color::white());
    imageViewForbrushSet->setCenter(
        {effectViewBrushSizeAdjust->bounds().width() / 2, effectViewBrushSizeAdjust->bounds().height() / 2});
    isBrushSizeUpdated = true;
    if (effectViewBrushSizeAdjust->isHidden() != subViewForBrushButton->isHidden()) {
        effectViewBrushSizeAdjust->setHidden(true);
        subViewForBrushButton->setHidden(true);
    }
}

void TNEditingViewController::brushsliderEnd(Control*) {
    if (subViewForBrushButton->isHidden() != effectViewBrushSizeAdjust->isHidden()) {
        subViewForBrushButton->setHidden(true);
        effectViewBrushSizeAdjust->setHidden(true);
    }
}

void TNEditingViewController::opacityChange(Control* sender) {
    const int tag = sender ? sender->tag : 0;
    switch (tag) {
    case 1:
        alpha = 0.03;
        addBrushBorder(1);
        break;
    case 2:
        alpha = 0.03;
        addBrushBorder(2);
        break;
    case 3:
        alpha = 0.3;
        addBrushBorder(3);
        break;
    case 0:
    case 4:
        alpha = 0.9;
        addBrushBorder(4);
        break;
    default:
        break;
    }
}

void TNEditingViewController::addBrushBorder(int index) {
    if (index < 1 || index > 4) return;
    const std::shared_ptr<Button> buttons[4] = {brush80, brush60, brush40, brush20};
    const double radius = std::trunc(brush80->frame().width() / 2);
    for (int i = 0; i < 4; ++i) {
        if (i == index - 1) {
            buttons[i]->setBorderColor(Color::white());
            buttons[i]->setBorderWidth(2);
            buttons[i]->setCornerRadius(radius);
        } else {
            buttons[i]->setBorderWidth(0);
        }
    }
}

// ---------------------------------------------------------------- undo, compare, fit

void TNEditingViewController::btnUndoPressed(Control*) {
    hideSubViewForbrushSet();
    if (canvasView->hasAvailableUndoOperation()) canvasView->undoButtonPressed();
    checkUndoRedoButtonState();
}

void TNEditingViewController::btnRedoPressed(Control*) {
    hideSubViewForbrushSet();
    if (canvasView->hasAvailableRedoOperation()) canvasView->redoButtonPressed();
    checkUndoRedoButtonState();
}

void TNEditingViewController::checkUndoRedoButtonState() {
    undoButton->setEnabled(canvasView && canvasView->hasAvailableUndoOperation());
    redoButton->setEnabled(canvasView && canvasView->hasAvailableRedoOperation());
}

void TNEditingViewController::btnCompareTouchDown(Control*) {
    compareImageView->removeAllAnimations();
    compareImageView->setFrame(canvasView->frame());
    compareImageView->setAlpha(1);
}

void TNEditingViewController::btnCompareTouchUp(Control*) {
    compareImageView->setAlpha(0);
}

void TNEditingViewController::btnFitPressed(Control*) {
    hideSubViewForbrushSet();
    canvasView->setAnchorPoint({0.5, 0.5});
    canvasView->setTransform(
        platform::graphics::AffineTransform::scale(flCanvasViewScaleToFit, flCanvasViewScaleToFit));
    if (subView) canvasView->setCenter({subView->bounds().width() / 2, subView->bounds().height() / 2});
}

// ---------------------------------------------------------------- save, back, background

void TNEditingViewController::btnSavePressed(Control*) {
    hideSubViewForbrushSet();
    auto image = canvasView->captureImageFromCurrentCanvas();
    auto router = makeSaveRouter ? makeSaveRouter() : nullptr;
    updateProjectPropertiesWithEditedImage(image, router);
}

void TNEditingViewController::btnBackPressed(Control*) {
    // The interstitial between the editor and the menu is not shown by this build (no ad
    // network presents one); the back action runs at once, as it does with no ad cached.
    backPressedAction();
}

void TNEditingViewController::backPressedAction() {
    hideSubViewForbrushSet();
    auto image = canvasView->captureImageFromCurrentCanvas();
    // The compare view is the view the zoom transition copies.
    compareImageView->removeAllAnimations();
    compareImageView->setImage(image);
    compareImageView->setAlpha(1);
    compareImageView->setFrame(canvasView->frame());
    auto router = makeBackRouter ? makeBackRouter() : nullptr;
    updateProjectPropertiesWithEditedImage(image, router);
}

void TNEditingViewController::updateProjectPropertiesWithEditedImage(const ImagePtr& image,
                                                                     const RouterProtocolPtr& router) {
    if (!image) {
        log::warning("TNEditingViewController: the canvas gave no image; nothing is saved");
        return;
    }
    if (auto project = std::dynamic_pointer_cast<TintoraProject>(ProjectManager::shared().activeProject())) {
        project->setEditedImage(image);
        project->setEditedImage(nullptr);
    }
    auto info = RoutingInfo::withMedia(image);
    if (router) router->routingViewController(shared_from_this(), info);
}

void TNEditingViewController::beforeBackgroundSave() {
    if (!canvasView) return;
    auto image = canvasView->captureImageFromCurrentCanvas();
    if (!image) return;
    auto project = ProjectManager::shared().activeProject();
    if (!project) return;
    if (auto tintora = std::dynamic_pointer_cast<TintoraProject>(project))
        tintora->saveEditedImageOnMain(image);
    project->saveThumbImageOnMain(image);
    project->saveProjectImageOnMain(image);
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

// ---------------------------------------------------------------- recolour panel

std::optional<platform::graphics::Size> TNEditingViewController::colorPickerSize() {
    return recolorPanel ? std::optional(recolorPanel->bounds().size) : std::nullopt;
}

void TNEditingViewController::presentColorPicker(const std::shared_ptr<TNColorPickerView>& picker, bool,
                                                 std::function<void()> completion) {
    if (picker) picker->presentSelfOnView(view(), true, std::move(completion));
}

void TNEditingViewController::colorSelectedFromRecolorPanel(const Color& color) {
    reColorColor = color;
}

void TNEditingViewController::recolorAlgorithmChangedTo(long index) {
    recolorAlgoGL = (index == 0 || index == 1) ? static_cast<std::uint64_t>(index) : 0;
}

} // namespace tintora
