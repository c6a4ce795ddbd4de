// Stickers through a real process boundary: the parent places a plain sticker and a
// colourable one (recoloured with a pattern swatch, opacity 0.6, turned 30°, scaled up),
// saves, and checks the rows and pictures on disk; a fresh copy of this test program
// (started with TINTORA_STICKERS_CHILD set) opens the same sandbox, reopens the project and
// checks what came back: place, size, turn without scale, colour and opacity. Its final
// 2048 render must match a plain CPU composition of the same stickers over the photo.

#include "photoeditor/PhotoEditViewController.h"
#include "photoeditor/VRNFilterManager.h"

#include "content/ArtworksContainerView.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gl/GLContext.h"
#include "platform/store/FetchRequest.h"
#include "platform/ui/Window.h"
#include "projects/services/PhotoEditorProject.h"
#include "projects/services/ProjectManager.h"
#include "tests/support/AppHarness.h"
#include "tests/support/FilterReference.h"
#include "tests/support/RecordingRouter.h"
#include "ui/ImageEffects.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

// Two runs of one binary share a sandbox directory: the first builds a project through the editor
// and writes the expected placements to placed.txt, the second reads them back and compares. Both
// drive the app through the same fixture, which owns the harness, the editor and the recording
// routers. The parent must finish saving and write that text file before it spawns the child, then
// waits for its exit status. For the pixel check, the child renders once with stickers and once
// without, and composes its own stickers over the second picture using the sampling helpers here.
extern char** environ;

namespace tintora {
namespace {

namespace fs = std::filesystem;
using platform::graphics::Image;
using platform::graphics::ImagePtr;
using platform::ui::Point;
using platform::ui::Size;

// Both variables must be present for the child test to run. Only the presence of the mode is
// tested, so its value, "reopen", has no effect.
constexpr const char* kChildMode = "TINTORA_STICKERS_CHILD";
constexpr const char* kChildSandbox = "TINTORA_STICKERS_SANDBOX";
// Used in two ways: the parent finds the panel's swatch by this name, and the child loads the
// image by it to compare patterns.
constexpr const char* kSwatch = "text_color_gold";
constexpr double kTurn = M_PI / 6;
constexpr double kScale = 1.4;
constexpr double kOpacity = 0.6;

double smoothstep(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Stickers with soft edges that fade out well inside their pictures, so no hard edge is
// resampled: what the render and the reference can disagree on is then only rounding.
ImagePtr plainSticker() {
    const int w = 48, h = 40;
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixel centres are mapped to -1…1 across each side. The leftmost column sits at (0.5
            // - 24) / 24 = -0.979, already past the 0.95 limit, so the border of the picture is
            // fully transparent.
            const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
            const double a = 1 - smoothstep(0.3, 0.95, std::sqrt(dx * dx + dy * dy));
            // Red rises with x from 40 to 228 and green falls with y from 200 to 83, so both stay
            // within a byte. The two gradients make a shifted, mirrored or wrongly turned sticker
            // show up as a colour difference.
            const double r = 40 + 4 * x, g = 200 - 3 * y, b = 120;
            auto* p = &px[(std::size_t(y) * w + x) * 4];
            // Bytes are stored as B, G, R, A with the colour already multiplied by alpha, which is
            // the form the compositing below expects.
            p[0] = std::uint8_t(std::lround(b * a));
            p[1] = std::uint8_t(std::lround(g * a));
            p[2] = std::uint8_t(std::lround(r * a));
            p[3] = std::uint8_t(std::lround(255 * a));
        }
    return Image::create(w, h, std::move(px));
}

// A silhouette drawn in magenta: its own colour must never show once it is coloured.
ImagePtr colourableSticker() {
    const int w = 40, h = 40;
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5 - 20) / 20, dy = (y + 0.5 - 20) / 20;
            // The factor 1.3 narrows the shape horizontally: alpha reaches 0 at 0.95 / sqrt(1.3),
            // about 0.83 of the half width, against 0.95 vertically. Being no circle, it reveals a
            // wrong turn.
            const double a = 1 - smoothstep(0.2, 0.95, std::sqrt(dx * dx * 1.3 + dy * dy));
            auto* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(std::lround(255 * a));
            p[1] = 0;
            p[2] = std::uint8_t(std::lround(255 * a));
            p[3] = std::uint8_t(std::lround(255 * a));
        }
    return Image::create(w, h, std::move(px));
}

// What the parent placed, as the child must find it.
struct PlacedSticker {
    bool colourable = false;
    Point center;
    Size frameSize;   // the container's frame without its turn
    Size contentSize; // its content view, the scale included
    // In radians, as atan2 returns it.
    double turn = 0;
    double opacity = 1;
};

// One line per sticker with fields split by spaces. The order must match the reads in readPlaced,
// because nothing in the file names a field.
void writePlaced(const fs::path& file, const std::vector<PlacedSticker>& placed) {
    std::ofstream out(file);
    // 17 significant digits bring a double back exactly, so the text file adds no error to the
    // child's 1e-6 comparisons.
    out.precision(17);
    for (const auto& s : placed)
        out << s.colourable << ' ' << s.center.x << ' ' << s.center.y << ' ' << s.frameSize.width << ' '
            << s.frameSize.height << ' ' << s.contentSize.width << ' ' << s.contentSize.height << ' '
            << s.turn << ' ' << s.opacity << '\n';
}

// Reading stops at the first record that is incomplete or malformed, and a file that cannot be
// opened gives an empty list. The caller therefore checks the count before using the result.
std::vector<PlacedSticker> readPlaced(const fs::path& file) {
    std::vector<PlacedSticker> placed;
    std::ifstream in(file);
    PlacedSticker s;
    while (in >> s.colourable >> s.center.x >> s.center.y >> s.frameSize.width >> s.frameSize.height >>
           s.contentSize.width >> s.contentSize.height >> s.turn >> s.opacity)
        placed.push_back(s);
    return placed;
}

// ---- the reference: bilinear sampling and "over" on premultiplied floats

struct Rgba {
    double c[4] = {0, 0, 0, 0}; // premultiplied B, G, R, A in 0…255
};

Rgba sampleClamped(const Image& image, double x, double y) {
    x -= 0.5;
    y -= 0.5;
    const int w = image.pixelWidth(), h = image.pixelHeight();
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    Rgba out;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            // Neighbours beyond the border repeat the edge pixel, so the weights still add up to 1
            // there.
            const int sx = std::clamp(x0 + i, 0, w - 1), sy = std::clamp(y0 + j, 0, h - 1);
            const double weight = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
            const auto* p = image.pixelAt(sx, sy);
            for (int k = 0; k < 4; ++k)
                out.c[k] += weight * p[k];
        }
    return out;
}

