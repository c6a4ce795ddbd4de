// artwork_renderer cards SAMPLES_DIR OUT_DIR   the home pictures, as <name>@3x.png
// artwork_renderer svg IN.svg OUT.png SCALE    one SVG document rendered as a PNG
//
// Each card says on standard output whether an engine of the app drew it or a drawn stand-in
// does (an engine that has not landed, or one that needs a server).

#include "collage/COLCanvasController.h"
#include "collage/COLDataController.h"
#include "collage/CollageLayoutTemplates.h"
#include "effects/core/BackgroundBlur.h"
#include "effects/core/DoubleExpoMetalDrawer.h"
#include "effects/core/PhotoPopDrawer.h"
#include "effects/core/RenderingResources.h"
#include "photoeditor/PEAllEditManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/gl/filters/FilterContext.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/CommandQueue.h"
#include "platform/gpu/GaussianBlur.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/graphics/VectorImage.h"
#include "platform/ml/SubjectSegmenter.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Window.h"
#include "ui/ImageEffects.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace gfx = platform::graphics;
using gfx::ImagePtr;
using tintora::RenderingResources;

constexpr double kArtworkScale = 3;

ImagePtr loadPhoto(const fs::path& dir, const std::string& file) {
    auto decoded = gfx::ImageCodec::decodeFile((dir / file).string());
    if (!decoded) {
        std::fprintf(stderr, "artwork: cannot read %s: %s\n", file.c_str(), decoded.error.c_str());
        return nullptr;
    }
    return gfx::ImageUtils::drawUpright(decoded.image);
}

// The photo cropped to the aspect of w × h around (cx, cy) (fractions of the photo) and
// resampled to exactly w × h pixels.
ImagePtr fillCrop(const ImagePtr& photo, int w, int h, double cx = 0.5, double cy = 0.5) {
    if (!photo) return nullptr;
    const double pw = photo->pixelWidth(), ph = photo->pixelHeight();
    double cw = pw, ch = pw * h / w;
    if (ch > ph) {
        ch = ph;
        cw = ph * w / h;
    }
    double x = std::clamp(cx * pw - cw / 2, 0.0, pw - cw), y = std::clamp(cy * ph - ch / 2, 0.0, ph - ch);
    auto cropped =
        gfx::ImageUtils::crop(photo, gfx::Rect(std::floor(x), std::floor(y), std::floor(cw), std::floor(ch)));
    return gfx::ImageUtils::resize(cropped, w, h);
}

// The subject mask (subject dark) as an opaque grey image the size of the photo.
ImagePtr subjectMask(const ImagePtr& photo) {
    auto mask = platform::ml::SubjectSegmenter::shared().mask(photo, platform::ml::MaskPolarity::SubjectDark,
                                                              photo->pixelWidth(), photo->pixelHeight());
    if (!mask) return nullptr;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(mask->width()) * mask->height() * 4);
    for (std::size_t i = 0; i < mask->pixels().size(); ++i) {
        px[i * 4] = px[i * 4 + 1] = px[i * 4 + 2] = mask->pixels()[i];
        px[i * 4 + 3] = 255;
    }
    return gfx::Image::create(mask->width(), mask->height(), std::move(px));
}

// `colour` where the mask is dark, `grey` where it is light, blended through the mask's grey.
ImagePtr throughMask(const ImagePtr& colour, const ImagePtr& grey, const ImagePtr& mask) {
    auto out = colour->pixels();
    const auto& g = grey->pixels();
    const auto* m = mask->data();
    for (std::size_t i = 0; i < out.size(); i += 4) {
        const int t = m[i]; // 0 subject .. 255 background
        for (int c = 0; c < 4; ++c)
            out[i + c] = static_cast<std::uint8_t>((out[i + c] * (255 - t) + g[i + c] * t + 127) / 255);
    }
    return gfx::Image::create(colour->pixelWidth(), colour->pixelHeight(), std::move(out));
}

