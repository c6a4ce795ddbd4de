// The main screens (home, picker, the selective-colour editor, post-save, detail) and the
// editors' main screens (the crop step, photo editor, double exposure, split colour, photo
// pop, background blur, the collage start screen and editor) on the three device profiles
// compared with reviewed screenshots in tests/fixtures/screens/<device>/<screen>.png, so a
// layout or artwork regression fails.
// A pixel differs when a channel moves by more than kPixelTolerance; a screen fails when more
// than kDifferingShare of its pixels differ. Each walk also fails on any image name the app
// asked for and did not find.
//
// To accept new screenshots after a reviewed change: scripts/update-screen-goldens
// (sets TINTORA_UPDATE_SCREEN_GOLDENS=1, which writes the goldens instead of comparing).
//
// The same walks audit every screen they reach (the driver's `audit` command: reachable and
// answering controls, text that fits, no stray overlap, nothing showing through, contrast).
// A finding fails the walk unless the exception table below names it with the words that set
// the value, or it is listed in tests/fixtures/screens/audit-open-findings.txt, the findings
// not yet mended (one "device · screen · view path · rule" a line; the list only shrinks).

#include "E2eSupport.h"
#include "ServerConfiguration.h"
#include "tests/support/AuditExceptions.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {
namespace {

constexpr int kPixelTolerance = 24;
constexpr double kDifferingShare = 0.005;

struct GoldenDiff {
    bool sameSize = false;
    double differingShare = 1;
};

GoldenDiff compareWithGolden(const platform::graphics::ImagePtr& shot,
                             const platform::graphics::ImagePtr& golden) {
    GoldenDiff d;
    if (!shot || !golden || shot->pixelWidth() != golden->pixelWidth() ||
        shot->pixelHeight() != golden->pixelHeight())
        return d;
    d.sameSize = true;
    std::size_t differing = 0;
    const std::size_t n = static_cast<std::size_t>(shot->pixelWidth()) * shot->pixelHeight();
    const std::uint8_t *a = shot->data(), *b = golden->data();
    for (std::size_t i = 0; i < n; ++i, a += 4, b += 4)
        for (int c = 0; c < 4; ++c)
            if (std::abs(a[c] - b[c]) > kPixelTolerance) {
                ++differing;
                break;
            }
    d.differingShare = double(differing) / double(n);
    return d;
}

bool excepted(const std::string& screen, const std::string& path, const std::string& rule) {
    return !screen.empty() && auditexceptions::excepted(screen, path, rule);
}

std::set<std::string> openAuditFindings() {
    return auditexceptions::openFindings(fs::path(SCREEN_GOLDENS_DIR) / "audit-open-findings.txt");
}

// The walk's audit findings that are neither excepted nor known open, one a line.
std::string newAuditFindings(const std::string& device, const std::string& err) {
    static const std::string kSep = " · ";
    const auto open = openAuditFindings();
    std::istringstream lines(err);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("audit: ", 0) != 0) continue;
        std::vector<std::string> parts;
        std::string rest = line.substr(7);
        for (std::size_t at; (at = rest.find(kSep)) != std::string::npos;) {
            parts.push_back(rest.substr(0, at));
            rest = rest.substr(at + kSep.size());
        }
        parts.push_back(rest);
        if (parts.size() != 4) continue; // a screen's summary line
        if (excepted(parts[0], parts[1], parts[2])) continue;
        if (open.count(device + kSep + parts[0] + kSep + parts[1] + kSep + parts[2])) continue;
        out += device + kSep + line.substr(7) + "\n";
    }
    return out;
}

// A photo of the walk's library: a sample photo, under its own name or another.
struct LibraryPhoto {
    std::string source, name;
    LibraryPhoto(const char* sample) : source(sample), name(sample) {}
    LibraryPhoto(std::string sample, std::string as) : source(std::move(sample)), name(std::move(as)) {}
};

