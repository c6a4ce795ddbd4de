/*
 * Lets the user drag a crosshair over a colour image and reads the colour back from a snapshot of
 * the whole picker. Each accepted touch moves the crosshair, then samples the pixel at its centre,
 * stores it and passes it to the delegate. Done hands over the last stored colour and cancel hands
 * over none; both first start the same closing slide. Colours are sampled only while a delegate is
 * set, so it must be attached before the user starts picking.
 */
#include "ui/ColorPickerView.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Touch.h"
#include "ui/ImageEffects.h"

#include <cmath>

namespace tintora {

using namespace platform::ui;
using platform::graphics::Image;
using platform::graphics::ImagePtr;

void ColorPickerView::didCreate() {
    const Rect b = bounds();
    setBackgroundColor(Color::white(0.12));
    btnCancel = Button::create(ButtonType::Custom, Rect(10, 5, 80, 36));
    btnCancel->setTitle("Cancel");
    btnCancel->accessibilityIdentifier = "btnCancelPressed";
    // The picker owns its buttons, so capturing a shared pointer here would keep both alive for
    // good.
    btnCancel->addTarget([this](Control&) { btnCancelPressed(); }, ControlEventTouchUpInside);
    btnDone = Button::create(ButtonType::Custom, Rect(b.width() - 90, 5, 80, 36));
    btnDone->setTitle("Done");
    btnDone->accessibilityIdentifier = "btnDonePressed";
    btnDone->addTarget([this](Control&) { btnDonePressed(); }, ControlEventTouchUpInside);
    addSubview(btnCancel);
    addSubview(btnDone);

    // A 320 by 300 picker leaves 300 by 244 for the colours; the floor of 1 keeps the image size
    // positive in tiny frames.
    const Rect colours(10, 46, std::max(1.0, b.width() - 20), std::max(1.0, b.height() - 56));
    auto image = ImageEffects::vrn_imageWithName("color-spectrum", platform::foundation::Bundle::main());
    if (!image) image = spectrumImage(int(colours.width()), int(colours.height()));
    imgViewColors = ImageView::create(image);
    imgViewColors->setFrame(colours);
    imgViewColors->accessibilityIdentifier = "imgViewColors";
    // Touches must reach the picker itself, whose touch methods do the tracking.
    imgViewColors->userInteractionEnabled = false;
    addSubview(imgViewColors);

    // A ring with a clear centre, so the read-back sees the colour under it.
    imgViewCrossHair = ImageView::create();
    imgViewCrossHair->setFrame(Rect(0, 0, 22, 22));
    imgViewCrossHair->setCornerRadius(11);
    imgViewCrossHair->setBorderWidth(2);
    imgViewCrossHair->setBorderColor(Color::white());
    imgViewCrossHair->accessibilityIdentifier = "imgViewCrossHair";
    imgViewCrossHair->userInteractionEnabled = false;
    imgViewCrossHair->setHidden(true);
    addSubview(imgViewCrossHair);
}

ImagePtr ColorPickerView::spectrumImage(int width, int height) {
    width = std::max(width, 1), height = std::max(height, 1);
    std::vector<std::uint8_t> px(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Hue stays below 1, so the last column does not repeat the red of the first.
            const double hue = double(x) / width;
            // With 5 rows t runs 0, 0.25, 0.5, 0.75, 1: white, half saturation, full hue, half
            // brightness, black. The floor of 1 avoids dividing by zero for a single row.
            const double t = double(y) / std::max(1, height - 1);
            // Top half runs from white to the full hue, bottom half from the hue to black.
            const Color c =
                t < 0.5 ? Color::fromHSB(hue, t * 2, 1) : Color::fromHSB(hue, 1, 1 - (t - 0.5) * 2);
            std::uint8_t* p = &px[(std::size_t(y) * width + x) * 4];
            p[0] = std::uint8_t(std::lround(c.blue * 255));
            p[1] = std::uint8_t(std::lround(c.green * 255));
            p[2] = std::uint8_t(std::lround(c.red * 255));
            p[3] = 255;
        }
    return Image::create(width, height, std::move(px));
}

ImagePtr ColorPickerView::imageFromView() {
    // At scale 1 a point and a pixel coincide, so touch positions can index the image directly.
    return snapshotImage(1.0);
}

std::optional<Color> ColorPickerView::getPixelColorAtLocation(Point p) {
    ImagePtr img = imageFromView();
    if (!img || img->pixelWidth() <= 0 || img->pixelHeight() <= 0) return std::nullopt;
    const double w = img->pixelWidth(), h = img->pixelHeight();
    // Points beyond the picker have no colour; its right and bottom edges read the last
    // column and row.
    if (!(p.x >= 0 && p.y >= 0 && p.x <= w && p.y <= h)) return std::nullopt;
    // In a 320 wide picker, x = 319.6 rounds to 320 and is pulled back to column 319.
    const int x = std::min(int(std::round(p.x)), img->pixelWidth() - 1);
    const int y = std::min(int(std::round(p.y)), img->pixelHeight() - 1);
    const std::uint8_t* px = img->pixelAt(x, y); // B, G, R, A, premultiplied
    return Color(px[2] / 255.0, px[1] / 255.0, px[0] / 255.0, px[3] / 255.0);
}

void ColorPickerView::report() {
    auto d = customDelegate();
    if (!d) return;
    // An unreadable point clears the stored colour, so a later Done would have nothing to report.
    colorChoosed = getPixelColorAtLocation(imgViewCrossHair->center());
    d->currentColorSelectionOfColorPicker(colorChoosed);
}

void ColorPickerView::touchesBegan(const std::set<Touch*>& touches, const Event*) {
    if (touches.empty()) return;
    const Point p = (*touches.begin())->locationInView(this);
    // A touch on the buttons' row or the margins does not bring up the crosshair.
    if (!imgViewColors->frame().contains(p)) return;
    imgViewCrossHair->setHidden(false);
    imgViewCrossHair->setCenter(p);
    report();
}

void ColorPickerView::touchesMoved(const std::set<Touch*>& touches, const Event*) {
    if (touches.empty()) return;
    Point p = (*touches.begin())->locationInView(this);
    const Rect colours = imgViewColors->frame();
    if (!colours.contains(p)) {
        // Sideways the limit is the picker's edge, but upwards it is the image's top, which keeps
        // the crosshair off the buttons: (-5, 20) becomes (0, 46).
        p.x = std::clamp(p.x, 0.0, bounds().width());
        if (p.y > bounds().height())
            p.y = bounds().height();
        else if (p.y < colours.y())
            p.y = colours.y();
    }
    imgViewCrossHair->setCenter(p);
    report();
}

void ColorPickerView::touchesEnded(const std::set<Touch*>&, const Event*) {}

void ColorPickerView::removeColorPicker() {
    // Must be paired with the call in the completion block, or the whole app stays deaf to
    // touches.
    Application::shared().beginIgnoringInteractionEvents();
    // Keeps the picker alive until the slide ends, even if its host lets go of it at once.
    auto self = shared_from_this();
    Rect f = frame();
    // Moves the top down to the picker's own height, so one 480 high ends at y = 480, just below a
    // parent of that height.
    f.origin.y = f.height();
    View::animateWithDuration(
        0.2, [self, f] { self->setFrame(f); },
        [self](bool) {
            Application::shared().endIgnoringInteractionEvents();
            self->removeFromSuperview();
        });
}

void ColorPickerView::btnDonePressed() {
    removeColorPicker();
    // If no colour was picked, the picker closes without a word to the delegate.
    if (colorChoosed)
        if (auto d = customDelegate()) d->didFinishColorSelectionOfColorPicker(*colorChoosed);
}

void ColorPickerView::btnCancelPressed() {
    removeColorPicker();
    if (auto d = customDelegate()) d->didCancelColorSelectionOfColorPicker();
}

} // namespace tintora
