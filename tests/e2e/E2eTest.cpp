// The whole app as a user meets it: the built executable, a fresh sandbox, the bundled
// database snapshot and the sample photo library, driven by the walk scripts in scripts/.

#include "platform/graphics/ImageCodec.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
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
        dir = fs::temp_directory_path() / ("tintora-e2e-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        sandbox = dir / "sandbox";
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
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
        for (const auto& a : args) cmd += " " + quote(a);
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
};

// Every text and identifier the tree dump shows, flattened.
void collectLabels(const json& node, std::set<std::string>& out) {
    for (const char* key : {"text", "accessibilityIdentifier", "identifier", "label", "title"})
        if (node.contains(key) && node[key].is_string()) out.insert(node[key].get<std::string>());
    if (node.contains("children"))
        for (const auto& c : node["children"]) collectLabels(c, out);
}

std::set<std::string> labelsIn(const fs::path& tree) {
    std::set<std::string> out;
    auto j = json::parse(readAll(tree), nullptr, false);
    if (!j.is_discarded()) collectLabels(j, out);
    return out;
}

int distinctColours(const platform::graphics::ImagePtr& img, int step = 5) {
    std::set<std::uint32_t> seen;
    for (int y = 0; y < img->pixelHeight(); y += step)
        for (int x = 0; x < img->pixelWidth(); x += step) {
            const std::uint8_t* p = img->pixelAt(x, y);
            seen.insert(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16);
        }
    return int(seen.size());
}

TEST_F(E2eTest, FreshLaunchReachesTheHomeScreen) {
    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("launch_to_home.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto labels = labelsIn(dir / "home-tree.json");
    EXPECT_TRUE(labels.count("tintoraGrid"));
    auto shot = platform::graphics::ImageCodec::decodeFile((dir / "home.png").string());
    ASSERT_TRUE(shot) << shot.error;
    EXPECT_GT(distinctColours(shot.image), 8);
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
        for (const char* name : {"NEW_PROJECT_CLICKED", "PICKER_SCREEN", "PHOTO_SELECTED", "PROJECT_STARTED"}) {
            const json* e = firstEvent(all, name);
            ASSERT_TRUE(e) << name << " missing";
            EXPECT_EQ(attribute(*e, "TYPE"), "TINTORA") << name;
        }
        EXPECT_EQ(attribute(*firstEvent(all, "PROJECT_STARTED"), "NEW"), "YES");
        // The picked photo became a project on disk.
        bool original = false;
        for (auto it = fs::recursive_directory_iterator(sandbox); it != fs::recursive_directory_iterator(); ++it)
            if (it->path().filename().string().find("_original.png") != std::string::npos) original = true;
        EXPECT_TRUE(original);
        auto shot = platform::graphics::ImageCodec::decodeFile((dir / "editor.png").string());
        ASSERT_TRUE(shot) << shot.error;
        EXPECT_GT(distinctColours(shot.image), 8);
    }
}

// The real window host on a private X server reaches the same home screen.
class XServer {
public:
    bool start() {
        if (!fs::exists("/usr/bin/Xvfb")) return false;
        for (int n = 150; n < 200 && m_pid <= 0; ++n) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            std::string disp = ":" + std::to_string(n);
            std::vector<std::string> args = {"/usr/bin/Xvfb", disp, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t fa;
            posix_spawn_file_actions_init(&fa);
            posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
            pid_t pid = 0;
            bool spawned = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0;
            posix_spawn_file_actions_destroy(&fa);
            if (!spawned) continue;
            // The server is ready once its socket exists (polled on the real clock: it is
            // another process, not part of the app under test).
            for (int i = 0; i < 100 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(n)); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == 0 && fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
                m_pid = pid;
                m_display = disp;
            } else {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, &status, 0);
            }
        }
        return m_pid > 0;
    }
    const std::string& display() const { return m_display; }
    ~XServer() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

TEST_F(E2eTest, WindowOnAVirtualDisplayReachesTheHomeScreen) {
    XServer x;
    if (!x.start()) GTEST_SKIP() << "no Xvfb on this machine";
    auto r = runApp({"--sandbox", sandbox.string(), "--script", script("launch_to_home.script").string()},
                    x.display());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(labelsIn(dir / "home-tree.json").count("tintoraGrid"));
    auto shot = platform::graphics::ImageCodec::decodeFile((dir / "home.png").string());
    ASSERT_TRUE(shot) << shot.error;
    EXPECT_GT(distinctColours(shot.image), 8);
}

} // namespace
