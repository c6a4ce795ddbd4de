// Gestures replayed cold through the headless host: each case runs in a fresh process of this
// program (no warm-up; the app launched, the case's screen reached, then the gesture), and
// every frame of the gesture is timed on the main thread while the run loop steps the virtual
// clock one 60 Hz frame at a time (the frame's timers and display links, the work posted to
// the main queue meanwhile, the layout and the touch of that frame, and the repaint of what
// changed, as a window presents it); background work started by then finishes between two
// frames, untimed.
//
//   interaction/<case>/ours         the 95th percentile of the gesture's frames (ms); counters
//                                   "median_ms", "p95_ms", "worst_ms", "frames";
//   interaction/<case>/peer-<name>  the same statistics of the same pixel work done the plain
//                                   way, in this process, at the size the screen shows:
//                                   peer-opencv (the blur, reduced from the strength ours
//                                   reduces at, and its compose per frame) or
//                                   peer-copy (a copy of the screen's pixels, for a pure move).
// Cases:
//   blur_strength_sweep         background blur on the sample coffee photo, the strength slider
//                               dragged across and back;
//   blur_open                   the same editor opened after the launch's warm-up: the tap on
//                               the crop step's skip and the frames until the blur's first
//                               picture (counters "open_ms", their sum, and "open_worst_ms"),
//                               then the strength dragged once ("first_preview_worst_ms", the
//                               worst frame of that drag, whose first preview is at a size not
//                               drawn before); its time is the open's, beside
//                               peer-goal-150ms. Run it with MESA_SHADER_CACHE_DIR naming an
//                               empty folder for a first-ever launch;
//   crop_step_slide_in          the selective-colour tool's picker: from the tap on the
//                               astronaut through the crop step's slide-in and the work made
//                               ahead meanwhile (6 s of frames);
//   sticker_chooser_swipe_1000  the sticker chooser with 1,000 catalogue packs, opened and
//                               swiped page by page;
//   brush_stroke_2048|12mp      selective colour on the astronaut as a 2048 x 1536 or a 12 MP
//                               JPEG: two grey strokes and a recolour stroke;
//   dexp_opacity, dexp_overlay_drag
//                               double exposure on the astronaut: the opacity slider, the
//                               overlay moved;
//   split_rays                  split colour: the rays chosen in turn, the spread dragged;
//   pop_swatches                pop on the rocket: the swatches tapped in turn;
//   photo_tune_slider, photo_curve_drag, text_drag, sticker_drag
//                               the photo editor on the coffee: brightness across and back, the
//                               green curve's middle point, a text item and a sticker moved;
//   crop_straighten_dial        the crop step's dial turned right and left;
//   collage_border_drag_9       nine 12 MP photos in a collage: the border slider;
//   side_menu_open_close        the home screen's side menu opened and closed twice;
//   more_apps_scroll            the more-apps list opened and scrolled down and back;
//   gallery_strip_scroll_5000   the home screen's strip of 5,000 saved projects swiped a page at a
//                               time and back, beside peer-20projects: the same on 20.
// Goals: p95 <= max(2 x peer, one 60 Hz frame) and the worst frame <= 100 ms (the gallery's:
// p95 within 10 % or 1 ms of the 20 projects'); a case that
// cannot run fails (its error is printed in the summary).
//
// --case=NAME --out=FILE runs one case in this process and writes its frame times to FILE
// (one a line); the benchmarks start the program that way once per case. With --trace as well,
// the app's trace spans are logged, each timed frame among them as "interaction.frame".

#include "SavedProjects.h"
#include "app/AppDelegateFactory.h"
#include "content/ArtworkDataController.h"
#include "content/VRNArtWorkViewController.h"
#include "effects/core/BackgroundBlurCanvasContainerView.h"
#include "effects/core/BackgroundBlurMetalCanvasView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Trace.h"
#include "platform/gpu/GaussianBlur.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HostSettings.h"
#include "platform/host/UiDriver.h"
#include "platform/host/ViewInspector.h"
#include "platform/photos/PhotoDecodeCache.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "routing/AppStoryboard.h"

#include <benchmark/benchmark.h>

#if __has_include(<opencv2/core.hpp>)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#define INTERACTION_BENCH_OPENCV 1
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using platform::host::UiDriver;
using platform::host::ViewInspector;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Stats {
    double median = 0, p95 = 0, worst = 0;
    std::size_t frames = 0;
};

Stats statsOf(std::vector<double> frames) {
    Stats s;
    s.frames = frames.size();
    if (frames.empty()) return s;
    std::sort(frames.begin(), frames.end());
    auto at = [&](double q) {
        return frames[std::min(frames.size() - 1, std::size_t(q * double(frames.size() - 1) + 0.5))];
    };
    s.median = at(0.5);
    s.p95 = at(0.95);
    s.worst = frames.back();
    return s;
}

void report(benchmark::State& state, const Stats& s) {
    state.SetIterationTime(s.p95 / 1000);
    state.counters["median_ms"] = s.median;
    state.counters["p95_ms"] = s.p95;
    state.counters["worst_ms"] = s.worst;
    state.counters["frames"] = double(s.frames);
}

// ---- one case, in this process

// The photo library a case starts with: the sample photos; those and the astronaut as a
// 2048 x 1536 and a 12 MP JPEG; or nine 12 MP JPEGs (the samples enlarged, some mirrored).
enum class Library { Samples, Large, NineLarge, Gallery20, Gallery5000 };

void writePhoto(const fs::path& source, const fs::path& path, int w, int h, bool mirrored = false) {
    namespace gfx = platform::graphics;
    auto decoded = gfx::ImageCodec::decodeFile(source.string());
    if (!decoded) return;
    auto ctx = gfx::DrawingContext::createImageContext(gfx::Size{double(w), double(h)}, true, 1.0);
    if (mirrored) {
        ctx->translate(w, 0);
        ctx->scaleBy(-1, 1);
    }
    ctx->drawImage(decoded.image, gfx::Rect(0, 0, w, h));
    auto jpeg = gfx::ImageCodec::encodeJPEG(ctx->makeImage(), 0.9);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.bytes.data()),
               static_cast<std::streamsize>(jpeg.bytes.size()));
}