class ScreenGoldens : public E2eTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Runs `scriptName` on this device over a library of `photos` (sample photos, given
    // distinct times so the picker's order is the same on every run) and compares each of
    // `screens` with its reviewed screenshot, or writes the goldens when asked to.
    void walkAndCompare(const char* scriptName, const std::vector<LibraryPhoto>& photos,
                        const std::vector<std::string>& screens,
                        const std::vector<std::string>& moreArgs = {}) {
        const std::string device = GetParam();
        const fs::path library = dir / "library";
        fs::create_directories(library);
        auto time = fs::file_time_type::clock::now() - std::chrono::hours(24);
        for (const auto& photo : photos) {
            fs::copy_file(fs::path(TINTORA_SAMPLE_PHOTOS_DIR) / photo.source, library / photo.name);
            fs::last_write_time(library / photo.name, time);
            time += std::chrono::hours(1);
        }
        std::vector<std::string> args = {"--headless",     "--device",       device,
                                         "--sandbox",      sandbox.string(), "--photo-library",
                                         library.string(), "--script",       script(scriptName).string()};
        args.insert(args.end(), moreArgs.begin(), moreArgs.end());
        auto run = runApp(args);
        ASSERT_EQ(run.status, 0) << run.err;
        // Every image a screen asked for exists: the loader reports a missing one on the log.
        EXPECT_EQ(run.err.find("Missing image"), std::string::npos) << run.err;
        EXPECT_EQ(newAuditFindings(device, run.err), "")
            << "the screen audit found (screen · view path · rule · value)";

        // The editors open on the automatic mask, and the goldens were taken with the person
        // network; without its model the heuristic paints a different subject.
        if (!screens.empty() && !fs::exists(PERSON_MODEL_FILE))
            GTEST_SKIP() << "the person-segmentation model is not installed (run scripts/setup where npm "
                            "reaches its registry); the goldens show its mask";

        const bool update = std::getenv("TINTORA_UPDATE_SCREEN_GOLDENS") != nullptr;
        const fs::path goldenDir = fs::path(SCREEN_GOLDENS_DIR) / device;
        for (const auto& screen : screens) {
            SCOPED_TRACE(screen);
            const fs::path shotPath = dir / (screen + ".png");
            const fs::path goldenPath = goldenDir / (screen + ".png");
            Shot shot(shotPath);
            ASSERT_TRUE(shot.img) << "no screenshot " << shotPath;
            // Goldens are kept at one pixel per point (area-averaged), small enough for the
            // repository and still sharp enough to show a moved view or a missing icon.
            const double deviceScale = device == "notch" ? 3 : 2;
            auto reduced = platform::graphics::ImageUtils::resize(
                shot.img, int(std::lround(shot.img->pixelWidth() / deviceScale)),
                int(std::lround(shot.img->pixelHeight() / deviceScale)));
            ASSERT_TRUE(reduced);
            if (update) {
                fs::create_directories(goldenDir);
                auto png = platform::graphics::ImageCodec::encodePNG(reduced->withScale(1.0), {9, -1});
                std::string error;
                ASSERT_TRUE(platform::graphics::ImageCodec::writeFileAtomically(goldenPath.string(),
                                                                                png.bytes, error))
                    << error;
                continue;
            }
            Shot golden(goldenPath);
            ASSERT_TRUE(golden.img) << "no reviewed screenshot " << goldenPath
                                    << "; run scripts/update-screen-goldens and review the result";
            auto diff = compareWithGolden(reduced, golden.img);
            EXPECT_TRUE(diff.sameSize) << "screen size changed";
            EXPECT_LE(diff.differingShare, kDifferingShare)
                << "compare " << shotPath << " with " << goldenPath;
        }
    }
};

TEST_P(ScreenGoldens, MainScreensMatchTheReviewedScreenshots) {
    // A library of one photo, so the picker's grid is the same on every run.
    walkAndCompare("screens_tour.script", {"astronaut.png"},
                   {"home", "picker", "editor", "editor-recolour", "post-save", "detail"});
}

TEST_P(ScreenGoldens, EditorScreensMatchTheReviewedScreenshots) {
    walkAndCompare("editors_tour.script", {"astronaut.png", "coffee.png", "rocket.jpg"},
                   {"crop", "photo-editor", "double-exposure", "split-colour", "photo-pop", "background-blur",
                    "collage-start", "collage-editor"});
}

// The sheets and panels beyond the main screens have no reviewed screenshots; the walk
// audits them.
TEST_P(ScreenGoldens, PanelsPassTheAudit) {
    walkAndCompare("panels_tour.script", {"astronaut.png", "coffee.png", "rocket.jpg", "chelsea.png"}, {});
}

// The screens and states no other walk reaches (settings, the pages and sheets it opens,
// the maker's apps, the navigation drawer, the post-save sheet's share sheet and store
// sheet, the server tools, the catalogue at rest and scrolled, the picker's album list and
// the plain grid screen, which no screen opens, and the collage start screen after a tenth
// pick) pass the audit.
TEST_P(ScreenGoldens, ScreensTheOtherWalksLeaveOutPassTheAudit) {
    std::vector<LibraryPhoto> photos = {"astronaut.png", "coffee.png", "rocket.jpg", "chelsea.png"};
    const char* samples[] = {"astronaut.png", "coffee.png", "rocket.jpg", "chelsea.png"};
    // Ten more to pick (their names keep the sample's kind of file).
    for (int i = 1; i <= 10; ++i) {
        const std::string sample = samples[i % 4];
        photos.emplace_back(sample, (i < 10 ? "pick0" : "pick") + std::to_string(i) +
                                        fs::path(sample).extension().string());
    }
    walkAndCompare("more_screens_tour.script", photos, {});
}

// The launch overlay (met only in a run's first seconds) and the colourisation tool's
// before/after result (met only with its server answering) pass the audit.
TEST_P(ScreenGoldens, LaunchOverlayAndColourisationResultPassTheAudit) {
    ASSERT_TRUE(test_support::TestCertificates::shared().ok);
    test_support::ProcessingServer server;
    const auto configuration = writeServerConfiguration(server, dir);
    walkAndCompare("launch_and_colorize_result_tour.script", {"chelsea.png"}, {}, configuration.arguments());
    EXPECT_EQ(server.uploads, 1) << "the result came from the server";
}

INSTANTIATE_TEST_SUITE_P(Devices, ScreenGoldens, ::testing::Values("phone", "notch", "pad"));

} // namespace
} // namespace e2e
