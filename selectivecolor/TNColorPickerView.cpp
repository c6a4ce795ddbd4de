/*
 * Lets the user pick a colour by dragging a crosshair over a hue and saturation field and setting
 * the brightness with a slider. The crosshair's centre is looked up in a cached pixel copy of the
 * field, which gives hue and saturation; these and the slider value make up `colorChoosed`, the
 * colour that Done reports. Dragging resets the brightness and repaints the slider's gradient,
 * while the slider changes the brightness alone, and both report the new colour to the delegate as
 * they go. The buttons only call the delegate, so taking the view off the screen is up to its
 * owner, through the dismiss methods at the end.
 */
#include "selectivecolor/TNColorPickerView.h"

#include "platform/ui/Application.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace tintora {

using namespace platform::ui;
using platform::graphics::Color;
using platform::graphics::Image;

namespace {
constexpr double kButtonRowHeight = 44;
constexpr double kSliderRowHeight = 56;
constexpr double kSliderBackgroundHeight = 30;
} // namespace

// Builds the controls from the bounds at creation, so the view needs its final size by then.
// `initialize` comes last because it samples the field under the crosshair and styles the slider,
// which must all exist.
void TNColorPickerView::didCreate() {
    View::didCreate();
    setBackgroundColor(Color(0.12, 0.12, 0.12, 1));
    accessibilityIdentifier = "TNColorPickerView";
    const double w = bounds().width();
    const double h = bounds().height();

    btnCancel = Button::create(ButtonType::Custom, Rect(0, 0, 90, kButtonRowHeight));
    btnCancel->setTitle("Cancel");
    btnCancel->setTitleColor(Color::white());
    btnCancel->accessibilityIdentifier = "btnCancelPressed";
    // The handler holds a bare `this`: a shared pointer stored in the view's own child would form
    // a cycle and keep the view alive.
    btnCancel->addTarget([this](Control&) { btnCancelPressed(); }, ControlEventTouchUpInside);
    addSubview(btnCancel);
    btnDone = Button::create(ButtonType::Custom, Rect(w - 90, 0, 90, kButtonRowHeight));
    btnDone->setTitle("Done");
    btnDone->setTitleColor(Color::white());
    btnDone->accessibilityIdentifier = "btnDonePressed";
    btnDone->autoresizingMask = FlexibleLeftMargin;
    btnDone->addTarget([this](Control&) { btnDonePressed(); }, ControlEventTouchUpInside);
    addSubview(btnDone);

    // The field sits at the parent's origin at one point per pixel: the pixel read uses the
    // crosshair position in the parent directly as a position in the field image.
    const double fieldHeight = std::max(20.0, h - kButtonRowHeight - kSliderRowHeight);
    viewColorsParent = View::create(Rect(0, kButtonRowHeight, w, fieldHeight));
    viewColorsParent->accessibilityIdentifier = "viewColorsParent";
    addSubview(viewColorsParent);
    imgViewColors = ImageView::create(colorFieldImage(static_cast<int>(w), static_cast<int>(fieldHeight)));
    imgViewColors->setFrame(Rect(0, 0, w, fieldHeight));
    imgViewColors->accessibilityIdentifier = "imgViewColors";
    // Neither the image nor the crosshair takes touches itself, so a drag that starts on them can
    // reach this view's touch methods.
    imgViewColors->userInteractionEnabled = false;
    viewColorsParent->addSubview(imgViewColors);
    imgViewCrossHair = ImageView::create();
    imgViewCrossHair->setFrame(Rect(0, 0, 24, 24));
    imgViewCrossHair->setCornerRadius(12);
    imgViewCrossHair->setBorderWidth(2);
    imgViewCrossHair->setBorderColor(Color::white());
    imgViewCrossHair->accessibilityIdentifier = "imgViewCrossHair";
    imgViewCrossHair->userInteractionEnabled = false;
    viewColorsParent->addSubview(imgViewCrossHair);

    // Centres the 30-point background in the 56-point row, 13 points above and below. For a view
    // 300 high the field takes 300 - 44 - 56 = 200, and the slider starts at 44 + 200 + 13 = 257.
    const double sliderY = kButtonRowHeight + fieldHeight + (kSliderRowHeight - kSliderBackgroundHeight) / 2;
    brightnessSliderBackground =
        View::create(Rect(20, sliderY, std::max(10.0, w - 40), kSliderBackgroundHeight));
    brightnessSliderBackground->accessibilityIdentifier = "brightnessSliderBackground";
    addSubview(brightnessSliderBackground);
    brightnessSlider = Slider::create(brightnessSliderBackground->bounds());
    brightnessSlider->setMinimumValue(0);
    brightnessSlider->setMaximumValue(1);
    brightnessSlider->accessibilityIdentifier = "brightnessSlider";
    brightnessSlider->addTarget([this](Control&) { brightnessSliderChanged(); }, ControlEventValueChanged);
    brightnessSliderBackground->addSubview(brightnessSlider);
    initialize();
}

