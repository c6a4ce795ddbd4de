// The frosted backdrop of a sheet over a screen at the notch profile (390×844 points at 3×):
// a full frame with a visual-effect view over picture tiles, against the same frame with a
// plain translucent view of the same tint (what the backdrop cost before it blurred). Once
// with a still screen beneath (the blur is reused), once with a tile moving every frame (the
// backdrop is blurred afresh each time).

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/View.h"
#include "platform/ui/VisualEffectView.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace platform::ui;
using platform::graphics::Color;
using platform::graphics::Image;
using platform::graphics::ImagePtr;
using platform::graphics::Rect;

class BackdropBenchPicture : public View {
public:
    ImagePtr image;
    void draw(platform::graphics::DrawingContext& ctx, const Rect&) override {
        if (image) ctx.drawImage(image, bounds());
    }
};

ImagePtr backdropBenchPicture(int size) {
    std::vector<std::uint8_t> px(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            auto* p = &px[(std::size_t(y) * size + x) * 4];
            p[0] = std::uint8_t(x * 255 / size);
            p[1] = std::uint8_t(y * 255 / size);
            p[2] = std::uint8_t(((x / 8 + y / 8) % 2) * 255);
            p[3] = 255;
        }
    return Image::create(size, size, std::move(px), 1.0);
}

WindowPtr backdropBenchScreen(bool blurred, ViewPtr* firstTile = nullptr) {
    DeviceProfile::setCurrent(DeviceProfile::notch());
    auto window = Window::create();
    window->setBackgroundColor(Color::white());
    auto picture = backdropBenchPicture(256);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 4; ++col) {
            auto tile = make<BackdropBenchPicture>();
            tile->image = picture;
            tile->setFrame(Rect(12 + col * 90, 60 + row * 90, 80, 80));
            window->addSubview(tile);
            if (firstTile && !*firstTile) *firstTile = tile;
        }
    if (blurred) {
        window->addSubview(VisualEffectView::create(BlurEffectStyle::Dark, window->bounds()));
    } else {
        auto tint = View::create(window->bounds());
        tint->setBackgroundColor(VisualEffectView::tintForStyle(BlurEffectStyle::Dark));
        window->addSubview(tint);
    }
    window->makeKeyAndVisible();
    return window;
}

void backdropBenchFrame(benchmark::State& state, bool blurred, bool moving) {
    ViewPtr tile;
    auto window = backdropBenchScreen(blurred, &tile);
    // The window's first frame pays one-time costs (surfaces, the pictures' first draw):
    // measured are the frames after it.
    benchmark::DoNotOptimize(window->renderImage());
    int frame = 0;
    for (auto _ : state) {
        if (moving) tile->setFrame(Rect(12 + (++frame % 2), 60, 80, 80));
        auto img = window->renderImage();
        benchmark::DoNotOptimize(img);
    }
}

void BM_BackdropOurs(benchmark::State& state) {
    backdropBenchFrame(state, true, false);
}
BENCHMARK(BM_BackdropOurs)->Name("backdrop-frame/ours")->Unit(benchmark::kMillisecond);

void BM_BackdropPlainTint(benchmark::State& state) {
    backdropBenchFrame(state, false, false);
}
BENCHMARK(BM_BackdropPlainTint)->Name("backdrop-frame/peer-plain-tint")->Unit(benchmark::kMillisecond);

void BM_BackdropMovingOurs(benchmark::State& state) {
    backdropBenchFrame(state, true, true);
}
BENCHMARK(BM_BackdropMovingOurs)->Name("backdrop-frame-moving/ours")->Unit(benchmark::kMillisecond);

void BM_BackdropMovingPlainTint(benchmark::State& state) {
    backdropBenchFrame(state, false, true);
}
BENCHMARK(BM_BackdropMovingPlainTint)
    ->Name("backdrop-frame-moving/peer-plain-tint")
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
