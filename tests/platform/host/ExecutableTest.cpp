// Runs the built NewTintora executable as a user or CI would.

#include "HostFixture.h"

#include "platform/foundation/SandboxLock.h"
#include "platform/host/PhotoHandoff.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>

namespace hosttest {

#ifdef NEWTINTORA_EXECUTABLE

namespace {

struct Run {
    int status = -1;
    std::string err;
};

std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Without a display, so nothing can open a window by accident (`display`, when given, names one
// that need not exist).
Run runApp(const std::vector<std::string>& args, const std::filesystem::path& dir,
           const std::string& display = {}) {
    auto errPath = dir / "stderr.txt";
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " +
                      (display.empty() ? std::string() : "DISPLAY=" + quote(display) + " ") +
                      quote(NEWTINTORA_EXECUTABLE);
    for (const auto& a : args)
        cmd += " " + quote(a);
    cmd += " >/dev/null 2>" + quote(errPath.string());
    int rc = std::system(cmd.c_str());
    Run r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream in(errPath);
    std::ostringstream s;
    s << in.rdbuf();
    r.err = s.str();
    return r;
}

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

class ExecutableTest : public HostTest {};

TEST_F(ExecutableTest, HeadlessScriptWaitsDumpsTheTreeAndWritesTheScreenshot) {
    auto script = dir / "script.txt";
    auto tree = dir / "tree.json";
    auto shot = dir / "shot.png";
    std::ofstream(script) << "# launch and look\nwait 2\ndump-tree " << tree.string() << "\n";
    auto r = runApp({"--headless", "--script", script.string(), "--screenshot", shot.string(), "--sandbox",
                     (dir / "sandbox").string(), "ozvex://rate"},
                    dir);
    ASSERT_EQ(r.status, 0) << r.err;
    auto dumped = nlohmann::json::parse(readAll(tree), nullptr, false);
    ASSERT_FALSE(dumped.is_discarded());
    EXPECT_EQ(dumped["class"], "UIWindow");
    EXPECT_EQ(dumped["frame"]["width"], 375);
    EXPECT_FALSE(dumped["children"].empty());
    auto decoded = platform::graphics::ImageCodec::decodeFile(shot.string());
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded.image->pixelWidth(), 750);
    EXPECT_EQ(decoded.image->pixelHeight(), 1334);
    EXPECT_GT(distinctColours(decoded.image, 3), 1);
}

// `--trace` puts the app's timing spans in the log with the thread they ran on (the launch
// decodes the home screen's pictures on worker threads); without it there are none.
TEST_F(ExecutableTest, TraceLogsTimingSpansOnlyWhenAskedFor) {
    auto script = dir / "script.txt";
    std::ofstream(script) << "wait 2\n";
    for (bool trace : {true, false}) {
        std::vector<std::string> args = {"--headless", "--script", script.string(), "--sandbox",
                                         (dir / ("sandbox" + std::to_string(trace))).string()};
        if (trace) args.insert(args.begin(), "--trace");
        auto r = runApp(args, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        std::smatch line;
        const bool found = std::regex_search(
            r.err, line, std::regex(R"(info trace decode [0-9]+\.[0-9]{2} ms \[(main|thread [0-9]+)\])"));
        EXPECT_EQ(found, trace) << r.err.substr(0, 2000);
        EXPECT_EQ(r.err.find("info trace ") != std::string::npos, trace);
    }
}

TEST_F(ExecutableTest, HeadlessWithoutScriptRunsAndShootsTheChosenDevice) {
    auto shot = dir / "notch.png";
    auto r = runApp({"--headless", "--device", "notch", "--screenshot", shot.string(), "--sandbox",
                     (dir / "sandbox").string()},
                    dir);
    ASSERT_EQ(r.status, 0) << r.err;
    auto decoded = platform::graphics::ImageCodec::decodeFile(shot.string());
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded.image->pixelWidth(), 1170);
    EXPECT_EQ(decoded.image->pixelHeight(), 2532);
}

TEST_F(ExecutableTest, FailuresGiveTheirExitStatusAndAClearMessage) {
    auto bad = dir / "bad.txt";
    std::ofstream(bad) << "wait 0\nfly 1 2\n";
    auto unmet = dir / "unmet.txt";
    std::ofstream(unmet) << "expect-label Nothing like this\n";
    auto sandbox = (dir / "sandbox").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* mentions;
    };
    const Case cases[] = {
        {{"--sandbox", sandbox}, 1, "--headless"}, // no display
        {{"--headless", "--bogus"}, 2, "unknown option --bogus"},
        {{"--headless", "https://example.com/a.jpg"}, 2, "neither a photo file nor a link of the app"},
        {{"--headless", "--sandbox", sandbox, "--script", bad.string()}, 2, "line 2"},
        {{"--headless", "--sandbox", sandbox, "--script", (dir / "none.txt").string()}, 2, "cannot read"},
        {{"--headless", "--sandbox", sandbox, "--script", unmet.string()}, 3, "line 1"},
        {{"--headless", "--sandbox", sandbox, "--photo-library", (dir / "none").string()}, 1, "not a folder"},
    };
    for (const auto& c : cases) {
        auto r = runApp(c.args, dir);
        EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    }
}

// A launcher clicked again while the app runs on the folder brings the running app's window to
// the front and ends at once with status 0; a launch that asks for more than the app still
// says the folder is taken.
TEST_F(ExecutableTest, ASecondPlainLaunchRaisesTheRunningWindow) {
    const auto sandbox = dir / "sandbox";
    std::filesystem::create_directories(sandbox);
    ASSERT_EQ(platform::foundation::SandboxLock::acquire(sandbox),
              platform::foundation::SandboxLock::Outcome::Held);
    int raised = 0;
    std::string error;
    auto listener = platform::host::PhotoHandoff::listen(
        sandbox, [](const std::string&) {}, [&] { ++raised; }, &error);
    ASSERT_TRUE(listener) << error;
    // The second launch stops before it would connect to the display.
    auto r = runApp({"--sandbox", sandbox.string()}, dir, ":4242");
    EXPECT_EQ(r.status, 0) << r.err;
    platform::foundation::RunLoop::main().runDue();
    EXPECT_EQ(raised, 1);
    r = runApp({"--sandbox", sandbox.string(), "--screenshot", (dir / "shot.png").string()}, dir, ":4242");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("already running"), std::string::npos) << r.err;
    platform::foundation::RunLoop::main().runDue();
    EXPECT_EQ(raised, 1);

