/*
 * Builds the mask editing screen in code and connects its controls to an EraseCanvasView, which
 * does the painting. loadView creates the views, viewDidLoad hands the photo, mask and preview to
 * the canvas view, and the first layout pass makes that view build its canvas. After that the
 * tools set the drawing mode, the sliders store fractions and refresh the brush sizes, and the
 * automatic mask comes back through the main queue. The photo, mask and preview have to be set
 * before the view loads, since they are passed on only once.
 */
#include "effects/editors/MaskEditingVC.h"

#include "effects/editors/EffectEditorKit.h"

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Storyboard.h"
#include "ui/ImageEffects.h"
#include "ui/StandardAlerts.h"

#include <cmath>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;
using platform::graphics::Font;

namespace {
constexpr double kMaskTopBarHeight = 52;
// Height without the bottom safe area, which layoutScene adds.
constexpr double kMaskBottomPanelHeight = 178;
constexpr double kMaskToolSide = 44;

std::shared_ptr<ui::Button> maskEditorButton(const std::string& identifier, const std::string& imageName,
                                             const std::string& fallbackTitle) {
    auto b = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, 0, kMaskToolSide, kMaskToolSide));
    b->accessibilityIdentifier = identifier;
    // If the artwork cannot be loaded, the button shows the fallback title instead, so it stays
    // recognisable.
    if (auto img = ImageEffects::vrn_imageWithName(imageName, platform::foundation::Bundle::main())) {
        b->setImage(img);
        b->setImageContentMode(ui::ContentMode::ScaleAspectFit);
        // The artwork fills the button inside an 8-point margin; at its own small size it
        // was drawn a few points wide in the middle of a 44-point button.
        b->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Fill;
        b->contentVerticalAlignment = ui::ContentVerticalAlignment::Fill;
        b->setImageEdgeInsets({8, 8, 8, 8});
    } else {
        b->setTitle(fallbackTitle);
    }
    b->setTitleColor(Color::white());
    b->setTitleColor(Color(1, 1, 1, 0.35), ui::ControlStateDisabled);
    return b;
}

void maskEditorSetButtonImage(ui::Button& b, const std::string& name) {
    // A missing picture leaves the button's present look, including a fallback title.
    if (auto img = ImageEffects::vrn_imageWithName(name, platform::foundation::Bundle::main()))
        b.setImage(img);
}

std::shared_ptr<ui::Label> maskEditorCaption(const std::string& text) {
    auto l = ui::Label::create(text);
    l->setTextColor(Color(1, 1, 1, 0.85));
    l->setFont(Font::systemFont(11));
    l->setTextAlignment(ui::TextAlignment::Center);
    return l;
}

std::string maskEditorPercentText(double value) {
    // Cuts off rather than rounds: 0.999 shows 99, and 100 appears only once the value reaches 1.
    return std::to_string(static_cast<int>(std::trunc(value * 100)));
}
} // namespace

void MaskEditingVC::registerScene() {
    ui::Storyboard::registerScene(kStoryboardName, kSceneIdentifier,
                                  [] { return ui::make<MaskEditingVC>(); });
}

void MaskEditingVC::didCreate() {
    maskGenerator = MaskGenerator::create();
    isInitialized = false;
}

MaskEditingVC::~MaskEditingVC() {
    // Runs when the last owner lets go of the screen, so it covers closing by Done and by the
    // cross alike.
    EffectEditorKit::releaseMemoryOfClosedScreen();
}