void TNColorPickerView::initialize() {
    // An empty track image on both sides: only the gradient behind the slider shows.
    auto empty = Image::create(1, 1, std::vector<std::uint8_t>(4, 0));
    brightnessSlider->setMinimumTrackImage(empty);
    brightnessSlider->setMaximumTrackImage(empty);
    brightnessSliderBackground->setCornerRadius(brightnessSliderBackground->bounds().height() / 2);
    brightnessSliderBackground->setClipsToBounds(true);
    GradientLayer gradient;
    // Placeholder colours, replaced at the end of this method. The gradient itself must be set
    // here, since `updateSliderGradientLayer` only recolours one that exists.
    gradient.colors = {Color(1, 0, 0, 1), Color(0, 0, 1, 1)};
    gradient.startPoint = {0, 0.5};
    gradient.endPoint = {1, 0.5};
    gradient.frame = Rect(0, 0, brightnessSliderBackground->bounds().width(),
                          brightnessSliderBackground->bounds().height());
    brightnessSliderBackground->gradient = gradient;
    // The crosshair has to be placed before the colour is read, because the read uses its centre.
    // The delegate is not notified of this starting colour.
    imgViewCrossHair->setCenter({imgViewColors->frame().width() / 2, imgViewColors->frame().height() / 2});
    updateSelectedColorHSBValue();
    updateSliderGradientLayer(true, false);
}

// Hue grows from left to right and saturation falls from 1 in the top row to 0 in the bottom row,
// all at full brightness. Sizes below 1 are raised to 1.
platform::graphics::ImagePtr TNColorPickerView::colorFieldImage(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Dividing by the width keeps hue below 1, which would be the same red as 0. In a
            // field 300 wide, x = 150 gives hue 0.5, and in the top row that is cyan, stored as
            // the bytes 255, 255, 0, 255.
            const double hue = static_cast<double>(x) / width;
            // The inner maximum avoids dividing by zero when the image is one row high.
            const double saturation = 1.0 - static_cast<double>(y) / std::max(1, height - 1);
            const Color c = Color::fromHSB(hue, saturation, 1.0);
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * width + x) * 4];
            // Bytes go in as blue, green, red, alpha, the order `renderColorImageData` reads back.
            p[0] = static_cast<std::uint8_t>(std::lround(c.blue * 255));
            p[1] = static_cast<std::uint8_t>(std::lround(c.green * 255));
            p[2] = static_cast<std::uint8_t>(std::lround(c.red * 255));
            p[3] = 255;
        }
    return Image::create(width, height, std::move(px));
}

// Copies the field as shown into `colorImageData`, one pixel per point. The crosshair is a sibling
// of the image view and not its child, so it does not appear in the snapshot and cannot be picked
// up as a colour. On failure the buffer and size stay as they were.
bool TNColorPickerView::renderColorImageData() {
    auto image = imgViewColors->snapshotImage(1.0);
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) {
        std::cerr << "Context not created!" << std::endl;
        return false;
    }
    const int w = image->pixelWidth();
    const int h = image->pixelHeight();
    colorImageData.assign(static_cast<std::size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* s = image->pixelAt(x, y); // premultiplied BGRA
            std::uint8_t* d = &colorImageData[(static_cast<std::size_t>(y) * w + x) * 4];
            // Reorders each pixel to alpha, red, green, blue; `getPixelColorAtLocation` depends on
            // this order.
            d[0] = s[3];
            d[1] = s[2];
            d[2] = s[1];
            d[3] = s[0];
        }
    szColorImage = {static_cast<double>(w), static_cast<double>(h)};
    return true;
}