    // An app that cannot raise its window refuses, and the second launch says so.
    listener = platform::host::PhotoHandoff::listen(
        sandbox, [](const std::string&) {}, &error);
    ASSERT_TRUE(listener) << error;
    r = runApp({"--sandbox", sandbox.string()}, dir, ":4242");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("It did not come to the front"), std::string::npos) << r.err;
}

// The launcher users start sets the heap's tunable and becomes the program beside it with the
// same arguments; a tunable the caller already chose is kept; without the program it says so.
// A stand-in program beside a copy of the launcher prints what it was given.
TEST_F(ExecutableTest, LauncherStartsTheProgramBesideItWithTheHeapTunable) {
    const auto folder = dir / "launcher";
    std::filesystem::create_directories(folder);
    const auto launcher = folder / "NewTintora";
    std::filesystem::copy_file(NEWTINTORA_EXECUTABLE, launcher);
    const auto out = dir / "out.txt";
    auto launch = [&](const std::string& environment) {
        std::string cmd = "env -u GLIBC_TUNABLES " + environment + " " + quote(launcher.string()) +
                          " --headless 'two words' >" + quote(out.string()) + " 2>&1";
        const int rc = std::system(cmd.c_str());
        return std::make_pair(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, readAll(out));
    };

    auto missing = launch("");
    EXPECT_EQ(missing.first, 127);
    EXPECT_NE(missing.second.find("cannot start " + (folder / "NewTintora-app").string()), std::string::npos)
        << missing.second;

    const auto program = folder / "NewTintora-app";
    std::ofstream(program) << "#!/bin/sh\nprintf '%s|' \"$GLIBC_TUNABLES\" \"$@\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    struct Case {
        std::string environment, expected;
    };
    for (const Case& c : std::vector<Case>{
             {"", "glibc.malloc.hugetlb=1|--headless|two words|"},
             {"GLIBC_TUNABLES=glibc.malloc.arena_max=2",
              "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1|--headless|two words|"},
             {"GLIBC_TUNABLES=glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0|--headless|two words|"},
         }) {
        auto run = launch(c.environment);
        EXPECT_EQ(run.first, 0) << c.environment;
        EXPECT_EQ(run.second, c.expected) << c.environment;
    }
}

#endif

} // namespace hosttest
