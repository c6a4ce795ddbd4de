// The whole app as a user meets it: the built executable, a fresh sandbox, the bundled
// database snapshot and the sample photo library, driven by the walk scripts in scripts/.

#include "platform/graphics/ImageCodec.h"
#include "tests/support/FileSnapshot.h"
#include "tests/support/platform/ImageChecks.h"
#include "tests/support/platform/TempDir.h"
#include "tests/support/platform/XvfbServer.h"

#include "platform/graphics/ImageUtils.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct AppRun {
    int status = -1;
    std::string err;
};

class E2eTest : public ::testing::Test {
protected:
    fs::path dir;
    fs::path sandbox;

    void SetUp() override {
        auto name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_scratch.emplace("tintora-e2e-" + name);
        dir = m_scratch->path();
        sandbox = dir / "sandbox";
    }
    // A failed walk's screenshots and trees stay for a look.
    void TearDown() override {
        if (HasFailure()) m_scratch->keep();
        m_scratch.reset();
    }

    // A copy of a walk script with one word swapped (the crop step's two ways on).
    fs::path script(const std::string& name, const std::string& from = {}, const std::string& to = {}) {
        std::string text = readAll(fs::path(E2E_SCRIPTS_DIR) / name);
        if (!from.empty())
            for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        auto path = dir / name;
        std::ofstream(path) << text;
        return path;
    }

    // Runs the app in `dir` (scripts write their screenshots and trees there), without a
    // display unless one is given.
    AppRun runApp(const std::vector<std::string>& args, const std::string& display = {}) {
        auto errPath = dir / "stderr.txt";
        std::string cmd = "cd " + quote(dir.string()) + " && env -u WAYLAND_DISPLAY ";
        cmd += display.empty() ? "-u DISPLAY " : "DISPLAY=" + quote(display) + " ";
        cmd += quote(NEWTINTORA_EXECUTABLE);
        for (const auto& a : args)
            cmd += " " + quote(a);
        cmd += " >/dev/null 2>" + quote(errPath.string());
        int rc = std::system(cmd.c_str());
        AppRun r;
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.err = readAll(errPath);
        return r;
    }

    std::vector<json> events() const {
        std::vector<json> out;
        std::istringstream lines(readAll(sandbox / "Library" / "Analytics" / "events.jsonl"));
        for (std::string line; std::getline(lines, line);) {
            auto e = json::parse(line, nullptr, false);
            if (!e.is_discarded()) out.push_back(e);
        }
        return out;
    }

    static std::string eventName(const json& e) { return e.value("name", e.value("event", std::string())); }

    const json* firstEvent(const std::vector<json>& all, const std::string& name) const {
        for (const auto& e : all)
            if (eventName(e) == name) return &e;
        return nullptr;
    }

    static std::string attribute(const json& e, const std::string& key) {
        for (const char* field : {"attributes", "parameters", "params"})
            if (e.contains(field) && e[field].contains(key) && e[field][key].is_string())
                return e[field][key].get<std::string>();
        return {};
    }

private:
    std::optional<platform_test::TempDir> m_scratch;
};

// Every text and identifier the tree dump shows, flattened.
void collectLabels(const json& node, std::set<std::string>& out) {
    for (const char* key : {"text", "accessibilityIdentifier", "identifier", "label", "title"})
        if (node.contains(key) && node[key].is_string()) out.insert(node[key].get<std::string>());
    if (node.contains("children"))
        for (const auto& c : node["children"])
            collectLabels(c, out);
}

std::set<std::string> labelsIn(const fs::path& tree) {
    std::set<std::string> out;
    auto j = json::parse(readAll(tree), nullptr, false);
    if (!j.is_discarded()) collectLabels(j, out);
    return out;
}