struct Session {
    fs::path root;
    std::unique_ptr<platform::host::HeadlessHost> host;
    std::unique_ptr<UiDriver> driver;
    std::vector<double> frames;
    // Figures a case reports besides its frames.
    std::vector<std::pair<std::string, double>> counters;
    std::string error;

    explicit Session(Library kind) {
        root = fs::temp_directory_path() / ("tintora-interaction-" + std::to_string(::getpid()));
        fs::remove_all(root);
        const fs::path library = root / "library";
        fs::create_directories(library);
        const fs::path samples = platform::foundation::Bundle::main().resourcePath() / "SamplePhotos";
        std::error_code ec;
        if (kind != Library::NineLarge)
            for (const char* name : {"coffee.png", "astronaut.png", "chelsea.png", "rocket.jpg"})
                fs::copy_file(samples / name, library / name, ec);
        if (kind == Library::Large) {
            writePhoto(samples / "astronaut.png", library / "large-2048.jpg", 2048, 1536);
            writePhoto(samples / "astronaut.png", library / "large-12mp.jpg", 4000, 3000);
        }
        if (kind == Library::NineLarge) {
            const char* sources[] = {"astronaut.png", "coffee.png", "chelsea.png", "rocket.jpg"};
            for (int i = 0; i < 9; ++i)
                writePhoto(samples / sources[i % 4], library / ("photo" + std::to_string(i) + ".jpg"), 4000,
                           3000, i >= 4);
        }
        if (fs::is_empty(library, ec)) {
            error = "no sample photos in " + samples.string();
            return;
        }
        fs::create_directories(root / "sandbox");
        if ((kind == Library::Gallery20 || kind == Library::Gallery5000) &&
            !bench_fixture::makeSavedProjects(root / "sandbox", root / "thumbnails",
                                              kind == Library::Gallery20 ? 20 : 5000)) {
            error = "the saved projects could not be made";
            return;
        }
        platform::foundation::Sandbox::setRoot(root / "sandbox");
        auto& settings = platform::host::HostSettings::shared();
        settings.setDeviceName("phone");
        settings.setHeadless(true);
        settings.setPhotoLibraryPath(library);
        platform::photos::PhotoLibrary::shared().setRootPath(library);
        host = std::make_unique<platform::host::HeadlessHost>(*ui::DeviceProfile::named("phone"));
        host->launch(tintora::makeAppDelegate());
        host->settle();
        driver = std::make_unique<UiDriver>(*host);
        run("wait 15");
    }
    ~Session() {
        if (host) host->shutdown();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    bool run(const std::string& script) {
        if (!error.empty()) return false;
        painted = false;
        if (auto r = driver->runScript(script + "\n"); !r.ok()) error = r.message;
        return error.empty();
    }

    ui::Window* window() { return host->window(); }

    // One timed frame: the clock moves one frame, then `touch` (the frame's input) is handled.
    // The background work started so far finishes first, untimed: a frame's time is the
    // main thread's, whatever the other cores are doing.
    // The frame ends drawn as a window shows it: what changed repainted into the frame
    // buffer. What the untimed steps before it changed is painted first, untimed.
    void frame(const std::function<void()>& touch = {}) {
        platform::foundation::dispatch::waitForBackgroundWork();
        if (!painted && window()) window()->renderDirty();
        painted = true;
        namespace trace = platform::foundation::trace;
        const auto t0 = Clock::now();
        {
            trace::Span span("interaction.tick");
            host->tick(UiDriver::kFrame);
        }
        if (touch) {
            trace::Span span("interaction.touch");
            touch();
        }
        if (window()) {
            trace::Span span("interaction.paint");
            window()->renderDirty();
        }
        frames.push_back(msSince(t0));
        // With --trace the frames show among the spans they contain.
        platform::foundation::trace::record("interaction.frame", frames.back());
    }
    bool painted = false;

    // A drag as UiDriver makes it, each of its frames timed.
    void drag(ui::Point from, ui::Point to, double seconds) {
        if (!error.empty() || !window()) return;
        const int steps = std::max(1, int(std::lround(seconds / UiDriver::kFrame)));
        frame([&] { window()->injectTouch(1, ui::TouchPhase::Began, from); });
        for (int i = 1; i <= steps; ++i) {
            const double f = double(i) / steps;
            frame([&] {
                if (window())
                    window()->injectTouch(1, ui::TouchPhase::Moved,
                                          {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
            });
        }
        frame([&] {
            if (window()) window()->injectTouch(1, ui::TouchPhase::Ended, to);
        });
    }

    // A tap on a label shown (found untimed), its frames timed, then `seconds` of frames.
    void tapLabel(const std::string& label, double seconds = 0.5) {
        if (!error.empty()) return;
        auto at = driver->waitForLabel(label);
        if (!at) {
            error = "no \"" + label + "\" on screen";
            return;
        }
        tap(*at, seconds);
    }
    void tap(ui::Point at, double seconds = 0.5) {
        if (!error.empty() || !window()) return;
        frame([&] { window()->injectTouch(1, ui::TouchPhase::Began, at); });
        frame([&] {
            if (window()) window()->injectTouch(1, ui::TouchPhase::Ended, at);
        });
        frames_(seconds);
    }
    // An interstitial that may show (the new-project ad) closed, untimed.
    void closeIfShown(const std::string& label) {
        if (error.empty() && window() && ViewInspector::findVisible(*window(), label))
            run("tap-label " + label);
    }

    // The centre of the thumb of the visible slider named `name`, in window coordinates
    // (found untimed); null, with the case's error set, when there is none.
    std::shared_ptr<ui::Slider> slider(const std::string& name) {
        auto view = error.empty() && window() ? ViewInspector::findVisible(*window(), name) : nullptr;
        auto found = std::dynamic_pointer_cast<ui::Slider>(view);
        if (!found && error.empty()) error = "no slider \"" + name + "\" on screen";
        return found;
    }
    static ui::Point thumbCentre(const ui::Slider& slider) {
        const auto b = slider.bounds();
        const auto thumb = slider.thumbRectForBounds(b, slider.trackRectForBounds(b), slider.value());
        const auto r = slider.convertRectTo(thumb, nullptr);
        return {r.midX(), r.midY()};
    }
    // A drag of the slider's thumb to `toX` (window coordinates), as a finger on the thumb
    // makes it: a drag that started beside the thumb would move nothing and time nothing.
    void dragSlider(const std::string& name, double toX, double seconds) {
        auto s = slider(name);
        if (!s) return;
        const double before = s->value();
        const auto from = thumbCentre(*s);
        drag(from, {toX, from.y}, seconds);
        if (error.empty() && s->value() == before)
            error = "the drag of \"" + name + "\" did not move its value";
    }

    void frames_(double seconds) {
        for (int i = 0; i < int(std::lround(seconds / UiDriver::kFrame)) && error.empty(); ++i)
            frame();
    }
};

void caseBlurStrengthSweep(Session& s) {
    // The quick tools list scrolled to its fourth tool, as the walks do.
    if (!s.run("drag 330 490 30 490 0.5\nwait 2\ntap-label Background Blur\ntap-label coffee.png\n"
               "tap-label skipAction\nwait 10"))
        return;
    s.drag({120, 611}, {300, 611}, 1.0);
    s.frames_(0.5);
    s.drag({300, 611}, {60, 611}, 1.0);
    s.frames_(0.5);
}

void caseBlurOpen(Session& s) {
    if (!s.run("drag 330 490 30 490 0.5\nwait 2\ntap-label Background Blur\ntap-label coffee.png\nwait 2"))
        return;
    auto at = s.driver->waitForLabel("skipAction");
    if (!at) {
        s.error = "no skip on the crop step";
        return;
    }
    auto rendered = [&] {
        auto view = ViewInspector::findVisible(*s.window(), "backgroundBlurCanvas");
        auto container = std::dynamic_pointer_cast<tintora::BackgroundBlurCanvasContainerView>(view);
        return container && container->drawingCanvas && container->drawingCanvas->renderCount > 0;
    };
    const std::size_t first = s.frames.size();
    s.frame([&] { s.window()->injectTouch(1, ui::TouchPhase::Began, *at); });
    s.frame([&] { s.window()->injectTouch(1, ui::TouchPhase::Ended, *at); });
    for (int i = 0; i < 180 && !rendered() && s.error.empty(); ++i)
        s.frame();
    if (!rendered()) {
        s.error = "the blur showed no picture within 3 s of the tap";
        return;
    }
    double sum = 0, worst = 0;
    for (std::size_t i = first; i < s.frames.size(); ++i) {
        sum += s.frames[i];
        worst = std::max(worst, s.frames[i]);
    }
    s.counters.emplace_back("open_ms", sum);
    s.counters.emplace_back("open_worst_ms", worst);
    s.frames_(1.0);
    const std::size_t dragStart = s.frames.size();
    s.drag({120, 611}, {300, 611}, 1.0);
    if (!s.error.empty() || s.frames.size() <= dragStart) return;
    s.counters.emplace_back("first_preview_worst_ms",
                            *std::max_element(s.frames.begin() + std::ptrdiff_t(dragStart), s.frames.end()));
    // Timed by the open: its goal is the open's, the previews' is in the counters.
    s.counters.emplace_back("total_s", sum / 1000);
    s.frames.clear();
}

void caseCropStepSlideIn(Session& s) {
    if (!s.run("tap-label tintoraGrid")) return;
    auto at = s.driver->waitForLabel("astronaut.png");
    if (!at) {
        s.error = "no astronaut.png in the picker";
        return;
    }
    s.run("wait 1");
    s.frame([&] { s.window()->injectTouch(1, ui::TouchPhase::Began, *at); });
    s.frame([&] { s.window()->injectTouch(1, ui::TouchPhase::Ended, *at); });
    s.frames_(6.0);
    if (!ViewInspector::findVisible(*s.window(), "skipAction")) {
        s.error = "the crop step did not show (shown:";
        for (const auto& t : ViewInspector::visibleTexts(*s.window())) {
            if (s.error.size() > 300) break;
            s.error += " \"" + t + "\"";
        }
        s.error += ")";
    }
}

void caseStickerChooserSwipe(Session& s) {
    std::string items;
    for (int i = 0; i < 1000; ++i)
        items +=
            std::string(i ? ", " : "") + R"({"category": "Pack)" + std::to_string(i) + R"(", "items": 8})";
    tintora::ArtworkDataController::sharedInstance().applyNodeValue(
        *platform::foundation::Json::parse(R"({"items": [)" + items + "]}"));
    auto top = tintora::AppStoryboard::visibleViewController();
    if (!top) {
        s.error = "no screen to present the chooser on";
        return;
    }
    // Opened as the photo editor opens it, every frame of its opening timed.
    s.frame([&] {
        auto chooser = tintora::VRNArtWorkViewController::sharedInstance();
        chooser->modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;
        chooser->presentOn(*top);
    });
    s.frames_(1.0);
    for (int page = 0; page < 12 && s.error.empty(); ++page) {
        s.drag({330, 400}, {30, 400}, 0.25);
        s.frames_(0.5);
    }
}

// Selective colour on a large photo: a grey stroke across the photo and back, then a
// recolour stroke, each frame of the strokes timed.
void brushStroke(Session& s, const std::string& photo) {
    if (!s.run("tap-label tintoraGrid\ntap-label " + photo +
               "\ntap-label skipAction\nwait 10\ntap-label grayButton\nwait 1"))
        return;
    s.drag({40, 300}, {330, 320}, 1.5);
    s.frames_(0.3);
    s.drag({330, 380}, {40, 360}, 1.5);
    s.frames_(0.3);
    if (!s.run("tap-label reColorButton\nwait 1\ntap-label TNColorCell3\nwait 1")) return;
    s.drag({60, 250}, {300, 420}, 1.5);
    s.frames_(0.3);
}
void caseBrush2048(Session& s) {
    brushStroke(s, "large-2048.jpg");
}
void caseBrush12mp(Session& s) {
    brushStroke(s, "large-12mp.jpg");
}

// Double exposure on the astronaut with the packaged overlay.
bool openDoubleExposure(Session& s) {
    return s.run("tap-label Double Exposure\ntap-label astronaut.png\nwait 2\ntap-label skipAction\nwait 10");
}
void caseDexpOpacity(Session& s) {
    if (!openDoubleExposure(s)) return;
    s.drag({238, 563}, {60, 563}, 1.0);
    s.frames_(0.3);
    s.drag({60, 563}, {320, 563}, 1.0);
    s.frames_(0.3);
}
void caseDexpOverlayDrag(Session& s) {
    if (!openDoubleExposure(s)) return;
    s.drag({187, 300}, {247, 360}, 1.0);
    s.frames_(0.3);
    s.drag({247, 360}, {127, 240}, 1.0);
    s.frames_(0.3);
}

// Split colour on the astronaut: the rays chosen one after another, then the spread dragged
// with five rays.
void caseSplitRays(Session& s) {
    if (!s.run("tap-label Split Colors\ntap-label astronaut.png\nwait 10\ntap-label tabRays\nwait 1")) return;
    for (const char* ray : {"ray1", "ray3", "ray5", "ray2", "ray4"})
        s.tapLabel(ray);
    if (!s.run("tap-label ray5\nwait 1\ntap-label tabSpread\nwait 1")) return;
    s.drag({113, 567}, {330, 567}, 1.0);
    s.frames_(0.3);
    s.drag({330, 567}, {60, 567}, 1.0);
    s.frames_(0.3);
}

// Pop on the rocket: the swatches tapped one after another.
void casePop(Session& s) {
    if (!s.run("tap-label Photo Pop\ntap-label rocket.jpg\nwait 5")) return;
    for (const char* swatch : {"popEffect_red", "popEffect_orange", "popEffect_yellow", "popEffect_green",
                               "popEffect_none", "popEffect_red"})
        s.tapLabel(swatch);
}

// The photo editor on the coffee: the first tune's slider dragged across and back; the green
// curve's middle point dragged up and down.
bool openPhotoEditor(Session& s) {
    return s.run("tap-label photoEditGrid\ntap-label coffee.png\ntap-label skipAction\nwait 8");
}
void caseTuneSlider(Session& s) {
    if (!openPhotoEditor(s) || !s.run("tap-label Tune\nwait 2")) return;
    s.dragSlider("sliderTune", 330, 1.0);
    s.frames_(0.3);
    s.dragSlider("sliderTune", 20, 1.0);
    s.frames_(0.3);
}
void caseCurveDrag(Session& s) {
    if (!openPhotoEditor(s) || !s.run("tap-label Curve Tune\nwait 2\ntap-label GREEN\nwait 2")) return;
    s.drag({187, 364}, {187, 290}, 1.0);
    s.drag({187, 290}, {187, 430}, 1.0);
    s.frames_(0.3);
}

// The crop step's straighten dial dragged right and left.
void caseCropDial(Session& s) {
    if (!s.run("tap-label tintoraGrid\ntap-label astronaut.png\nwait 3")) return;
    s.drag({120, 545}, {230, 545}, 1.0);
    s.frames_(0.3);
    s.drag({230, 545}, {40, 545}, 1.0);
    s.frames_(0.3);
}

// A collage of nine 12 MP photos: the border slider dragged across and back.
bool openNineCollage(Session& s) {
    std::string script = "tap-label collageGrid\nwait 2\n";
    for (int i = 0; i < 9; ++i)
        script += "tap-label photo" + std::to_string(i) + ".jpg\n";
    if (!s.run(script + "wait 3\ntap-label LayoutCell0\nwait 3")) return false;
    s.closeIfShown("btnClosePressed");
    return s.run("wait 5");
}
void caseCollageBorder(Session& s) {
    // The toolbar's Border opens the panel; the panel's own Border (the same name, behind
    // it) makes the slider drive the border width: with no mode chosen it moves nothing.
    if (!openNineCollage(s) || !s.run("tap-label btnBorder\nwait 1")) return;
    auto panel = ViewInspector::findVisible(*s.window(), "viewAdjustPanel");
    ui::ViewPtr mode;
    for (const auto& v : panel ? panel->subviews() : std::vector<ui::ViewPtr>{})
        if (v->accessibilityIdentifier == "btnBorder") mode = v;
    if (!mode) {
        s.error = "no Border mode in the border panel";
        return;
    }
    const auto at = mode->convertRectTo(mode->bounds(), nullptr);
    if (!s.run("tap " + std::to_string(at.midX()) + " " + std::to_string(at.midY()) + "\nwait 1")) return;
    // The collage itself must follow the slider: the frames timed are its repaints, not
    // only the slider's own pixels.
    auto canvasPixels = [&]() -> std::vector<std::uint8_t> {
        if (!s.window()) return {};
        s.window()->renderDirty();
        auto image = s.window()->renderImage(ui::Rect(0, 80, 375, 400));
        return image ? image->pixels() : std::vector<std::uint8_t>{};
    };
    const auto before = canvasPixels();
    s.dragSlider("slider", 330, 1.0);
    s.frames_(0.3);
    const auto after = canvasPixels();
    std::size_t changed = 0;
    for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i)
        changed += before[i] != after[i];
    s.counters.emplace_back("canvas_bytes_changed", double(changed));
    if (s.error.empty() && changed == 0) s.error = "the collage did not change while its border slider moved";
    s.dragSlider("slider", 20, 1.0);
    s.frames_(0.3);
}

// A text item and a sticker dragged about the photo editor's canvas.
void caseTextDrag(Session& s) {
    if (!openPhotoEditor(s) ||
        !s.run("tap-label Text\nwait 2\ntype SUMMER\nwait 1\ntap-label btnTextInputDone\nwait 2"))
        return;
    s.drag({187, 275}, {187, 380}, 1.0);
    s.drag({187, 380}, {110, 200}, 1.0);
    s.frames_(0.3);
}
void caseStickerDrag(Session& s) {
    if (!openPhotoEditor(s) ||
        !s.run("drag 300 647 80 647 0.5\nwait 1\ntap-label Sticker\nwait 3\ntap-label artwork0\nwait 3"))
        return;
    s.drag({187, 275}, {100, 380}, 1.0);
    s.drag({100, 380}, {260, 200}, 1.0);
    s.frames_(0.3);
}

// The home screen's side menu opened and closed, twice.
void caseSideMenu(Session& s) {
    for (int i = 0; i < 2 && s.error.empty(); ++i) {
        s.tapLabel("btnSideMenuPressed", 1.5);
        s.tapLabel("btnCrossPressed", 1.5);
    }
}

// The more-apps list, from the side menu: opened, then scrolled down and back.
void caseMoreAppsScroll(Session& s) {
    if (!s.run("tap-label btnSideMenuPressed\nwait 1.5")) return;
    s.tapLabel("btnAllAppsPressed", 2.0);
    for (int i = 0; i < 3 && s.error.empty(); ++i) {
        s.drag({187, 560}, {187, 160}, 0.4);
        s.frames_(0.8);
    }
    for (int i = 0; i < 3 && s.error.empty(); ++i) {
        s.drag({187, 160}, {187, 560}, 0.4);
        s.frames_(0.8);
    }
}

// The home screen's strip of saved projects: the landing list moved up to show it (untimed),
// then the strip swiped a page at a time to the left and back; their thumbnails come on
// screen as it goes.
void caseGalleryStripScroll(Session& s) {
    if (!s.run("drag 187 560 187 200 0.5\nwait 2\nexpect-label lblMyProjects")) return;
    auto strip =
        s.window()
            ? std::dynamic_pointer_cast<ui::ScrollView>(ViewInspector::findVisible(*s.window(), "projectCV"))
            : nullptr;
    if (!strip) {
        s.error = "no project strip on screen";
        return;
    }
    const auto frame = strip->convertRectTo(strip->bounds(), nullptr);
    const double y = frame.midY();
    for (int i = 0; i < 6 && s.error.empty(); ++i) {
        s.drag({330, y}, {60, y}, 0.3);
        s.frames_(0.6);
    }
    if (s.error.empty() && strip->contentOffset().x <= 0) s.error = "the strip did not scroll";
    for (int i = 0; i < 6 && s.error.empty(); ++i) {
        s.drag({60, y}, {330, y}, 0.3);
        s.frames_(0.6);
    }
}

// Nine 12 MP photos from the pick to a saved collage and its reopening, untimed frames: each
// stage's wall time (the decodes it waits for included) and the photo decodes it made.
void caseCollageNineFlow(Session& s) {
    auto& decodes = platform::photos::PhotoDecodeCache::shared();
    auto stage = [&](const char* name, const std::string& script) {
        const auto before = decodes.decodeCount();
        const auto t0 = Clock::now();
        if (!s.run(script)) return false;
        if (std::string(name) == "layout") {
            s.closeIfShown("btnClosePressed");
            s.run("wait 5");
        }
        s.counters.emplace_back(std::string(name) + "_s", msSince(t0) / 1000);
        s.counters.emplace_back(std::string(name) + "_decodes", double(decodes.decodeCount() - before));
        return s.error.empty();
    };
    std::string pick = "tap-label collageGrid\nwait 2\n";
    for (int i = 0; i < 9; ++i)
        pick += "tap-label photo" + std::to_string(i) + ".jpg\n";
    const auto t0 = Clock::now();
    const auto before = decodes.decodeCount();
    if (!stage("pick", pick + "wait 3") || !stage("layout", "tap-label LayoutCell0\nwait 3") ||
        !stage("save", "tap-label btnSavePressed\nwait 5\ntap-label Home\nwait 3") ||
        !stage("reopen", "drag 187 560 187 200 0.5\nwait 2\ntap 95 338\nwait 2\ntap-label btnSPEdit\nwait "
                         "8\nexpect-label btnBorder"))
        return;
    s.counters.emplace_back("total_s", msSince(t0) / 1000);
    s.counters.emplace_back("decodes", double(decodes.decodeCount() - before));
    // Reopened again as after a relaunch, with no decode kept: back home, the cache emptied.
    if (!s.run("tap-label btnBackPressed\nwait 3")) return;
    s.closeIfShown("btnClosePressed");
    if (!s.run("wait 2\nexpect-label btnSideMenuPressed")) return;
    decodes.clear();
    stage("reopen_cold", "drag 187 560 187 200 0.5\nwait 2\ntap 95 338\nwait 2\ntap-label btnSPEdit\nwait "
                         "8\nexpect-label btnBorder");
}

struct Case {
    const char* name;
    void (*run)(Session&);
    Library library = Library::Samples;
};
const Case kCases[] = {{"blur_strength_sweep", caseBlurStrengthSweep},
                       {"blur_open", caseBlurOpen},
                       {"crop_step_slide_in", caseCropStepSlideIn},
                       {"sticker_chooser_swipe_1000", caseStickerChooserSwipe},
                       {"brush_stroke_2048", caseBrush2048, Library::Large},
                       {"brush_stroke_12mp", caseBrush12mp, Library::Large},
                       {"dexp_opacity", caseDexpOpacity},
                       {"dexp_overlay_drag", caseDexpOverlayDrag},
                       {"split_rays", caseSplitRays},
                       {"pop_swatches", casePop},
                       {"photo_tune_slider", caseTuneSlider},
                       {"photo_curve_drag", caseCurveDrag},
                       {"crop_straighten_dial", caseCropDial},
                       {"collage_border_drag_9", caseCollageBorder, Library::NineLarge},
                       {"text_drag", caseTextDrag},
                       {"sticker_drag", caseStickerDrag},
                       {"side_menu_open_close", caseSideMenu},
                       {"more_apps_scroll", caseMoreAppsScroll},
                       {"gallery_strip_scroll_5000", caseGalleryStripScroll, Library::Gallery5000},
                       {"collage_nine_12mp_pick_save_reopen", caseCollageNineFlow, Library::NineLarge}};

// The same gestures on a smaller amount, as the goal of a case at a long-time user's.
const Case kPeerCases[] = {{"gallery_strip_scroll_20", caseGalleryStripScroll, Library::Gallery20}};

int runCase(const std::string& name, const std::string& out) {
    platform::foundation::log::setLevel(platform::foundation::log::Level::Error);
    std::ofstream file(out);
    std::vector<Case> all(std::begin(kCases), std::end(kCases));
    all.insert(all.end(), std::begin(kPeerCases), std::end(kPeerCases));
    for (const auto& c : all) {
        if (name != c.name) continue;
        Session s(c.library);
        if (s.error.empty()) c.run(s);
        if (!s.error.empty()) {
            file << "error " << s.error << "\n";
            return 1;
        }
        for (double f : s.frames)
            file << f << "\n";
        for (const auto& [counter, value] : s.counters)
            file << "counter " << counter << " " << value << "\n";
        return 0;
    }
    file << "error no case " << name << "\n";
    return 1;
}

// ---- the benchmarks

std::string g_self;

void BM_InteractionOurs(benchmark::State& state, const Case& c) {
    for (auto _ : state) {
        const fs::path out = fs::temp_directory_path() /
                             ("tintora-interaction-" + std::to_string(::getpid()) + "-" + c.name + ".txt");
        const pid_t child = ::fork();
        if (child == 0) {
            const std::string caseArg = std::string("--case=") + c.name, outArg = "--out=" + out.string();
            ::execl(g_self.c_str(), g_self.c_str(), caseArg.c_str(), outArg.c_str(), nullptr);
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        std::ifstream in(out);
        std::vector<double> frames;
        std::vector<std::pair<std::string, double>> counters;
        std::string line, error;
        while (std::getline(in, line)) {
            if (line.rfind("error ", 0) == 0)
                error = line.substr(6);
            else if (line.rfind("counter ", 0) == 0) {
                const auto space = line.find(' ', 8);
                if (space != std::string::npos)
                    counters.emplace_back(line.substr(8, space - 8), std::atof(line.c_str() + space + 1));
            } else if (!line.empty())
                frames.push_back(std::atof(line.c_str()));
        }
        std::error_code ec;
        fs::remove(out, ec);
        if (error.empty() && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
            error = "the case's process ended with status " + std::to_string(status);
        if (error.empty() && frames.empty() && counters.empty()) error = "no frames timed";
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (frames.empty()) {
            // A flow timed by its stages: the time is the whole flow's.
            double total = 0;
            for (const auto& [name, value] : counters) {
                state.counters[name] = value;
                if (name == "total_s") total = value;
            }
            state.SetIterationTime(total);
            continue;
        }
        report(state, statsOf(frames));
        for (const auto& [name, value] : counters)
            state.counters[name] = value;
    }
}

// The screen's pixels: the phone's screen at its scale.
ui::Size screenPixels() {
    const auto p = ui::DeviceProfile::named("phone").value_or(ui::DeviceProfile::current());
    return {p.screenSize.width * p.scale, p.screenSize.height * p.scale};
}

// A pure move: a copy of the screen's pixels per frame.
void BM_PeerCopy(benchmark::State& state, int frameCount) {
    const auto px = screenPixels();
    const std::size_t bytes = std::size_t(px.width) * std::size_t(px.height) * 4;
    std::vector<std::uint8_t> a(bytes, 7), b(bytes);
    for (auto _ : state) {
        std::vector<double> frames;
        for (int i = 0; i < frameCount; ++i) {
            const auto t0 = Clock::now();
            std::memcpy(b.data(), a.data(), bytes);
            benchmark::DoNotOptimize(b.data());
            a[std::size_t(i) % bytes] ^= 1;
            frames.push_back(msSince(t0));
        }
        report(state, statsOf(frames));
    }
}

#ifdef INTERACTION_BENCH_OPENCV
// The blur slider's frames: the photo at the width the screen shows it, blurred at each
// strength of the sweep (sigma in the shown pixels) and mixed with the photo by the mask.
void BM_PeerBlur(benchmark::State& state) {
    cv::setNumThreads(-1);
    // The sample photo (600 x 400) is narrower than the screen: shown at its own size.
    const int w = std::min(600, int(screenPixels().width)), h = w * 400 / 600;
    cv::Mat photo(h, w, CV_8UC4), mask(h, w, CV_8UC1), blurred, out(h, w, CV_8UC4), small, smallBlurred;
    cv::randu(photo, cv::Scalar::all(0), cv::Scalar::all(255));
    mask.setTo(0);
    cv::circle(mask, {w / 2, h / 2}, h / 3, cv::Scalar(255), -1);
    constexpr int kFrames = 120;
    for (auto _ : state) {
        std::vector<double> frames;
        for (int i = 0; i < kFrames; ++i) {
            const double strength = 0.02 + 0.98 * std::abs(1.0 - 2.0 * i / kFrames);
            const double sigma = 100 * strength * w / 600.0;
            // As ours blurs: large strengths on a reduced copy, enlarged again.
            const int f = platform::gpu::GaussianBlur(nullptr, float(sigma)).reductionFactor();
            const double s = f > 1 ? std::sqrt(sigma * sigma - f * f / 4.0) / f : sigma;
            const auto t0 = Clock::now();
            if (f > 1) {
                cv::resize(photo, small, cv::Size((w + f - 1) / f, (h + f - 1) / f), 0, 0, cv::INTER_AREA);
                cv::GaussianBlur(small, smallBlurred, cv::Size(0, 0), s, s, cv::BORDER_REPLICATE);
                cv::resize(smallBlurred, blurred, cv::Size(w, h), 0, 0, cv::INTER_LINEAR);
            } else {
                cv::GaussianBlur(photo, blurred, cv::Size(0, 0), s, s, cv::BORDER_REPLICATE);
            }
            blurred.copyTo(out);
            photo.copyTo(out, mask);
            benchmark::DoNotOptimize(out.data);
            frames.push_back(msSince(t0));
        }
        report(state, statsOf(frames));
    }
}

// The pixel work of a gesture's frame done plainly with OpenCV at the size the screen shows
// the photo (the screen's width, the photo's aspect), `frames` frames of it; `i` counts them.
using PeerFrame = std::function<void(int i)>;
using PeerSetup = PeerFrame (*)(int w, int h, int frames);

void BM_PeerOpenCV(benchmark::State& state, PeerSetup setup, double aspect, int frameCount) {
    cv::setNumThreads(-1);
    const int w = int(screenPixels().width), h = int(std::lround(w / aspect));
    const PeerFrame work = setup(w, h, frameCount);
    for (auto _ : state) {
        std::vector<double> frames;
        for (int i = 0; i < frameCount; ++i) {
            const auto t0 = Clock::now();
            work(i);
            frames.push_back(msSince(t0));
        }
        report(state, statsOf(frames));
    }
}

cv::Mat randomPhoto(int w, int h, int type = CV_8UC4) {
    cv::Mat m(h, w, type);
    cv::randu(m, cv::Scalar::all(0), cv::Scalar::all(255));
    return m;
}

// Back and forth across 0..1 over the frames.
double sweep(int i, int frames) {
    return std::abs(1.0 - 2.0 * i / frames);
}

// A brush stroke: the dab's segment drawn into the mask, then the grey photo and the colour
// photo mixed by the mask.
PeerFrame peerBrush(int w, int h, int frames) {
    auto colour = std::make_shared<cv::Mat>(randomPhoto(w, h));
    auto grey = std::make_shared<cv::Mat>(), mask = std::make_shared<cv::Mat>(h, w, CV_8UC1, cv::Scalar(0));
    auto out = std::make_shared<cv::Mat>(h, w, CV_8UC4);
    cv::Mat g;
    cv::cvtColor(*colour, g, cv::COLOR_BGRA2GRAY);
    cv::cvtColor(g, *grey, cv::COLOR_GRAY2BGRA);
    return [=](int i) {
        const auto at = [&](int k) {
            const double f = sweep(k, frames);
            return cv::Point(int(f * (w - 1)), int(h / 2 + (h / 4) * std::sin(k * 0.1)));
        };
        cv::line(*mask, at(std::max(0, i - 1)), at(i), cv::Scalar(255), w / 16, cv::LINE_AA);
        colour->copyTo(*out);
        grey->copyTo(*out, *mask);
        benchmark::DoNotOptimize(out->data);
    };
}

// Double exposure's opacity: the overlay mixed with the photo at the slider's opacity, then
// the subject kept by its mask.
PeerFrame peerDexpOpacity(int w, int h, int frames) {
    auto photo = std::make_shared<cv::Mat>(randomPhoto(w, h)),
         overlay = std::make_shared<cv::Mat>(randomPhoto(w, h));
    auto mask = std::make_shared<cv::Mat>(h, w, CV_8UC1, cv::Scalar(0));
    cv::circle(*mask, {w / 2, h / 2}, h / 3, cv::Scalar(255), -1);
    auto out = std::make_shared<cv::Mat>();
    return [=](int i) {
        const double a = sweep(i, frames);
        cv::addWeighted(*overlay, a, *photo, 1 - a, 0, *out);
        photo->copyTo(*out, *mask);
        benchmark::DoNotOptimize(out->data);
    };
}

// Double exposure's overlay drag: the overlay moved (an affine warp), mixed and masked.
PeerFrame peerDexpOverlay(int w, int h, int frames) {
    auto photo = std::make_shared<cv::Mat>(randomPhoto(w, h)),
         overlay = std::make_shared<cv::Mat>(randomPhoto(w, h));
    auto mask = std::make_shared<cv::Mat>(h, w, CV_8UC1, cv::Scalar(0));
    cv::circle(*mask, {w / 2, h / 2}, h / 3, cv::Scalar(255), -1);
    auto moved = std::make_shared<cv::Mat>(), out = std::make_shared<cv::Mat>();
    return [=](int i) {
        const double f = sweep(i, frames);
        const cv::Mat m = (cv::Mat_<double>(2, 3) << 1, 0, (f - 0.5) * w / 3, 0, 1, (f - 0.5) * h / 3);
        cv::warpAffine(*overlay, *moved, m, overlay->size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        cv::addWeighted(*moved, 0.6, *photo, 0.4, 0, *out);
        photo->copyTo(*out, *mask);
        benchmark::DoNotOptimize(out->data);
    };
}

// Split colour: five tinted copies of the subject spread apart (a warp each), added up, and
// the subject on top by its mask.
PeerFrame peerSplitRays(int w, int h, int frames) {
    auto photo = std::make_shared<cv::Mat>(randomPhoto(w, h));
    auto mask = std::make_shared<cv::Mat>(h, w, CV_8UC1, cv::Scalar(0));
    cv::circle(*mask, {w / 2, h / 2}, h / 3, cv::Scalar(255), -1);
    // The tinted copies do not change while the spread is dragged: made once.
    auto tinted = std::make_shared<std::vector<cv::Mat>>(5);
    for (int k = 0; k < 5; ++k)
        cv::multiply(*photo, cv::Scalar(k & 1 ? 1 : 0.3, k & 2 ? 1 : 0.3, k & 4 ? 0.3 : 1, 1),
                     (*tinted)[std::size_t(k)]);
    auto sum = std::make_shared<cv::Mat>(), ray = std::make_shared<cv::Mat>();
    return [=](int i) {
        const double spread = 10 + 60 * sweep(i, frames);
        sum->create(h, w, CV_8UC4);
        sum->setTo(cv::Scalar::all(0));
        for (int k = 0; k < 5; ++k) {
            const double angle = k * 2 * M_PI / 5;
            const cv::Mat m =
                (cv::Mat_<double>(2, 3) << 1, 0, spread * std::cos(angle), 0, 1, spread * std::sin(angle));
            cv::warpAffine((*tinted)[std::size_t(k)], *ray, m, photo->size());
            cv::scaleAdd(*ray, 0.4, *sum, *sum);
        }
        photo->copyTo(*sum, *mask);
        benchmark::DoNotOptimize(sum->data);
    };
}

// Pop: the photo grey, tinted with the swatch's colour, the subject kept in colour.
PeerFrame peerPop(int w, int h, int) {
    auto photo = std::make_shared<cv::Mat>(randomPhoto(w, h)),
         mask = std::make_shared<cv::Mat>(h, w, CV_8UC1, cv::Scalar(0));
    cv::circle(*mask, {w / 2, h / 2}, h / 3, cv::Scalar(255), -1);
    auto grey = std::make_shared<cv::Mat>(), out = std::make_shared<cv::Mat>();
    return [=](int i) {
        cv::cvtColor(*photo, *grey, cv::COLOR_BGRA2GRAY);
        cv::cvtColor(*grey, *out, cv::COLOR_GRAY2BGRA);
        cv::multiply(*out, cv::Scalar(0.4 + 0.1 * (i % 7), 0.8, 1.0 - 0.1 * (i % 5), 1), *out);
        photo->copyTo(*out, *mask);
        benchmark::DoNotOptimize(out->data);
    };
}

// A tune slider or a curve: a new 256-entry table per frame applied to the photo.
PeerFrame peerLut(int w, int h, int frames) {
    auto photo = std::make_shared<cv::Mat>(randomPhoto(w, h)), out = std::make_shared<cv::Mat>();
    auto lut = std::make_shared<cv::Mat>(1, 256, CV_8UC4);
    return [=](int i) {
        const double gamma = 0.5 + sweep(i, frames);
        for (int v = 0; v < 256; ++v) {
            const auto c = cv::saturate_cast<std::uint8_t>(255 * std::pow(v / 255.0, gamma));
            lut->at<cv::Vec4b>(v) = {c, c, c, std::uint8_t(v)};
        }
        cv::LUT(*photo, *lut, *out);
        benchmark::DoNotOptimize(out->data);
    };
}

// The straighten dial: the photo turned (and enlarged to fill) by the dial's angle.
PeerFrame peerRotate(int w, int h, int frames) {
    auto photo = std::make_shared<cv::Mat>(randomPhoto(w, h)), out = std::make_shared<cv::Mat>();
    return [=](int i) {
        const double angle = 45 * (sweep(i, frames) - 0.5);
        const cv::Mat m = cv::getRotationMatrix2D({w / 2.0f, h / 2.0f}, angle, 1.2);
        cv::warpAffine(*photo, *out, m, photo->size());
        benchmark::DoNotOptimize(out->data);
    };
}

// A collage's border: nine photos (each shown from a screen-sized copy) fitted into their
// cells, which the border narrows, on the collage's background.
PeerFrame peerCollage(int w, int h, int frames) {
    auto photos = std::make_shared<std::vector<cv::Mat>>();
    for (int k = 0; k < 9; ++k)
        photos->push_back(randomPhoto(w, w * 3 / 4));
    auto out = std::make_shared<cv::Mat>(h, w, CV_8UC4);
    return [=](int i) {
        const int border = int(2 + 30 * sweep(i, frames));
        out->setTo(cv::Scalar::all(255));
        const int cellW = (w - 10 * border) / 9, cellH = h - 2 * border;
        for (int k = 0; k < 9 && cellW > 0 && cellH > 0; ++k) {
            cv::Mat cell = (*out)(cv::Rect(border + k * (cellW + border), border, cellW, cellH));
            const auto& p = (*photos)[std::size_t(k)];
            // Aspect fill: the middle of the photo at the cell's aspect, scaled into it.
            const int srcW = std::min(p.cols, p.rows * cellW / cellH);
            cv::resize(p(cv::Rect((p.cols - srcW) / 2, 0, srcW, p.rows)), cell, cell.size(), 0, 0,
                       cv::INTER_LINEAR);
        }
        benchmark::DoNotOptimize(out->data);
    };
}
#endif

int registerCases() {
    for (const auto& c : kCases)
        benchmark::RegisterBenchmark((std::string("interaction/") + c.name + "/ours").c_str(),
                                     BM_InteractionOurs, c)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
#ifdef INTERACTION_BENCH_OPENCV
    benchmark::RegisterBenchmark("interaction/blur_strength_sweep/peer-opencv", BM_PeerBlur)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    // The screen's width over the photo's height as each case shows it: the 4:3 JPEGs, the
    // square astronaut, the 3:2 coffee, the rocket, the nine-photo collage's square.
    const struct {
        const char* name;
        PeerSetup setup;
        double aspect;
        int frames;
    } opencvPeers[] = {
        {"brush_stroke_2048", peerBrush, 4.0 / 3, 330}, {"brush_stroke_12mp", peerBrush, 4.0 / 3, 330},
        {"dexp_opacity", peerDexpOpacity, 1, 160},      {"dexp_overlay_drag", peerDexpOverlay, 1, 160},
        {"split_rays", peerSplitRays, 1, 320},          {"pop_swatches", peerPop, 2.0 / 3, 192},
        {"photo_tune_slider", peerLut, 3.0 / 2, 160},   {"photo_curve_drag", peerLut, 3.0 / 2, 142},
        {"crop_straighten_dial", peerRotate, 1, 160},   {"collage_border_drag_9", peerCollage, 1, 160}};
    for (const auto& p : opencvPeers)
        benchmark::RegisterBenchmark((std::string("interaction/") + p.name + "/peer-opencv").c_str(),
                                     BM_PeerOpenCV, p.setup, p.aspect, p.frames)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
#endif
    for (const auto& [name, frames] :
         {std::pair{"text_drag", 142}, std::pair{"sticker_drag", 142}, std::pair{"side_menu_open_close", 368},
          std::pair{"more_apps_scroll", 566}})
        benchmark::RegisterBenchmark((std::string("interaction/") + name + "/peer-copy").c_str(), BM_PeerCopy,
                                     frames)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("interaction/blur_open/peer-goal-150ms",
                                 [](benchmark::State& state) {
                                     for (auto _ : state)
                                         state.SetIterationTime(0.150);
                                 })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    // Scrolling 5,000 saved projects keeps the frames of scrolling 20.
    benchmark::RegisterBenchmark("interaction/gallery_strip_scroll_5000/peer-20projects", BM_InteractionOurs,
                                 kPeerCases[0])
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("interaction/crop_step_slide_in/peer-copy", BM_PeerCopy, 360)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("interaction/sticker_chooser_swipe_1000/peer-copy", BM_PeerCopy, 600)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    g_self = fs::read_symlink("/proc/self/exe").string();
    std::string caseName, out;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--case=", 0) == 0) caseName = a.substr(7);
        if (a.rfind("--out=", 0) == 0) out = a.substr(6);
        if (a == "--trace") platform::foundation::trace::setEnabled(true);
    }
    if (!caseName.empty()) return runCase(caseName, out);
    registerCases();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