// Same weighting as sampleClamped, but neighbours past an edge come from the opposite side, so
// adjoining tiles blend into each other.
Rgba sampleRepeated(const Image& image, double x, double y) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    x -= 0.5;
    y -= 0.5;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    // The % operator keeps the sign of its left operand, so a second step is needed: for n = 8, -1
    // % 8 is -1, and (-1 + 8) % 8 is 7.
    auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
    Rgba out;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const double weight = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
            const auto* p = image.pixelAt(wrap(x0 + i, w), wrap(y0 + j, h));
            for (int k = 0; k < 4; ++k)
                out.c[k] += weight * p[k];
        }
    return out;
}

// One sticker as the final render places it: its content W x H centred at C, turned by
// `turn`; a colourable one shows the tiled pattern through the artwork's alpha.
struct ReferenceSticker {
    ImagePtr artwork;
    // Null means the artwork's own colours are used; the child also sorts by this to put the
    // coloured sticker last.
    ImagePtr pattern; // set for a colourable sticker
    Point center;
    // In render pixels, like the centre; the caller scales both up from canvas points.
    Size size;
    double turn = 0;
    double opacity = 1;
};

// Stickers are painted in vector order, so later ones cover earlier ones. The result stays in
// doubles, four per pixel in B, G, R, A order, so that rounding happens only once, when the caller
// compares it.
std::vector<double> composeOver(const ImagePtr& base, const std::vector<ReferenceSticker>& stickers) {
    const int w = base->pixelWidth(), h = base->pixelHeight();
    std::vector<double> out(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k)
                out[(std::size_t(y) * w + x) * 4 + k] = base->pixelAt(x, y)[k];
    for (const auto& s : stickers) {
        const double cs = std::cos(s.turn), sn = std::sin(s.turn);
        // Half the diagonal covers the content at any angle, and 2 more pixels allow for
        // truncation. The box only limits the work; the test on u and v decides what is really
        // inside.
        const double reach = std::hypot(s.size.width, s.size.height) / 2 + 2;
        const int x0 = std::max(0, int(s.center.x - reach)), x1 = std::min(w, int(s.center.x + reach) + 1);
        const int y0 = std::max(0, int(s.center.y - reach)), y1 = std::min(h, int(s.center.y + reach) + 1);
        // Pattern pixels per render pixel. With a scale of 2, a pattern 100 pixels wide repeats
        // every 50 render pixels. A scale of zero or less counts as 1.
        const double tileScale = s.pattern && s.pattern->scale() > 0 ? s.pattern->scale() : 1.0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const double px = x + 0.5 - s.center.x, py = y + 0.5 - s.center.y;
                // Turns the pixel's offset back by the sticker's angle to find its place in the
                // unturned content. At a 90° turn, a pixel 10 below the centre gives u = W / 2 +
                // 10 and v = H / 2: it shows what lies 10 to the right of the artwork's middle.
                const double u = cs * px + sn * py + s.size.width / 2;
                const double v = -sn * px + cs * py + s.size.height / 2;
                if (u < 0 || v < 0 || u > s.size.width || v > s.size.height) continue;
                const Rgba art = sampleClamped(*s.artwork, u * s.artwork->pixelWidth() / s.size.width,
                                               v * s.artwork->pixelHeight() / s.size.height);
                Rgba src = art;
                if (s.pattern) {
                    // Sampled at the content's own u and v, so the tiling starts at the content's
                    // corner and turns with the sticker.
                    const Rgba fill = sampleRepeated(*s.pattern, u * tileScale, v * tileScale);
                    for (int k = 0; k < 4; ++k)
                        src.c[k] = fill.c[k] * art.c[3] / 255;
                }
                double* d = &out[(std::size_t(y) * w + x) * 4];
                // Opacity scales colour and alpha alike, as premultiplied values require. An
                // opaque sticker pixel at 0.6 contributes 0.6 of itself and leaves 0.4 of what
                // lies below.
                const double a = src.c[3] * s.opacity / 255;
                for (int k = 0; k < 4; ++k)
                    d[k] = src.c[k] * s.opacity + d[k] * (1 - a);
            }
    }
    return out;
}