TEST_F(E2eTest, FreshLaunchReachesTheHomeScreen) {
    auto r = runApp(
        {"--headless", "--sandbox", sandbox.string(), "--script", script("launch_to_home.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto labels = labelsIn(dir / "home-tree.json");
    EXPECT_TRUE(labels.count("tintoraGrid"));
    auto shot = platform::graphics::ImageCodec::decodeFile((dir / "home.png").string());
    ASSERT_TRUE(shot) << shot.error;
    EXPECT_GT(platform_test::distinctColours(shot.image, 5), 8);
    auto all = events();
    EXPECT_TRUE(firstEvent(all, "APP_LAUNCHED"));
}

TEST_F(E2eTest, HomeToSelectiveColourEditorThroughEitherCropButton) {
    for (const char* cropButton : {"btnSkipPressed", "btnDonePressed"}) {
        SCOPED_TRACE(cropButton);
        fs::remove_all(sandbox);
        auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                         script("home_to_selective_colour.script", "btnSkipPressed", cropButton).string()});
        ASSERT_EQ(r.status, 0) << r.err;

        auto all = events();
        std::vector<std::string> order;
        for (const char* name :
             {"NEW_PROJECT_CLICKED", "PICKER_SCREEN", "PHOTO_SELECTED", "PROJECT_STARTED"}) {
            const json* e = firstEvent(all, name);
            ASSERT_TRUE(e) << name << " missing";
            EXPECT_EQ(attribute(*e, "TYPE"), "TINTORA") << name;
        }
        EXPECT_EQ(attribute(*firstEvent(all, "PROJECT_STARTED"), "NEW"), "YES");
        // The picked photo became a project on disk.
        bool original = false;
        for (auto it = fs::recursive_directory_iterator(sandbox); it != fs::recursive_directory_iterator();
             ++it)
            if (it->path().filename().string().find("_original.png") != std::string::npos) original = true;
        EXPECT_TRUE(original);
        EXPECT_TRUE(labelsIn(dir / "editor-tree.json").count("TNEditingViewController"));
        auto shot = platform::graphics::ImageCodec::decodeFile((dir / "editor.png").string());
        ASSERT_TRUE(shot) << shot.error;
        EXPECT_GT(platform_test::distinctColours(shot.image, 5), 8);
    }
}

// Colour measures on a phone screenshot (2 pixels a point), over the editor's canvas.
struct Shot {
    platform::graphics::ImagePtr img;
    explicit Shot(const fs::path& p) {
        auto d = platform::graphics::ImageCodec::decodeFile(p.string());
        if (d) img = d.image;
    }
    // Max − min of the channels: 0 for grey.
    int saturation(int x, int y) const {
        const std::uint8_t* p = img->pixelAt(x, y);
        return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
    }
    int difference(const Shot& o, int x, int y) const {
        const std::uint8_t *a = img->pixelAt(x, y), *b = o.img->pixelAt(x, y);
        return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
    }
};

// Samples every fourth pixel of the rows [top, bottom) points inside the canvas's columns.
template <class F> int countInCanvas(double top, double bottom, F&& f) {
    int n = 0;
    for (int y = int(top * 2); y < int(bottom * 2); y += 4)
        for (int x = 24; x < 726; x += 4)
            if (f(x, y)) ++n;
    return n;
}

TEST_F(E2eTest, SelectiveColourEditSaveAndReopen) {
    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("selective_colour_edit_save_reopen.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    Shot opened(dir / "editor-opened.png"), greyed(dir / "editor-grey-stroke.png"),
        undone(dir / "editor-undone.png"), recoloured(dir / "editor-recoloured.png"),
        reopened(dir / "editor-reopened.png");
    for (const Shot* s : {&opened, &greyed, &undone, &recoloured, &reopened})
        ASSERT_TRUE(s->img);

    // Opened from the automatic mask: the subject (the orange suit) in colour, the photo's
    // left border (a flag, red and blue in the photo) grey.
    const double canvasTop = 160, canvasBottom = 505, panelTop = 400;
    EXPECT_GT(
        countInCanvas(canvasTop, canvasBottom, [&](int x, int y) { return opened.saturation(x, y) > 80; }),
        500);
    int borderColoured = 0;
    for (int y = 330; y < 600; y += 4)
        for (int x = 24; x < 60; x += 2)
            borderColoured += opened.saturation(x, y) > 24;
    EXPECT_LT(borderColoured, 20);

    // The grey stroke took colour away; undo brought every pixel back.
    EXPECT_GT(countInCanvas(
                  canvasTop, canvasBottom,
                  [&](int x, int y) { return opened.saturation(x, y) > 40 && greyed.saturation(x, y) < 12; }),
              40);
    EXPECT_LT(countInCanvas(canvasTop, canvasBottom,
                            [&](int x, int y) { return undone.difference(opened, x, y) > 8; }),
              20);
    // The recolour stroke put colour where there was grey, above the open panel.
    EXPECT_GT(countInCanvas(
                  canvasTop, panelTop,
                  [&](int x, int y) { return recoloured.saturation(x, y) > undone.saturation(x, y) + 40; }),
              40);
    // Reopened from the gallery, the editor shows the edited state.
    EXPECT_LT(countInCanvas(canvasTop, panelTop,
                            [&](int x, int y) { return reopened.difference(recoloured, x, y) > 24; }),
              countInCanvas(canvasTop, panelTop, [](int, int) { return true; }) / 20);
    EXPECT_TRUE(labelsIn(dir / "reopened-tree.json").count("TNEditingViewController"));

    // The project's four image files, the thumbnail half the project image's side.
    std::map<std::string, fs::path> files;
    for (const auto& e : fs::directory_iterator(sandbox / "Documents")) {
        auto name = e.path().filename().string();
        for (const char* kind : {"_original.png", "_thumb.png", "_project.png", "_edited.png"})
            if (name.size() > 40 && name.substr(36) == kind) files[kind] = e.path();
    }
    ASSERT_EQ(files.size(), 4u);
    auto project = platform::graphics::ImageCodec::decodeFile(files["_project.png"].string());
    auto thumb = platform::graphics::ImageCodec::decodeFile(files["_thumb.png"].string());
    ASSERT_TRUE(project && thumb);
    EXPECT_EQ(thumb.image->pixelWidth() * 2, project.image->pixelWidth());

    // The post-save sheet's automatic save and the detail screen's save both reached the
    // album; the detail screen's one records its placement.
    int inAlbum = 0;
    for (const auto& e : fs::directory_iterator(sandbox / "PhotoLibrary" / "Tintora"))
        inAlbum += platform::graphics::ImageCodec::decodeFile(e.path().string()) ? 1 : 0;
    EXPECT_EQ(inAlbum, 2);
    auto all = events();
    const json* saved = firstEvent(all, "PHOTO_SAVED");
    ASSERT_TRUE(saved);
    EXPECT_EQ(attribute(*saved, "PLACEMENT"), "SHARE_MENU");
    EXPECT_EQ(attribute(*saved, "TYPE"), "TINTORA");
    EXPECT_TRUE(firstEvent(all, "SAVED_PROJECT_CLICKED"));
}

// Two projects saved, the store then overwritten with garbage: the relaunched app says so
// on its first screen and names where the damaged file was kept; nothing is lost.
TEST_F(E2eTest, ADamagedStoreIsReportedOnTheFirstScreenAndKeptAsideWithTheImagesUntouched) {
    for (int i = 0; i < 2; ++i) {
        auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                         script("home_to_selective_colour.script").string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const fs::path documents = sandbox / "Documents";
    const auto images = tintora::testing::snapshotFiles(documents);
    int originals = 0;
    for (const auto& [name, print] : images)
        originals += name.find("_original.png") != std::string::npos;
    ASSERT_EQ(originals, 2);

    const fs::path store = sandbox / "Library" / "Application Support" / "CoreDataModels.sqlite";
    ASSERT_TRUE(fs::exists(store));
    std::string garbage = "not a store any more ";
    for (int i = 0; i < 3000; ++i)
        garbage += char('A' + i % 26);
    std::ofstream(store, std::ios::binary | std::ios::trunc) << garbage;

    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("damaged_store_relaunch.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;

    fs::path kept;
    for (const auto& e : fs::directory_iterator(store.parent_path())) {
        const std::string name = e.path().filename().string();
        if (name.rfind("CoreDataModels.sqlite.damaged-", 0) == 0 && !name.ends_with("-wal") &&
            !name.ends_with("-shm"))
            kept = e.path();
    }
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(readAll(kept), garbage);
    auto labels = labelsIn(dir / "damaged-store-tree.json");
    EXPECT_TRUE(labels.count("Your saved projects could not be read."));
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const std::string& l) {
        return l.find(kept.string()) != std::string::npos;
    }));
    EXPECT_EQ(tintora::testing::snapshotFiles(documents), images);
}

// The frame (points, window coordinates) of the first view with that identifier.
bool frameOf(const json& node, const std::string& identifier, double frame[4]) {
    if (node.value("accessibilityIdentifier", std::string()) == identifier && node.contains("frame")) {
        const auto& f = node["frame"];
        frame[0] = f.value("x", 0.0);
        frame[1] = f.value("y", 0.0);
        frame[2] = f.value("width", 0.0);
        frame[3] = f.value("height", 0.0);
        return true;
    }
    if (node.contains("children"))
        for (const auto& c : node["children"])
            if (frameOf(c, identifier, frame)) return true;
    return false;
}

TEST_F(E2eTest, PhotoEditorShowsThePickedPhotoThroughItsChain) {
    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("photo_editor_open.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(labelsIn(dir / "editor-tree.json").count("gpuImageView"));

    // The editor's chain view shows the photo, aspect-fit, as it is (identity table, every
    // tool at its default): its area of the screenshot matches the photo at that size.
    double frame[4] = {0, 0, 0, 0};
    ASSERT_TRUE(frameOf(json::parse(readAll(dir / "editor-tree.json")), "gpuImageView", frame));
    auto shot = platform::graphics::ImageCodec::decodeFile((dir / "editor.png").string());
    auto photo = platform::graphics::ImageCodec::decodeFile(
        (fs::path(TINTORA_RESOURCES_DIR) / "SamplePhotos" / "astronaut.png").string());
    ASSERT_TRUE(shot && photo);
    const double scale = 2; // the phone profile's screen scale
    const double fit = std::min(frame[2] / photo.image->size().width, frame[3] / photo.image->size().height);
    const int w = int(std::lround(photo.image->size().width * fit * scale));
    const int h = int(std::lround(photo.image->size().height * fit * scale));
    const int x0 = int(std::lround((frame[0] + (frame[2] - w / scale) / 2) * scale));
    const int y0 = int(std::lround((frame[1] + (frame[3] - h / scale) / 2) * scale));
    ASSERT_GT(w, 100);
    ASSERT_LE(x0 + w, shot.image->pixelWidth());
    ASSERT_LE(y0 + h, shot.image->pixelHeight());
    auto expected = platform::graphics::ImageUtils::resize(photo.image, w, h);
    double sum = 0;
    long n = 0;
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x) {
            const std::uint8_t* a = shot.image->pixelAt(x0 + x, y0 + y);
            const std::uint8_t* b = expected->pixelAt(x, y);
            for (int k = 0; k < 3; ++k)
                sum += std::abs(int(a[k]) - int(b[k]));
            n += 3;
        }
    EXPECT_LE(sum / n, 2.0);

    // Back on the home screen; the project is in the store and was announced.
    EXPECT_TRUE(labelsIn(dir / "back-tree.json").count("photoEditGrid"));
    std::string guid;
    for (const auto& e : fs::directory_iterator(sandbox / "Documents")) {
        auto name = e.path().filename().string();
        if (name.size() > 36 && name.substr(36) == "_original.png") guid = name.substr(0, 36);
    }
    ASSERT_FALSE(guid.empty());
    std::string store;
    for (auto it = fs::recursive_directory_iterator(sandbox); it != fs::recursive_directory_iterator();
         ++it) {
        const auto name = it->path().filename().string();
        if (name.find("CoreDataModels") != std::string::npos) store += readAll(it->path());
    }
    EXPECT_NE(store.find(guid), std::string::npos);
    const auto all = events();
    const json* started = firstEvent(all, "PROJECT_STARTED");
    ASSERT_TRUE(started);
    EXPECT_EQ(attribute(*started, "TYPE"), "EDIT");
}

// The real window host on a private X server reaches the same home screen (its displays
// apart from the host tests' ones, which may run at the same time).
TEST_F(E2eTest, WindowOnAVirtualDisplayReachesTheHomeScreen) {
    platform_test::XvfbServer x(150);
    if (!x.start()) GTEST_SKIP() << "no Xvfb on this machine";
    auto r = runApp({"--sandbox", sandbox.string(), "--script", script("launch_to_home.script").string()},
                    x.display());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(labelsIn(dir / "home-tree.json").count("tintoraGrid"));
    auto shot = platform::graphics::ImageCodec::decodeFile((dir / "home.png").string());
    ASSERT_TRUE(shot) << shot.error;
    EXPECT_GT(platform_test::distinctColours(shot.image, 5), 8);
}

} // namespace