std::optional<Color> TNColorPickerView::getPixelColorAtLocation(Point p) {
    // The snapshot is taken on the first read and reused while the buffer is not empty, so a
    // change of the field's image or size would need the buffer cleared first.
    if (colorImageData.empty() && !renderColorImageData()) return std::nullopt;
    const long w = static_cast<long>(szColorImage.width);
    const long h = static_cast<long>(szColorImage.height);
    if (w <= 0 || h <= 0) return std::nullopt;
    // Clamped on both sides: a point left of or above the field would otherwise read before
    // the buffer.
    const long x = std::clamp(std::lround(p.x), 0L, w - 1);
    // The crosshair may rest exactly on the right or bottom edge, one past the last pixel. In a
    // 300 by 200 field, the point (300, 200) becomes (299, 199), and its offset 4 * (299 + 199 *
    // 300) = 239996 is that of the last pixel.
    const long y = std::clamp(std::lround(p.y), 0L, h - 1);
    const std::uint8_t* d = &colorImageData[static_cast<std::size_t>(4 * (x + y * w))];
    return Color(d[1] / 255.0, d[2] / 255.0, d[3] / 255.0, d[0] / 255.0);
}

// If the pixel cannot be read, hue, saturation and alpha keep their former values. The brightness
// read from the pixel is overwritten below in either case.
void TNColorPickerView::updateSelectedColorHSBValue() {
    if (auto c = getPixelColorAtLocation(imgViewCrossHair->center())) {
        const auto hsb = c->hsb();
        currentHue = hsb.hue;
        currentSaturation = hsb.saturation;
        currentBrightness = hsb.brightness;
        currentAlpha = hsb.alpha;
    }
    // Every new hue and saturation starts at brightness 0.8.
    currentBrightness = 0.8;
    brightnessSlider->setValue(0.8);
}

// `updateGradient` is needed only when hue, saturation or alpha changed, as the gradient does not
// depend on the current brightness. `notify` is false only for the set-up call.
void TNColorPickerView::updateSliderGradientLayer(bool updateGradient, bool notify) {
    if (updateGradient && brightnessSliderBackground->gradient) {
        auto gradient = *brightnessSliderBackground->gradient;
        gradient.colors = {Color::fromHSB(currentHue, currentSaturation, 0.2, currentAlpha),
                           Color::fromHSB(currentHue, currentSaturation, 1.0, currentAlpha)};
        brightnessSliderBackground->gradient = gradient;
        brightnessSliderBackground->setNeedsDisplay();
    }
    // Set on every call, including the one during set-up, so Done has a colour to report even if
    // the user touched nothing.
    colorChoosed = Color::fromHSB(currentHue, currentSaturation, currentBrightness, currentAlpha);
    brightnessSlider->thumbTintColor = colorChoosed;
    brightnessSlider->setNeedsDisplay();
    if (notify)
        if (auto d = customDelegate()) d->currentColorSelectionOfColorPicker(*colorChoosed);
}

void TNColorPickerView::brightnessSliderChanged() {
    currentBrightness = brightnessSlider->value();
    updateSliderGradientLayer(false, true);
}

// Only records where the finger and the crosshair were; the crosshair does not jump to the finger,
// and a tap without movement changes no colour. A touch that starts outside the field marks the
// whole gesture as ignored, and its later events go to the base class.
void TNColorPickerView::touchesBegan(const std::set<Touch*>& touches, const Event* event) {
    Touch* touch = touches.empty() ? nullptr : *touches.begin();
    const Point p = touch ? touch->locationInView(viewColorsParent.get()) : Point{};
    if (touch && imgViewColors->frame().contains(p)) {
        initialCenter = imgViewCrossHair->center();
        initialTouchPoint = p;
        shouldIgnoreConcurrentTouches = false;
    } else {
        shouldIgnoreConcurrentTouches = true;
        View::touchesBegan(touches, event);
    }
}