void MaskEditingVC::loadView() {
    ViewController::loadView();
    auto root = view();
    root->setBackgroundColor(Color(0.08, 0.08, 0.09, 1));
    root->accessibilityIdentifier = "MaskEditingVC";

    m_topBar = ui::View::create();
    crossBtnOutlet = maskEditorButton("crossBtnPressed", "mask_cross", "\u2715");
    undoBtnOutlet = maskEditorButton("undoBtnOutlet", "mask_undo", "Undo");
    redoBtnOutlet = maskEditorButton("redoBtnOutlet", "mask_redo", "Redo");
    doneBtnOutlet = maskEditorButton("doneBtnPressed", "mask_done", "Done");
    // The mask keeps no history: the two buttons are there but never act.
    undoBtnOutlet->setEnabled(false);
    redoBtnOutlet->setEnabled(false);
    undoBtnOutlet->setAlpha(0.35);
    redoBtnOutlet->setAlpha(0.35);
    for (const auto& b : {crossBtnOutlet, undoBtnOutlet, redoBtnOutlet, doneBtnOutlet})
        m_topBar->addSubview(b);

    containerView = ui::make<EraseCanvasView>();
    containerView->accessibilityIdentifier = "EraseCanvasView";
    // Added before the bars, so a zoomed photo passes beneath them.
    root->addSubview(containerView);
    root->addSubview(m_topBar);

    m_bottomPanel = ui::View::create();
    m_bottomPanel->setBackgroundColor(Color(0.12, 0.12, 0.13, 1));
    // The tools start with the eraser active.
    eraserBtnOutlet = maskEditorButton("eraserBtnPressed", "erase_select", "Erase");
    restoreBtnOutlet = maskEditorButton("drawBtnPressed", "draw", "Draw");
    autoBtnOutlet = maskEditorButton("autoBtnPressed", "mask_auto", "Auto");
    compareBtnOutlet = maskEditorButton("compareButton", "mask_compare", "A|B");
    // The captions stand in the same order as the tool buttons; layoutScene pairs them by index.
    m_toolTitles = {maskEditorCaption("Eraser"), maskEditorCaption("Draw"), maskEditorCaption("Auto"),
                    maskEditorCaption("Compare")};
    for (const auto& b : {eraserBtnOutlet, restoreBtnOutlet, autoBtnOutlet, compareBtnOutlet})
        m_bottomPanel->addSubview(b);
    for (const auto& l : m_toolTitles)
        m_bottomPanel->addSubview(l);

    m_sizeTitle = maskEditorCaption("Size");
    m_offsetTitle = maskEditorCaption("Offset");
    sizeSlider = CustomSlider::create();
    sizeSlider->accessibilityIdentifier = "sizeSlider";
    offsetSlider = CustomSlider::create();
    offsetSlider->accessibilityIdentifier = "offsetSlider";
    for (const auto& s : {sizeSlider, offsetSlider}) {
        s->setMinimumValue(0);
        s->setMaximumValue(1);
    }
    // The canvas assumes the offset starts halfway.
    offsetSlider->setValue(0.5);
    sizePercent = maskEditorCaption("50");
    sizePercent->accessibilityIdentifier = "sizePercent";
    offsetPercent = maskEditorCaption("50");
    offsetPercent->accessibilityIdentifier = "offsetPercent";
    for (const auto& v : std::vector<ui::ViewPtr>{m_sizeTitle, m_offsetTitle, sizeSlider, offsetSlider,
                                                  sizePercent, offsetPercent})
        m_bottomPanel->addSubview(v);
    root->addSubview(m_bottomPanel);

    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // Wraps a member function as a control action. The weak pointer is locked on each event, so a
    // control does not keep the screen alive and an event after its end does nothing.
    auto on = [weakSelf](void (MaskEditingVC::*fn)()) {
        return [weakSelf, fn](ui::Control&) {
            if (auto self = std::dynamic_pointer_cast<MaskEditingVC>(weakSelf.lock())) ((*self).*fn)();
        };
    };
    crossBtnOutlet->addTarget(on(&MaskEditingVC::crossBtnPressed), ui::ControlEventTouchUpInside);
    doneBtnOutlet->addTarget(on(&MaskEditingVC::doneBtnPressed), ui::ControlEventTouchUpInside);
    eraserBtnOutlet->addTarget(on(&MaskEditingVC::eraserBtnPressed), ui::ControlEventTouchUpInside);
    restoreBtnOutlet->addTarget(on(&MaskEditingVC::drawBtnPressed), ui::ControlEventTouchUpInside);
    autoBtnOutlet->addTarget(on(&MaskEditingVC::autoBtnPressed), ui::ControlEventTouchUpInside);
    compareBtnOutlet->addTarget(on(&MaskEditingVC::compareTouchDownButtonPressed), ui::ControlEventTouchDown);
    // A held compare can end inside the button, outside it or by cancellation, and each has to
    // hide the photo again.
    compareBtnOutlet->addTarget(on(&MaskEditingVC::compareTouchUpButtonPressed),
                                ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside |
                                    ui::ControlEventTouchCancel);
    // Sliding off the button ends the comparison at once. Sliding back does not restart it, as
    // only a touch down shows the photo.
    compareBtnOutlet->addTarget(on(&MaskEditingVC::compareDragOutsideButtonPressed),
                                ui::ControlEventTouchDragExit);
    sizeSlider->addTarget(on(&MaskEditingVC::sizeSliderBtnPressed), ui::ControlEventValueChanged);
    offsetSlider->addTarget(on(&MaskEditingVC::offsetSliderBtnPressed), ui::ControlEventValueChanged);
}