// PNG rather than JPEG: the home screen decodes these at launch, and PNG decodes faster.
bool writePng(const ImagePtr& image, const fs::path& out) {
    if (!image) return false;
    auto encoded = gfx::ImageCodec::encodePNG(image, {9, -1});
    std::string error;
    if (!encoded || !gfx::ImageCodec::writeFileAtomically(out.string(), encoded.bytes, error)) {
        std::fprintf(stderr, "artwork: cannot write %s\n", out.string().c_str());
        return false;
    }
    return true;
}

ImagePtr gpuRun(const std::function<void(RenderingResources&)>& encode,
                const std::shared_ptr<platform::gpu::Texture>& target) {
    auto& res = RenderingResources::shared();
    encode(res);
    return res.makeImage(target, true);
}

// `before` on the left and `after` on the right of a slanted edge, both w × h pixels.
ImagePtr splitSlanted(const ImagePtr& before, const ImagePtr& after, int w, int h) {
    auto ctx = gfx::DrawingContext::createImageContext(gfx::Size{double(w), double(h)}, true, 1);
    ctx->drawImage(after, gfx::Rect(0, 0, w, h));
    gfx::BezierPath left;
    left.moveTo({0, 0});
    left.lineTo({w * 0.62, 0});
    left.lineTo({w * 0.38, double(h)});
    left.lineTo({0, double(h)});
    left.close();
    ctx->clipToPath(left);
    ctx->drawImage(before, gfx::Rect(0, 0, w, h));
    return ctx->makeImage();
}

// The photo editor's own filter chain over the photo: one of the packaged looks (a green
// vintage one, so the change reads at a glance), a little livelier. nullptr where no GL context can be made.
ImagePtr photoEditorLook(const ImagePtr& photo) {
    if (!photo || !platform::gl::FilterContext::shared().isAvailable()) return nullptr;
    const auto lookPath =
        platform::foundation::Bundle::main().pathForResource("lookup04", "png", "content/filters/2");
    auto look = gfx::ImageCodec::decodeFile(lookPath);
    if (!look) {
        std::fprintf(stderr, "artwork: no packaged look at %s\n", lookPath.c_str());
        return nullptr;
    }
    tintora::PEAllEditManager chain;
    chain.setEditingImage(photo);
    tintora::PhotoEditParams params;
    params.look = look.image;
    params.setTuneValue(tintora::TuneKindSaturation, 1.15f);
    params.setTuneValue(tintora::TuneKindContrast, 1.08f);
    chain.setParams(params);
    auto edited = chain.getEditedImage();
    platform::foundation::dispatch::settle();
    return edited;
}

