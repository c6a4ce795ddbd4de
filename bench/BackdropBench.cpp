// The frosted backdrop of a sheet over a screen at the notch profile (390×844 points at 3×):
// a full frame with a visual-effect view over picture tiles, against the same frame with a
// plain translucent view of the same tint (what the backdrop cost before it blurred).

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

WindowPtr backdropBenchScreen(bool blurred) {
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

void backdropBenchFrame(benchmark::State& state, bool blurred) {
    auto window = backdropBenchScreen(blurred);
    for (auto _ : state) {
        auto img = window->renderImage();
        benchmark::DoNotOptimize(img);
    }
}

void BM_BackdropOurs(benchmark::State& state) {
    backdropBenchFrame(state, true);
}
BENCHMARK(BM_BackdropOurs)->Name("backdrop-frame/ours")->Unit(benchmark::kMillisecond);

void BM_BackdropPlainTint(benchmark::State& state) {
    backdropBenchFrame(state, false);
}
BENCHMARK(BM_BackdropPlainTint)->Name("backdrop-frame/peer-plain-tint")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