void MaskEditingVC::viewDidLoad() {
    // The scroll view inside does not clip, so the container has to cut off a zoomed photo at its
    // own edges.
    containerView->setClipsToBounds(true);
    // These have to arrive before the container's first layout, when it builds its canvas from
    // them.
    containerView->image = image;
    containerView->maskImage = mask;
    containerView->previewImage = previewImage;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto pan = ui::PanGestureRecognizer::create([weakSelf](ui::PanGestureRecognizer& g) {
        if (auto self = std::dynamic_pointer_cast<MaskEditingVC>(weakSelf.lock()))
            self->handleTouchWithGesture(g);
    });
    pan->minimumNumberOfTouches = 1;
    pan->maximumNumberOfTouches = 1;
    containerView->addGestureRecognizer(pan);
    // Going to the background while compare is held hides the photo without waiting for a touch to
    // end. The token is kept as a member for the screen's lifetime.
    m_backgroundToken = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        ui::Application::DidEnterBackgroundNotification, nullptr,
        [weakSelf](const platform::foundation::Notification&) {
            if (auto self = std::dynamic_pointer_cast<MaskEditingVC>(weakSelf.lock()))
                self->willResignActive();
        });
}

// Places everything from the current bounds and safe area, and runs on each layout pass, so it
// must not create views or reset values.
void MaskEditingVC::layoutScene() {
    auto root = view();
    const auto b = root->bounds();
    const auto insets = safeAreaInsets();
    const double W = b.size.width;
    m_topBar->setFrame(ui::Rect(0, insets.top, W, kMaskTopBarHeight));
    const double y = (kMaskTopBarHeight - kMaskToolSide) / 2;
    crossBtnOutlet->setFrame(ui::Rect(8, y, kMaskToolSide, kMaskToolSide));
    // Undo and redo sit on either side of the middle with 12 points between them: at a width of
    // 390 undo spans 145 to 189 and redo starts at 201.
    undoBtnOutlet->setFrame(ui::Rect(W / 2 - kMaskToolSide - 6, y, kMaskToolSide, kMaskToolSide));
    redoBtnOutlet->setFrame(ui::Rect(W / 2 + 6, y, kMaskToolSide, kMaskToolSide));
    doneBtnOutlet->setFrame(ui::Rect(W - 8 - kMaskToolSide, y, kMaskToolSide, kMaskToolSide));

    const double panelHeight = kMaskBottomPanelHeight + insets.bottom;
    m_bottomPanel->setFrame(ui::Rect(0, b.size.height - panelHeight, W, panelHeight));
    const double top = insets.top + kMaskTopBarHeight;
    // The canvas gets what the bars leave over: with a height of 844 and insets of 47 and 34, the
    // panel takes 212 and the top 99, which leaves 533.
    containerView->setFrame(ui::Rect(0, top, W, b.size.height - panelHeight - top));

    const std::vector<std::shared_ptr<ui::Button>> tools = {eraserBtnOutlet, restoreBtnOutlet, autoBtnOutlet,
                                                            compareBtnOutlet};
    // Four equal slots with a button centred in each: at a width of 390 a slot is 97.5 and the
    // first centre lies at 48.75.
    const double slot = W / static_cast<double>(tools.size());
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const double cx = slot * (static_cast<double>(i) + 0.5);
        tools[i]->setFrame(ui::Rect(cx - kMaskToolSide / 2, 12, kMaskToolSide, kMaskToolSide));
        m_toolTitles[i]->setFrame(ui::Rect(cx - slot / 2, 12 + kMaskToolSide + 2, slot, 16));
    }
    // The captions end at 74, so the first slider row starts at 82 and the second at 122, ending
    // at 153 within the 178-point panel.
    const double rowY = 12 + kMaskToolSide + 26;
    const double titleW = 54, percentW = 44;
    m_sizeTitle->setFrame(ui::Rect(8, rowY, titleW, 31));
    // The slider takes the width between title and percentage: at 390 it runs from 62 to 338,
    // where the percentage begins.
    sizeSlider->setFrame(ui::Rect(8 + titleW, rowY, W - 16 - titleW - percentW, 31));
    sizePercent->setFrame(ui::Rect(W - 8 - percentW, rowY, percentW, 31));
    m_offsetTitle->setFrame(ui::Rect(8, rowY + 40, titleW, 31));
    offsetSlider->setFrame(ui::Rect(8 + titleW, rowY + 40, W - 16 - titleW - percentW, 31));
    offsetPercent->setFrame(ui::Rect(W - 8 - percentW, rowY + 40, percentW, 31));
}