// ---- both processes

class StickersAcrossProcesses {
public:
    // Without a GL context it returns before creating the harness, so callers must check ready()
    // before anything else. A given sandbox replaces the root after the harness exists but before
    // launch(), so that the app starts on the parent's data.
    explicit StickersAcrossProcesses(const fs::path* sandbox = nullptr) {
        probe = platform::gl::GLContext::create();
        if (!probe) return;
        harness = std::make_unique<testing::AppHarness>();
        if (sandbox) {
            platform::foundation::Sandbox::setRoot(*sandbox);
            platform::foundation::UserDefaults::resetStandard();
        }
        harness->launch();
        harness->settle();
        VRNFilterManager::sharedInstance().loadAllFilters();
    }
    // The order matters: the save delegate is cleared while the editor still exists, the editor
    // goes before the harness whose window shows it, and the probe context goes last. The first
    // step is skipped if no editor was shown.
    ~StickersAcrossProcesses() {
        if (editor) ProjectManager::shared().setBackgroundSaveDelegate(nullptr);
        editor.reset();
        harness.reset();
        probe.reset();
        platform::gl::GLContext::setCurrentContext(nullptr);
    }
    bool ready() const { return probe != nullptr; }

    // The child makes its project active before calling this, since the launch data comes from the
    // project manager. Time is advanced both before and after the layout pass, so stickers should
    // be looked up only once this returns.
    void showEditor() {
        harness->settle();
        editor = platform::ui::make<PhotoEditViewController>();
        editor->setLaunch(ProjectManager::shared().editorLaunch(nullptr, 0));
        // The recording routers stand in for real navigation and let the test count calls. The
        // lambdas capture this fixture, so the editor must not outlive it.
        editor->makeSaveRouter = [this] { return saveRouter; };
        editor->makeBackRouter = [this] { return backRouter; };
        harness->window().setRootViewController(editor);
        harness->window().makeKeyAndVisible();
        harness->advance(1.0);
        harness->window().layoutIfNeeded();
        harness->advance(0.5);
    }

    // Keeps the order of the canvas's subviews, which the child relies on to check which sticker
    // is on top. Other kinds of subview are left out by the cast.
    std::vector<std::shared_ptr<ArtworksContainerView>> stickersOnCanvas() const {
        std::vector<std::shared_ptr<ArtworksContainerView>> out;
        for (const auto& v : editor->getCanvasView()->subviews())
            if (auto s = std::dynamic_pointer_cast<ArtworksContainerView>(v)) out.push_back(s);
        return out;
    }

