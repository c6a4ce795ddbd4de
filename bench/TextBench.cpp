// Text layout and drawing: five styled lines (about 25 words, line break on; the text tool's
// first font and a script font) laid out by the style manager and drawn into an RGBA image
// 2048 px wide, against the same lines drawn with bare Pango/Cairo calls into the same kind of
// surface, and against ImageMagick's `convert` drawing them with the same font files and sizes
// to `null:` (its start-up, `convert xc: null:`, subtracted). Medians of 9, one thread.
// Names are "<case>/ours" and "<case>/peer-<name>" so scripts/bench can pair them.

#include "platform/foundation/RandomSource.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLine.h"
#include "text/DataModel.h"
#include "text/StyleGeneratorManager.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::graphics::Font;

const char* const kTexts[] = {
    "Happy birthday to the best friend anyone could wish for",
    "Summer nights and city lights",
    "Coffee first then we change the world",
    "Weekend mode on",
    "Every picture tells a story worth keeping forever",
};
constexpr double kWidthPx = 2048;

const fs::path& fontsFolder() {
    static const fs::path folder = fs::path(TINTORA_RESOURCES_DIR) / "Fonts";
    return folder;
}

// The style of each text: entry 0 of the font list and a script font, alternately.
std::vector<tintora::StylePropertyPtr> styles() {
    static std::vector<tintora::StylePropertyPtr> chosen = [] {
        Font::registerFontsInFolder(fontsFolder().string());
        tintora::DataModel model;
        auto script = std::make_shared<tintora::StyleProperty>(*model.arrMuStyleProperties.at(0));
        script->arrMuFontNames = std::vector<std::string>{"DancingScript-Bold"};
        return std::vector<tintora::StylePropertyPtr>{model.arrMuStyleProperties.at(0), script};
    }();
    return chosen;
}

struct DrawnLine {
    std::string text, font, file;
    double size = 0; // points at the image's scale
    double x = 0, baseline = 0;
};

// Lays the five texts out and places their lines one under another, scaled so the widest
// layout spans the image.
std::vector<DrawnLine> layOut() {
    tintora::StyleGeneratorManager manager;
    std::vector<DrawnLine> out;
    double y = 0;
    for (std::size_t i = 0; i < std::size(kTexts); ++i) {
        auto detail = manager.generateStyleForText(kTexts[i], true, 1, styles()[i % 2].get());
        const double scale = kWidthPx / std::max(1.0, detail->getFrame().width());
        for (auto& line : detail->arrMuLabelDetailInfo) {
            const auto f = line->getFrame();
            DrawnLine d;
            d.text = line->strText.toString();
            d.font = line->strFontName.toString();
            d.size = line->flFontSize.toDouble() * scale;
            const Font font = Font::named(d.font, d.size);
            d.file = font.filePath();
            d.x = f.origin.x * scale;
            d.baseline = y + f.origin.y * scale + font.ascender();
            out.push_back(d);
        }
        y += detail->getFrame().height() * scale;
    }
    return out;
}

double imageHeight(const std::vector<DrawnLine>& lines) {
    double h = 0;
    for (const auto& l : lines)
        h = std::max(h, l.baseline + l.size);
    return h;
}

// Both cases draw into one 2048-px RGBA image context made before timing, cleared at the start
// of every iteration, so they time the text work only; ours also lays the texts out.
void BM_Text_Ours(benchmark::State& state) {
    const auto probe = layOut();
    const platform::graphics::Size size{kWidthPx, imageHeight(probe)};
    auto ctx = platform::graphics::DrawingContext::createImageContext(size, false, 1.0);
    for (auto _ : state) {
        ctx->clearRect({{0, 0}, size});
        const auto lines = layOut();
        for (const auto& l : lines)
            platform::graphics::TextLine(l.text, Font::named(l.font, l.size))
                .draw(*ctx, {l.x, l.baseline}, platform::graphics::Color::black());
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = 1;
}

void BM_Text_PeerPango(benchmark::State& state) {
    const auto lines = layOut();
    const platform::graphics::Size size{kWidthPx, imageHeight(lines)};
    auto ctx = platform::graphics::DrawingContext::createImageContext(size, false, 1.0);
    for (auto _ : state) {
        ctx->clearRect({{0, 0}, size});
        ctx->drawCustom([&](cairo_t* cr, double) {
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
            for (const auto& l : lines) {
                PangoLayout* layout = pango_cairo_create_layout(cr);
                pango_layout_set_font_description(layout, Font::named(l.font, l.size).description());
                pango_layout_set_text(layout, l.text.c_str(), -1);
                cairo_move_to(cr, l.x, l.baseline - pango_layout_get_baseline(layout) / double(PANGO_SCALE));
                pango_cairo_show_layout(cr, layout);
                g_object_unref(layout);
            }
        });
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = 1;
}

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

double secondsOf(const std::string& command) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// `convert` draws the same lines with the same font files and sizes; each iteration's time is
// the run less a bare start-up run.
void BM_Text_PeerConvert(benchmark::State& state) {
    if (std::system("command -v convert >/dev/null 2>&1") != 0) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    const auto lines = layOut();
    std::string draw = "convert -size " + std::to_string(static_cast<int>(kWidthPx)) + "x" +
                       std::to_string(static_cast<int>(imageHeight(lines))) + " xc:none -fill black";
    for (const auto& l : lines)
        draw += " -font " + quoted(l.file) + " -pointsize " + std::to_string(l.size) + " -annotate +" +
                std::to_string(l.x) + "+" + std::to_string(l.baseline) + " " + quoted(l.text);
    draw += " null: >/dev/null 2>&1";
    const std::string startup = "convert xc: null: >/dev/null 2>&1";
    for (auto _ : state) {
        const double full = secondsOf(draw), bare = secondsOf(startup);
        if (full < 0 || bare < 0) {
            state.SkipWithError("convert failed");
            return;
        }
        state.SetIterationTime(std::max(0.0, full - bare));
    }
    state.counters["threads"] = 1;
}

BENCHMARK(BM_Text_Ours)
    ->Name("Text/FiveStyledLines2048/ours")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Text_PeerPango)
    ->Name("Text/FiveStyledLines2048/peer-pango")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Text_PeerConvert)
    ->Name("Text/FiveStyledLines2048/peer-convert")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    if (FILE* version = popen("convert -version 2>/dev/null | head -1", "r")) {
        char line[256] = {0};
        if (std::fgets(line, sizeof line, version)) std::cout << "peer: " << line;
        pclose(version);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