void MaskEditingVC::viewDidLayoutSubviews() {
    layoutScene();
    // The frames above follow each pass, but the steps below run once; repeating them would add
    // another pattern and put the size slider back to the middle.
    if (isInitialized) return;
    isInitialized = true;
    if (auto pattern =
            ImageEffects::vrn_imageWithName("transparentshow", platform::foundation::Bundle::main())) {
        // The checkerboard lies behind the photo itself, zooming with it; around the fitted
        // photo the editor's plain background shows, not a band of "transparency".
        containerView->layoutIfNeeded();
        // The forced layout has the container build its canvas now, using the frame layoutScene
        // has just set. Without an image there is no canvas, and the pattern goes into the
        // container itself.
        auto patternHost = containerView->canvasView ? containerView->canvasView : ui::ViewPtr(containerView);
        auto patternView = ui::ImageView::create(pattern);
        patternView->setFrame(patternHost->bounds());
        patternView->contentMode = ui::ContentMode::ScaleAspectFill;
        patternView->setClipsToBounds(true);
        patternView->userInteractionEnabled = false;
        // Index 0 puts the pattern beneath the drawing view, which was added to the canvas earlier
        // and has a clear background.
        patternHost->insertSubview(patternView, 0);
    }
    // Matches the container's initial brush fraction of 0.5, so slider, label and brush agree
    // before the first change.
    sizeSlider->setValue(0.5);
    offsetPercent->setText(maskEditorPercentText(offsetSlider->value()));
    sizePercent->setText(maskEditorPercentText(sizeSlider->value()));
}

void MaskEditingVC::handleTouchWithGesture(ui::GestureRecognizer& recognizer) {
    if (containerView) containerView->handleTouchWithGesture(recognizer);
}

void MaskEditingVC::drawBtnPressed() {
    maskEditorSetButtonImage(*restoreBtnOutlet, "draw_select");
    maskEditorSetButtonImage(*eraserBtnOutlet, "erase");
    if (auto dv = containerView ? containerView->drawingView : nullptr) {
        // The mode names describe marks on the mask, not the subject: the Draw tool uses remove,
        // and the eraser uses draw.
        dv->setDrawingMode(MaskDrawer::OperationType::remove);
        dv->draw();
    }
}

void MaskEditingVC::eraserBtnPressed() {
    maskEditorSetButtonImage(*restoreBtnOutlet, "draw");
    maskEditorSetButtonImage(*eraserBtnOutlet, "erase_select");
    if (auto dv = containerView ? containerView->drawingView : nullptr) {
        dv->setDrawingMode(MaskDrawer::OperationType::draw);
        dv->draw();
    }
}