    std::shared_ptr<platform::gl::GLContext> probe;
    std::unique_ptr<testing::AppHarness> harness;
    std::shared_ptr<PhotoEditViewController> editor;
    std::shared_ptr<testing::RecordingRouter> saveRouter = std::make_shared<testing::RecordingRouter>();
    std::shared_ptr<testing::RecordingRouter> backRouter = std::make_shared<testing::RecordingRouter>();
};

// Opacity is passed in rather than read from the view, so the record holds what the test asked
// for. The container is changed during the call but has its transform back on return.
PlacedSticker placedFrom(ArtworksContainerView& container, double opacity) {
    PlacedSticker s;
    s.colourable = container.isColorable;
    s.center = container.center();
    const auto turned = container.transform();
    // The frame of a turned view is its bounding box, so the transform is taken off while the size
    // is measured.
    container.setTransform(platform::ui::AffineTransform::identity());
    s.frameSize = container.frame().size;
    container.setTransform(turned);
    s.contentSize = container.contentView->frame().size;
    // A uniform scale in the transform would cancel out here, as it multiplies both arguments.
    s.turn = std::atan2(turned.b, turned.a);
    s.opacity = opacity;
    return s;
}

// ---- the child: reopen and check

void reopenAndCheck(const fs::path& sandbox) {
    StickersAcrossProcesses app(&sandbox);
    ASSERT_TRUE(app.ready());
    const auto placed = readPlaced(sandbox / "placed.txt");
    // Also catches a missing or cut-off placed.txt, for which readPlaced returns fewer entries.
    ASSERT_EQ(placed.size(), 2u);
    auto& projects = ProjectManager::shared().allProjets();
    ASSERT_EQ(projects.size(), 1u);
    auto project = std::dynamic_pointer_cast<PhotoEditorProject>(projects[0]);
    ASSERT_TRUE(project);
    ProjectManager::shared().setActiveProject(project);
    app.showEditor();

    const auto stickers = app.stickersOnCanvas();
    ASSERT_EQ(stickers.size(), 2u);
    const auto pattern = ImageEffects::vrn_imageWithName(kSwatch, platform::foundation::Bundle::main());
    ASSERT_TRUE(pattern);
    auto& registry = ArtworksController::sharedInstance();
    std::vector<ReferenceSticker> reference;
    // Converts canvas points to render pixels. With a box of 2048 and a canvas 320 points wide, k
    // is 6.4 and a centre of (100, 90) becomes (640, 576). Dividing by the width is right because
    // this photo is landscape, so its width fills the box.
    const double k = PhotoEditViewController::kRenderBox / app.editor->getCanvasView()->bounds().width();
    for (const auto& expected : placed) {
        // There is one sticker of each kind, so colourability is enough to pair a saved record
        // with its view, whatever the order on the canvas.
        auto it = std::find_if(stickers.begin(), stickers.end(),
                               [&](const auto& s) { return s->isColorable == expected.colourable; });
        ASSERT_NE(it, stickers.end());
        auto& container = **it;
        SCOPED_TRACE(expected.colourable ? "colourable sticker" : "plain sticker");
        EXPECT_NEAR(container.center().x, expected.center.x, 1e-6);
        EXPECT_NEAR(container.center().y, expected.center.y, 1e-6);
        EXPECT_NEAR(container.contentView->frame().width(), expected.contentSize.width, 1e-6);
        EXPECT_NEAR(container.contentView->frame().height(), expected.contentSize.height, 1e-6);
        // Only the turn comes back: the container's transform is a pure rotation.
        const auto t = container.transform();
        EXPECT_NEAR(t.a, std::cos(expected.turn), 1e-6);
        EXPECT_NEAR(t.b, std::sin(expected.turn), 1e-6);
        EXPECT_NEAR(t.c, -std::sin(expected.turn), 1e-6);
        EXPECT_NEAR(t.d, std::cos(expected.turn), 1e-6);
        container.setTransform(platform::ui::AffineTransform::identity());
        EXPECT_NEAR(container.frame().width(), expected.frameSize.width, 1e-6);
        EXPECT_NEAR(container.frame().height(), expected.frameSize.height, 1e-6);
        // The turn must go back on, because the same container is rendered further down.
        container.setTransform(t);
        EXPECT_NEAR(container.contentView->alpha(), expected.opacity, 1e-6);
        auto model = registry.findArtworkModelByID(container.uniqueIdenfier);
        ASSERT_TRUE(model);
        EXPECT_NEAR(model->flOpacity, expected.opacity, 1e-6);
        ASSERT_TRUE(model->imgArtwork);
        if (expected.colourable) {
            EXPECT_EQ(model->strColorPatternImageName, kSwatch);
            ASSERT_TRUE(model->colorSelected.isPattern());
            // A maximum difference of 0 asks for the same pixels, not just the same pattern name.
            EXPECT_EQ(filterref::compare(model->colorSelected.patternImage(), pattern).maximum, 0);
            const auto shown = container.contentView->backgroundColor();
            ASSERT_TRUE(shown && shown->isPattern());
        }
        ReferenceSticker r;
        // Drawn afresh instead of taken from the reopened model, so damage to the stored picture
        // would show as a difference in the render.
        r.artwork = expected.colourable ? colourableSticker() : plainSticker();
        r.pattern = expected.colourable ? pattern : nullptr;
        r.center = {k * expected.center.x, k * expected.center.y};
        r.size = {k * expected.contentSize.width, k * expected.contentSize.height};
        r.turn = float(expected.turn);
        r.opacity = expected.opacity;
        reference.push_back(r);
    }
    // The colourable sticker was placed second: it lies on top.
    std::stable_sort(reference.begin(), reference.end(),
                     [](const auto& a, const auto& b) { return !a.pattern && b.pattern; });
    // The canvas must have the same stacking as the sorted reference, otherwise overlapping pixels
    // would be composed in another order than they are rendered.
    ASSERT_TRUE(stickers[0]->isColorable == false && stickers[1]->isColorable);

    const auto picture = app.editor->renderFinalPicture(false);
    ASSERT_TRUE(picture);
    // The 400x300 photo fills the box by width: 2048 * 300 / 400 = 1536.
    ASSERT_EQ(picture->pixelWidth(), 2048);
    ASSERT_EQ(picture->pixelHeight(), 1536);
    // The same render with the stickers taken off gives the photo they lie on.
    for (const auto& s : stickers)
        s->removeFromSuperview();
    // Using the editor's own render as the base means the comparison covers just the stickers, not
    // how the photo is scaled. It has to come after the first render, since the stickers are now
    // off the canvas.
    const auto photo = app.editor->renderFinalPicture(false);
    ASSERT_TRUE(photo);
    const auto expected = composeOver(photo, reference);

    int worst = 0, covered = 0;
    for (int y = 0; y < picture->pixelHeight(); ++y)
        for (int x = 0; x < picture->pixelWidth(); ++x) {
            const auto* p = picture->pixelAt(x, y);
            const auto* q = photo->pixelAt(x, y);
            bool differsFromPhoto = false;
            for (int c = 0; c < 4; ++c) {
                const double e = expected[(std::size_t(y) * picture->pixelWidth() + x) * 4 + c];
                // The difference is rounded before it is judged: 2.4 counts as 2 and passes, 2.5
                // counts as 3 and fails.
                const int d = int(std::lround(std::abs(p[c] - e)));
                // A failure is reported only when it beats the worst so far, which keeps a badly
                // wrong picture from printing a message for every pixel.
                if (d > worst) {
                    worst = d;
                    if (worst > 2)
                        ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << int(p[c])
                                      << " rendered, " << e << " composed";
                }
                // The threshold of 8 lies well above the tolerance of 2, so rounding noise is not
                // taken for a sticker. A pixel counts once, however many channels differ.
                differsFromPhoto |= std::abs(p[c] - q[c]) > 8;
            }
            covered += differsFromPhoto;
        }
    EXPECT_LE(worst, 2);
    // The stickers cover a good part of the picture: the comparison is not of the photo alone.
    EXPECT_GT(covered, 200000);
}