// The collage editor's grid canvas with `photos`, laid out by the layout `layoutNumber` for
// that many photos (for three, 2 is one tall cell beside two stacked ones), with a border, gaps and rounded
// cells, drawn at w × h pixels the way the editor's save draws it (the canvas at the output's pixel density).
ImagePtr collageOf(const std::vector<ImagePtr>& photos, std::int32_t layoutNumber, int w, int h) {
    namespace ui = platform::ui;
    const fs::path sandbox =
        fs::temp_directory_path() / ("tintora-artwork-" + std::to_string(static_cast<long>(::getpid())));
    platform::foundation::Sandbox::setRoot(sandbox);
    ui::DeviceProfile::setCurrent(ui::DeviceProfile::phone());
    ImagePtr drawn;
    {
        auto window = ui::Window::create(ui::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
        auto doc = tintora::COLDataController::shared();
        for (std::size_t i = 0; i < photos.size(); ++i)
            doc->addImagePropertyWithURL("artwork-" + std::to_string(i), photos[i]);
        const auto count = static_cast<std::int64_t>(photos.size());
        doc->setSelectedLayoutType(count);
        doc->setSelTemplateType(tintora::CollageTemplateTypeGrid);
        auto store = doc->getCollageLayoutTemplates();
        store->setSelectedLayoutInfo(store->getLayoutInfoForLayoutType(count, layoutNumber));
        auto container = ui::View::create(ui::Rect(0, 0, w / kArtworkScale, h / kArtworkScale));
        container->setBackgroundColor(gfx::Color::white());
        window->addSubview(container);
        auto canvas = tintora::COLCanvasController::create(doc);
        canvas->setCanvasView(container);
        platform::foundation::RunLoop::main().advance(0.5);
        doc->changeLayoutBorderForSliderValue(35, false);
        doc->changeLayoutPaddingForSliderValue(35, false);
        doc->changeLayoutCornerRadiousForSliderValue(40);
        platform::foundation::RunLoop::main().advance(0.5);
        drawn = doc->getImageSnapShootOfView(container, true, kArtworkScale);
        container->removeFromSuperview();
        canvas->releaseCanvases();
    }
    tintora::COLDataController::resetForTesting();
    std::error_code ec;
    fs::remove_all(sandbox, ec);
    if (!drawn) return nullptr;
    return drawn->pixelWidth() == w && drawn->pixelHeight() == h ? drawn->withScale(1.0)
                                                                 : gfx::ImageUtils::resize(drawn, w, h);
}

struct CardJob {
    std::string name;
    int pointWidth, pointHeight;
    const char* source; // what draws it, reported to the script
    std::function<ImagePtr(int w, int h)> render;
};

int renderCards(const fs::path& samples, const fs::path& outDir) {
    platform::foundation::RunLoop::main().useVirtualClock();
    fs::create_directories(outDir);
    auto astronaut = loadPhoto(samples, "astronaut.png");
    auto chelsea = loadPhoto(samples, "chelsea.png");
    auto coffee = loadPhoto(samples, "coffee.png");
    auto rocket = loadPhoto(samples, "rocket.jpg");
    if (!astronaut || !chelsea || !coffee || !rocket) return 1;
    const bool gpu = RenderingResources::shared().device != nullptr;

    auto selective = [&](const ImagePtr& photo, double cx, double cy) {
        return [photo, cx, cy](int w, int h) -> ImagePtr {
            auto crop = fillCrop(photo, w, h, cx, cy);
            auto mask = subjectMask(crop);
            if (!mask) return nullptr;
            return throughMask(crop, tintora::ImageEffects::noirImage(crop), mask);
        };
    };
    // A tile whose left part is the grey photo and right part the photo in colour: the
    // stand-in for engines that need a server.
    auto halfGrey = [](const ImagePtr& photo, double cx, double cy) {
        return [photo, cx, cy](int w, int h) -> ImagePtr {
            auto crop = fillCrop(photo, w, h, cx, cy);
            return splitSlanted(tintora::ImageEffects::noirImage(crop), crop, w, h);
        };
    };
    const bool editorGl = platform::gl::FilterContext::shared().isAvailable();

    std::vector<CardJob> jobs = {
        {"home_selective_color", 260, 390, "subject segmenter + noir filter",
         selective(astronaut, 0.45, 0.45)},
        {"home_photo_editor", 260, 190,
         editorGl ? "photo editor filter chain (before/after split)" : "stand-in (no OpenGL ES context)",
         [&](int w, int h) -> ImagePtr {
             auto crop = fillCrop(coffee, w, h, 0.5, 0.5);
             auto edited = photoEditorLook(crop);
             if (!edited) return halfGrey(coffee, 0.5, 0.5)(w, h);
             return splitSlanted(crop, edited, w, h);
         }},
        {"home_collage", 260, 190, "collage editor grid canvas",
         [&](int w, int h) {
             return collageOf({astronaut, chelsea, coffee}, 2, w, h);
         }},
        {"double_exposure", 195, 279, gpu ? "double exposure engine" : "stand-in (no GPU)",
         [&](int w, int h) -> ImagePtr {
             auto a = fillCrop(astronaut, w, h, 0.45, 0.4), b = fillCrop(rocket, w, h, 0.5, 0.5);
             if (!gpu) return halfGrey(astronaut, 0.45, 0.4)(w, h);
             auto& res = RenderingResources::shared();
             auto target = res.makeTargetTexture(w, h);
             return gpuRun(
                 [&](RenderingResources& r) {
                     tintora::DoubleExpoMetalDrawer().draw(r.makeTexture(a), r.makeTexture(b), target);
                 },
                 target);
         }},
        {"split_color", 195, 279, "subject segmenter + noir filter", selective(coffee, 0.5, 0.5)},
        {"photo_pop", 195, 279, gpu ? "photo pop engine" : "stand-in (no GPU)",
         [&](int w, int h) -> ImagePtr {
             auto a = fillCrop(astronaut, w, h, 0.45, 0.5);
             if (!gpu) return a;
             auto& res = RenderingResources::shared();
             auto target = res.makeTargetTexture(w, h);
             // The red-orange preset: the suit pops, everything else fades.
             tintora::PhotoPopDrawer::Values values{1.0f, 360, 1.0f, 0.94f, 0.10f, 0.2f, 0.07f};
             return gpuRun(
                 [&](RenderingResources& r) {
                     tintora::PhotoPopDrawer().draw(r.makeTexture(a), values, target);
                 },
                 target);
         }},
        {"background_blur", 195, 279,
         gpu ? "background blur engine + subject segmenter" : "stand-in (no GPU)",
         [&](int w, int h) -> ImagePtr {
             auto a = fillCrop(astronaut, w, h, 0.45, 0.5);
             auto mask = subjectMask(a);
             if (!gpu || !mask) return a;
             auto& res = RenderingResources::shared();
             auto target = res.makeTargetTexture(w, h);
             return gpuRun(
                 [&](RenderingResources& r) {
                     auto source = r.makeTexture(a);
                     auto blurred = r.makeTargetTexture(w, h);
                     auto cb = r.commandQueue->commandBuffer();
                     platform::gpu::GaussianBlur(r.device, 3.0f * kArtworkScale).encode(cb, source, blurred);
                     cb->commit();
                     tintora::BackgroundBlur().draw(source, blurred, r.makeTexture(mask), target);
                 },
                 target);
         }},
        {"colorize", 195, 279, "stand-in (colourisation runs on a server)", halfGrey(chelsea, 0.5, 0.5)},
    };
    int failures = 0;
    for (const auto& job : jobs) {
        const int w = static_cast<int>(job.pointWidth * kArtworkScale),
                  h = static_cast<int>(job.pointHeight * kArtworkScale);
        auto image = job.render(w, h);
        const fs::path out = outDir / (job.name + "@3x.png");
        if (!image || !writePng(image, out)) {
            std::fprintf(stderr, "artwork: %s failed\n", job.name.c_str());
            ++failures;
            continue;
        }
        std::printf("%-22s %dx%d  %s\n", (job.name + "@3x.png").c_str(), w, h, job.source);
    }
    return failures ? 1 : 0;
}

int renderSvg(const std::string& in, const std::string& out, double scale) {
    auto rendered = gfx::VectorImage::renderFile(in, scale);
    if (!rendered) {
        std::fprintf(stderr, "artwork: %s: %s\n", in.c_str(), rendered.error.c_str());
        return 1;
    }
    auto png = gfx::ImageCodec::encodePNG(rendered.image);
    std::string error;
    if (!png || !gfx::ImageCodec::writeFileAtomically(out, png.bytes, error)) return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "cards") return renderCards(args[1], args[2]);
    if (args.size() == 4 && args[0] == "svg") return renderSvg(args[1], args[2], std::atof(args[3].c_str()));
    std::fprintf(stderr, "usage: artwork_renderer cards SAMPLES_DIR OUT_DIR\n"
                         "       artwork_renderer svg IN.svg OUT.png SCALE\n");
    return 2;
}
