/*
 * Builds the state the mask editor tests start from. open() makes a recording host the window's
 * root, gives the editor its photo, mask and delegate, presents it, and runs the clock so that
 * presentation and layout are over before a test looks at anything. After that stroke() feeds
 * touches straight to the drawing view, maskBytes() reads the painted texture back, and maskAt()
 * looks up one photo point in those bytes. open() has to come first, since the canvas and drawing
 * helpers dereference the editor it creates.
 */
#pragma once
// The mask editor on screen: a small synthetic photo whose left half is the subject (dark in
// its mask), presented over a root screen that records what Done hands back. Skips without a
// GPU.

#include "effects/core/RenderingResources.h"
#include "effects/editors/MaskEditingVC.h"
#include "platform/gpu/Texture.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/ViewController.h"
#include "tests/support/platform/UiTestFixture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace masktest {

using platform::graphics::Image;
using platform::graphics::ImagePtr;
using tintora::MaskEditingVC;
using tintora::RenderingResources;

// Plays both the presenting screen and the delegate. It keeps the very texture object it is given,
// so a test can compare identity, and makes the image inside the callback, from the texture as it
// stood at the hand-back.
class RecordingMaskHost : public platform::ui::ViewController, public tintora::MaskEditingVCDelegate {
public:
    void didFinishMaskEditing(const std::shared_ptr<platform::gpu::Texture>& maskTexture) override {
        ++calls;
        received = maskTexture;
        receivedImage = RenderingResources::shared().makeImage(maskTexture, true);
    }
    int calls = 0;
    std::shared_ptr<platform::gpu::Texture> received;
    ImagePtr receivedImage;
};

class MaskEditorFixture : public uitest::WidgetTest {
protected:
    static constexpr int kPW = 200, kPH = 100;

    void SetUp() override {
        uitest::WidgetTest::SetUp();
        // Comes after the base SetUp because GoogleTest still runs TearDown for a skipped test,
        // and that calls the base TearDown.
        if (!RenderingResources::shared().device) GTEST_SKIP() << "no GPU context on this machine";
    }
    void TearDown() override {
        editor.reset();
        host.reset();
        uitest::WidgetTest::TearDown();
    }

    static ImagePtr photo(int w = kPW, int h = kPH) {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
                // Bytes run blue, green, red, alpha. Blue cycles through 40..89 by column and
                // green through 120..179 by row, while red alone tells the halves apart.
                p[0] = static_cast<std::uint8_t>(40 + x % 50);
                p[1] = static_cast<std::uint8_t>(120 + y % 60);
                p[2] = x < w / 2 ? 200 : 60;
                p[3] = 255;
            }
        return Image::create(w, h, std::move(px));
    }
    // The left half is the subject (black), the right half background (white).
    static ImagePtr halfMask(int w = kPW, int h = kPH) {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
                p[0] = p[1] = p[2] = x < w / 2 ? 0 : 255;
                p[3] = 255;
            }
        return Image::create(w, h, std::move(px));
    }

    void open(const ImagePtr& image = photo(), const ImagePtr& mask = halfMask()) {
        host = platform::ui::make<RecordingMaskHost>();
        window->setRootViewController(host);
        advance(0.1);
        editor = platform::ui::make<MaskEditingVC>();
        editor->modalPresentationStyle = platform::ui::ModalPresentationStyle::OverFullScreen;
        editor->image = image;
        editor->mask = mask;
        editor->previewImage = image;
        editor->delegate = host;
        host->presentViewController(editor, true);
        advance(1.0);
        window->layoutIfNeededRecursive();
        ASSERT_TRUE(editor->containerView && editor->containerView->drawingView);
        ASSERT_TRUE(editor->containerView->drawingView->maskTexture());
    }
    tintora::EraseCanvasView& canvas() { return *editor->containerView; }
    tintora::MaskEditingMetalView& drawing() { return *editor->containerView->drawingView; }
    std::vector<std::uint8_t> maskBytes() {
        auto img = RenderingResources::shared().makeImage(drawing().maskTexture(), true);
        return img ? img->pixels() : std::vector<std::uint8_t>{};
    }
    // The mask's red byte at a photo point.
    static int maskAt(const std::vector<std::uint8_t>& bytes, double px, double py) {
        // Photo point (160, 50) becomes mask column 819, row 512. The point must lie inside the
        // photo: px = 200 would give column 1024, one past the row.
        const int mx = static_cast<int>(px / kPW * 1024), my = static_cast<int>(py / kPH * 1024);
        return bytes[(static_cast<std::size_t>(my) * 1024 + mx) * 4 + 2];
    }
    // A stroke whose paint point runs from `a` to `b` (photo points), in `steps` moves.
    void stroke(platform::ui::Point a, platform::ui::Point b, int steps = 4) {
        // The brush paints above the finger by this offset, so every touch is shifted down by it.
        // With an offset of 50, painting at (150, 50) takes a touch at (150, 100).
        const double o = drawing().offsetDistanceInPixel.value_or(0);
        auto& d = drawing();
        d.handleTouch(platform::ui::GestureState::Began, {a.x, a.y + o});
        // Sends steps + 1 moves: the first repeats the starting point and the last lands on `b`
        // before the finger lifts.
        for (int i = 0; i <= steps; ++i) {
            const double f = static_cast<double>(i) / steps;
            d.handleTouch(platform::ui::GestureState::Changed,
                          {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f + o});
        }
        d.handleTouch(platform::ui::GestureState::Ended, {b.x, b.y + o});
    }

    std::shared_ptr<RecordingMaskHost> host;
    std::shared_ptr<MaskEditingVC> editor;
};

} // namespace masktest