// ---- the parent: place, save, and hand over

int runChild(const fs::path& sandbox) {
    // Returns the raw wait status, to be read with the WIFEXITED family, or -1 if the process
    // could not be started. The strings in env own the memory that envp points into, so env must
    // be complete before the pointers are taken and must live until the spawn.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back(std::string(kChildMode) + "=reopen");
    env.push_back(std::string(kChildSandbox) + "=" + sandbox.string());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    // posix_spawn finds the end of the environment by this null pointer; argv ends the same way.
    envp.push_back(nullptr);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    // Limits the child to the one reopening test, which also keeps it from running the parent's
    // test and spawning again.
    std::string filter = "--gtest_filter=StickersChildProcess.Run";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    // Blocks until the child has ended, so the parent's app and its sandbox stay in place
    // meanwhile.
    waitpid(pid, &status, 0);
    return status;
}

// In an ordinary run the variables are unset and this skips. Failed assertions in reopenAndCheck
// make the child exit with a nonzero code, which is how the parent learns of them.
TEST(StickersChildProcess, Run) {
    const char* mode = std::getenv(kChildMode);
    const char* sandbox = std::getenv(kChildSandbox);
    if (!mode || !sandbox) GTEST_SKIP() << "runs only as a child of the cross-process sticker test";
    reopenAndCheck(sandbox);
}