// Shows the progress overlay, then asks the generator for a mask. The result returns through
// finishAutoMask, which hides the overlay.
void MaskEditingVC::autoBtnPressed() {
    auto root = view();
    m_hud = ui::ProgressHUD::create(root.get(), kProgressText);
    root->addSubview(m_hud);
    m_hud->showAnimated(true);
    // With nothing to work on, no callback would come to hide the overlay, so it is hidden here.
    if (!image || !maskGenerator) {
        m_hud->hideAnimated(true);
        return;
    }
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    maskGenerator->generateMaskWith(
        image, true,
        [weakSelf](platform::graphics::ImagePtr newMask, std::optional<MaskGeneratorError> error) {
            // Whatever thread the generator answers on, views are touched only on the main queue.
            // If the screen has gone by then, the result is dropped.
            platform::foundation::dispatch::main().async([weakSelf, newMask, error] {
                if (auto self = std::dynamic_pointer_cast<MaskEditingVC>(weakSelf.lock()))
                    self->finishAutoMask(newMask, error.has_value(), error);
            });
        },
        true);
}

void MaskEditingVC::finishAutoMask(const platform::graphics::ImagePtr& newMask, bool failed,
                                   const std::optional<MaskGeneratorError>& error) {
    // Comes first so that the overlay goes away on each outcome: error, no mask, or no canvas to
    // receive it.
    if (m_hud) m_hud->hideAnimated(true);
    if (failed && error) {
        StandardAlerts::showErrorAlertWithError(*this, toError(*error));
        return;
    }
    // A result with neither mask nor error leaves the present mask as it is.
    if (!newMask) return;
    auto dv = containerView ? containerView->drawingView : nullptr;
    if (!dv || !dv->maskDrawer) return;
    // The generated mask is scaled to the fixed square texture size the canvas works with,
    // whatever its own size.
    dv->maskDrawer->setMask(platform::graphics::ImageUtils::resize(
        newMask, MaskEditingMetalView::maskTextureSize, MaskEditingMetalView::maskTextureSize));
    dv->draw();
}

void MaskEditingVC::sizeSliderBtnPressed() {
    sizePercent->setText(maskEditorPercentText(sizeSlider->value()));
    containerView->normalizedBrushSize = static_cast<float>(sizeSlider->value());
    // Before the canvas exists the fraction is only stored, and setupViews applies it when it
    // computes the first brush sizes. At other times the present zoom is needed to keep the
    // brush's size on screen.
    if (containerView->scrollView) containerView->updateBrushMetrics(containerView->scrollView->zoomScale());
}

void MaskEditingVC::offsetSliderBtnPressed() {
    offsetPercent->setText(maskEditorPercentText(offsetSlider->value()));
    containerView->normalizedOffsetDistance = static_cast<float>(offsetSlider->value());
    // Same path as the size slider: both values are recomputed together from the stored fractions.
    if (containerView->scrollView) containerView->updateBrushMetrics(containerView->scrollView->zoomScale());
}

void MaskEditingVC::compareTouchDownButtonPressed() {
    // The preview lies above the canvas, so showing it covers the mask without changing it.
    if (containerView && containerView->previewView) containerView->previewView->setHidden(false);
    ui::ImpactFeedbackGenerator(ui::ImpactFeedbackGenerator::Style::Heavy).impactOccurred();
}

void MaskEditingVC::compareTouchUpButtonPressed() {
    if (containerView && containerView->previewView) containerView->previewView->setHidden(true);
}

void MaskEditingVC::compareDragOutsideButtonPressed() {
    compareTouchUpButtonPressed();
}

// Called by the background observer; hiding a preview that is already hidden changes nothing.
void MaskEditingVC::willResignActive() {
    compareTouchUpButtonPressed();
}

void MaskEditingVC::doneBtnPressed() {
    auto dv = containerView ? containerView->drawingView : nullptr;
    // The delegate gets the texture before dismissal starts. If it no longer exists, or there is
    // no texture, the screen closes without a result.
    if (auto d = delegate.lock())
        if (dv && dv->maskTexture()) d->didFinishMaskEditing(dv->maskTexture());
    dismissViewController(true);
}

void MaskEditingVC::crossBtnPressed() {
    // The edits are dropped simply by not telling the delegate.
    dismissViewController(true);
}

} // namespace tintora
