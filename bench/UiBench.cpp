// View-tree rendering at the phone profile (375×667 points at 2×): a full redraw of a
// screen-like tree of about sixty views (drawn views, images, rounded corners, shadows,
// a gradient bar), and the repaint after one small view changes.

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace platform::ui;
using platform::graphics::Color;
using platform::graphics::DrawingContext;
using platform::graphics::Image;
using platform::graphics::ImagePtr;
using platform::graphics::Rect;

// Keeps to the image alone: with none set it paints nothing, so the background, corners and
// clipping come from the view's own properties.
class PictureView : public View {
public:
    ImagePtr image;
    void draw(DrawingContext& ctx, const Rect&) override {
        if (image) ctx.drawImage(image, bounds());
    }
};

class IconView : public View {
public:
    void draw(DrawingContext& ctx, const Rect&) override {
        // In a 36-point frame the inset of 6 leaves a 24-point ellipse. Its 2-point stroke,
        // centred on the outline, reaches 1 point further out and stays inside the bounds. The
        // 6-point square starts 3 points before each midpoint, which centres it.
        Rect b = bounds();
        ctx.setStrokeColor(Color(0.1, 0.1, 0.1, 1));
        ctx.setLineWidth(2);
        ctx.strokeEllipse(b.insetBy(6, 6));
        ctx.setFillColor(Color(0.9, 0.3, 0.2, 1));
        ctx.fillRect(Rect(b.midX() - 3, b.midY() - 3, 6, 6));
    }
};

ImagePtr makePicture(int size) {
    // Widened to size_t before multiplying, so the byte count isn't computed in int.
    std::vector<std::uint8_t> px(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            auto* p = &px[(std::size_t(y) * size + x) * 4];
            p[0] = std::uint8_t(x * 255 / size);
            p[1] = std::uint8_t(y * 255 / size);
            // Half weight on each axis keeps the sum within a byte: at size 256 the last pixel
            // gives (255 + 255) * 127 / 256 = 253.
            p[2] = std::uint8_t((x + y) * 127 / size);
            p[3] = 255;
        }
    return Image::create(size, size, std::move(px), 1.0);
}

struct Screen {
    WindowPtr window;
    std::shared_ptr<View> toggle;
    int views = 0;
};

// Lays the tree out by hand for 375×667. The last tile column ends at 12 + 270 + 80 = 362 and the
// last row at 76 + 450 + 80 = 606, above the toolbar at 617, which ends at 667.
Screen buildScreen() {
    // Set before the window is made: Window::create gets no size, and the frames below assume this
    // profile.
    DeviceProfile::setCurrent(DeviceProfile::phone());
    Screen s;
    s.window = Window::create();
    s.window->setBackgroundColor(Color(0.95, 0.95, 0.97, 1));
    // Counts what it attaches: the bar, 3 icons, 24 tiles with 24 pictures, the toolbar and its 5
    // icons make 58. The window isn't counted.
    auto add = [&s](const ViewPtr& parent, const ViewPtr& v) {
        parent->addSubview(v);
        ++s.views;
    };
    auto bar = View::create(Rect(0, 0, 375, 64));
    bar->gradient =
        GradientLayer{{Color(0.2, 0.3, 0.8, 1), Color(0.5, 0.2, 0.7, 1)}, {}, {0, 0.5}, {1, 0.5}, {}};
    bar->shadow.opacity = 0.3;
    bar->shadow.radius = 4;
    bar->shadow.offset = {0, 2};
    add(s.window, bar);
    for (int i = 0; i < 3; ++i) {
        auto icon = make<IconView>();
        icon->setFrame(Rect(10 + 44 * i, 20, 36, 36));
        icon->setBackgroundColor(Color::white(1, 0.8));
        icon->setCornerRadius(18);
        add(bar, icon);
    }
    // One image shared by the 24 picture views, so its pixels are generated once per screen.
    auto picture = makePicture(256);
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 4; ++col) {
            auto tile = View::create(Rect(12 + col * 90, 76 + row * 90, 80, 80));
            tile->setBackgroundColor(Color::white());
            tile->setCornerRadius(12);
            tile->shadow.opacity = 0.2;
            tile->shadow.radius = 4;
            tile->shadow.offset = {0, 2};
            add(s.window, tile);
            auto img = make<PictureView>();
            img->image = picture;
            img->setFrame(tile->bounds());
            img->setCornerRadius(12);
            // The clip is on the picture, not on the tile, because the tile's shadow falls outside
            // its own bounds.
            img->setClipsToBounds(true);
            add(tile, img);
        }
    auto toolbar = View::create(Rect(0, 617, 375, 50));
    toolbar->setBackgroundColor(Color::white());
    toolbar->setBorderWidth(0.5);
    toolbar->setBorderColor(Color(0.8, 0.8, 0.8, 1));
    add(s.window, toolbar);
    for (int i = 0; i < 5; ++i) {
        auto b = make<IconView>();
        b->setFrame(Rect(15 + 72 * i, 7, 36, 36));
        b->setCornerRadius(8);
        b->setBackgroundColor(Color(0.9, 0.9, 0.9, 1));
        add(toolbar, b);
        if (i == 2) s.toggle = b;
    }
    s.window->makeKeyAndVisible();
    // Draws the first frame here, outside the timed loops, so the small-change benchmark doesn't
    // pay for the initial full paint.
    s.window->renderDirty();
    return s;
}

void BM_FullRedrawToImage(benchmark::State& state) {
    Screen s = buildScreen();
    for (auto _ : state) {
        auto img = s.window->renderImage();
        benchmark::DoNotOptimize(img);
    }
    state.counters["views"] = s.views;
}
BENCHMARK(BM_FullRedrawToImage)->Unit(benchmark::kMillisecond);

void BM_FullRedrawFrameBuffer(benchmark::State& state) {
    Screen s = buildScreen();
    for (auto _ : state) {
        // Nothing in the tree changes between passes, so the whole window is marked dirty by hand
        // to give renderDirty a full frame of work.
        s.window->addDirtyRect(s.window->bounds());
        benchmark::DoNotOptimize(s.window->renderDirty());
    }
}
BENCHMARK(BM_FullRedrawFrameBuffer)->Unit(benchmark::kMillisecond);

void BM_SmallChangeRedraw(benchmark::State& state) {
    Screen s = buildScreen();
    bool on = false;
    for (auto _ : state) {
        // The icon starts grey and the first pass turns it blue. Alternating makes each pass set a
        // colour different from the last one, so there is a change to repaint.
        on = !on;
        s.toggle->setBackgroundColor(on ? Color(0.2, 0.6, 1, 1) : Color(0.9, 0.9, 0.9, 1));
        benchmark::DoNotOptimize(s.window->renderDirty());
    }
}
BENCHMARK(BM_SmallChangeRedraw)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