TEST(StickersAcrossProcessesTest, PlacedStickersComeBackInANewProcessAndRenderAsComposedOnTheCpu) {
    StickersAcrossProcesses app;
    if (!app.ready()) GTEST_SKIP() << "no OpenGL ES context on this machine";
    auto project = std::dynamic_pointer_cast<PhotoEditorProject>(
        ProjectManager::shared().createProjectForType(ProjectTypePhotoEditor));
    ASSERT_TRUE(project);
    project->setOriginalImage(filterref::photoLike(400, 300));
    app.showEditor();
    auto& editor = *app.editor;
    // Looks up the active container at each call, so it must be called right after a sticker is
    // added.
    auto active = [] {
        return std::dynamic_pointer_cast<ArtworksContainerView>(
            ResizeableContainerView::getActiveContainerView());
    };

    auto plain = std::make_shared<VRNArtworkInfo>();
    plain->imgArtwork = plainSticker();
    editor.selectedArtworkInfo(plain);
    app.harness->advance(1.0); // the pop-in animation ends
    auto first = active();
    ASSERT_TRUE(first);
    first->setCenter({100, 90});

    auto tinted = std::make_shared<VRNArtworkInfo>();
    tinted->imgArtwork = colourableSticker();
    tinted->isColorable = true;
    editor.selectedArtworkInfo(tinted);
    app.harness->advance(1.0);
    auto second = active();
    // The second check shows that adding a sticker made a new container active rather than leaving
    // the first one selected.
    ASSERT_TRUE(second && second != first);
    // Recoloured and faded from the panel, then turned and scaled as the handles do.
    auto& swatches = editor.artworksPanel->viewColorCollection->arrMuColorProperty;
    auto swatch = std::find_if(swatches.begin(), swatches.end(),
                               [](const auto& p) { return p && p->strColorImageName == kSwatch; });
    ASSERT_NE(swatch, swatches.end());
    editor.artworksPanel->finishColorSelectionWithColorProperty(*swatch);
    // The slider's value is set first because the handler, called directly here, is what follows a
    // change.
    editor.artworksPanel->sldrOpacity->setValue(kOpacity);
    editor.artworksPanel->opacityValueChanged();
    second->flCurrentRotation = kTurn;
    second->setScaleOfContent(kScale);
    second->setCenter({250, 170});
    // Recorded after the last change to either sticker and before saving, so these are the values
    // the saved project should hold.
    const std::vector<PlacedSticker> placed = {placedFrom(*first, 1.0), placedFrom(*second, kOpacity)};
    EXPECT_NEAR(placed[1].turn, kTurn, 1e-9);

    // The app went to the background once (which stores the project's thumbnail and
    // picture, so the project is listed), then the user pressed Save.
    platform::foundation::NotificationCenter::defaultCenter().post(
        ProjectManager::kDidEnterBackgroundNotification);
    app.harness->settle();
    editor.btnSavePressed();
    app.harness->advance(1.0);
    app.harness->settle();
    // The rows and picture files are checked next and then opened by another process, so pending
    // background work has to end first.
    platform::foundation::dispatch::waitForBackgroundWork();
    ASSERT_EQ(app.saveRouter->calls, 1);

    // Two rows, each naming its picture, and both pictures on disk.
    auto rows = ProjectManager::getContext()->fetch(platform::store::FetchRequest("ArtworkDTO"));
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        const auto file = row->value("stickerFileName").toString();
        // Must stop here on an empty name: appending it to the documents folder would give the
        // folder itself, and the existence check would pass.
        ASSERT_FALSE(file.empty());
        EXPECT_TRUE(fs::exists(platform::foundation::Sandbox::documents() / file)) << file;
    }
    writePlaced(app.harness->sandbox() / "placed.txt", placed);

    const int status = runChild(app.harness->sandbox());
    // A failed spawn is caught as well, because -1 does not read as a normal exit.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reopening process failed: " << status;
}

} // namespace
} // namespace tintora