void TNColorPickerView::touchesMoved(const std::set<Touch*>& touches, const Event* event) {
    if (shouldIgnoreConcurrentTouches) {
        View::touchesMoved(touches, event);
        return;
    }
    if (touches.empty()) return;
    const Point p = (*touches.begin())->locationInView(viewColorsParent.get());
    // The crosshair follows the finger's offset from the start of the drag. With the crosshair at
    // (150, 100) and a touch begun at (40, 50), moving to (60, 45) puts it at (170, 95).
    Point q{initialCenter.x + (p.x - initialTouchPoint.x), initialCenter.y + (p.y - initialTouchPoint.y)};
    if (!imgViewColors->frame().contains(q)) {
        // Only the position is clamped, not the recorded start, so a finger that overshoots the
        // edge by 50 points must come back those 50 before the crosshair leaves the edge.
        q.x = std::clamp(q.x, 0.0, viewColorsParent->bounds().width());
        q.y = std::clamp(q.y, imgViewColors->frame().origin.y, viewColorsParent->bounds().height());
    }
    imgViewCrossHair->setCenter(q);
    updateSelectedColorHSBValue();
    updateSliderGradientLayer(true, true);
}

// An accepted drag needs no final step, because each move has already updated and reported the
// colour.
void TNColorPickerView::touchesEnded(const std::set<Touch*>& touches, const Event* event) {
    if (shouldIgnoreConcurrentTouches) View::touchesEnded(touches, event);
}

// Without a chosen colour, Done counts as a cancel, so the delegate still gets an answer.
void TNColorPickerView::btnDonePressed() {
    if (!colorChoosed) {
        btnCancelPressed();
        return;
    }
    if (auto d = customDelegate()) d->didFinishColorSelectionOfColorPicker(*colorChoosed);
}

void TNColorPickerView::btnCancelPressed() {
    if (auto d = customDelegate()) d->didCancelColorSelectionOfColorPicker();
}

// Slides the view up from below the bottom edge of `view`. For a parent 800 high, a picker of 300
// and an inset of 34, the top ends at 800 - 300 - 34 = 466; a negative inset counts as 0. A null
// `view` returns without calling `completion`, so callers must not rely on it in that case.
void TNColorPickerView::presentSelfOnView(const ViewPtr& view, bool animated,
                                          std::function<void()> completion, double bottomInset) {
    if (!view) return;
    Rect f = frame();
    f.origin.y = view->bounds().height();
    // Moved below the edge before it is added, so it is not seen at its old position and the
    // animation starts from outside.
    setFrame(f);
    view->addSubview(std::static_pointer_cast<View>(shared_from_this()));
    const double target = view->bounds().height() - f.size.height - std::max(0.0, bottomInset);
    if (animated) {
        View::animateWithDuration(
            0.3,
            [this, target] {
                Rect g = frame();
                g.origin.y = target;
                setFrame(g);
            },
            [completion](bool) {
                if (completion) completion();
            });
    } else {
        Rect g = frame();
        g.origin.y = target;
        setFrame(g);
        if (completion) completion();
    }
}

void TNColorPickerView::dismissSelfFromParentAnimated(bool animated) {
    auto self = std::static_pointer_cast<View>(shared_from_this());
    // The test for a parent also protects the height lookup below, which dereferences it.
    if (!animated || !superview()) {
        removeFromSuperview();
        return;
    }
    const double target = superview()->bounds().height();
    View::animateWithDuration(
        0.3,
        [this, target] {
            Rect g = frame();
            g.origin.y = target;
            setFrame(g);
        },
        [self](bool) { self->removeFromSuperview(); });
}

void TNColorPickerView::removeColorPicker() {
    auto self = std::static_pointer_cast<View>(shared_from_this());
    // Blocks input for the whole application during the animation. The completion block must undo
    // it, so any new early exit has to keep the two calls paired.
    Application::shared().beginIgnoringInteractionEvents();
    View::animateWithDuration(
        0.2,
        [this] {
            const Rect f = frame();
            setFrame(Rect(f.origin.x, f.size.height, f.size.width, f.size.height));
        },
        [self](bool) {
            Application::shared().endIgnoringInteractionEvents();
            self->removeFromSuperview();
        });
}

} // namespace tintora
