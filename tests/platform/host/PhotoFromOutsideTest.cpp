// A photo from outside the running app: handed over by a second launch through the sandbox's
// socket, or given on the command line in a terminal when it cannot be opened.

#include "HostFixture.h"

#include "platform/foundation/SandboxLock.h"
#include "platform/foundation/URL.h"
#include "platform/host/CommandLine.h"
#include "platform/host/ExitStatus.h"
#include "platform/host/HostMain.h"
#include "platform/host/PhotoHandoff.h"

#include <algorithm>
#include <sstream>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace hosttest {

using platform::foundation::RunLoop;
using platform::foundation::URL;
using platform::host::CommandLine;
using platform::host::HostMain;
using platform::host::PhotoHandoff;

class PhotoFromOutsideTest : public HostTest {
protected:
    // A photo file the handed-over reading accepts (named as one: its decoding tells the rest).
    std::string photoURL() {
        const auto photo = dir / "a photo.jpg";
        std::ofstream(photo) << "named as a photo";
        return URL::fileURLWithPath(photo.string()).absoluteString();
    }
    // Sends raw bytes to the sandbox's socket and reads the answer line.
    static std::string sendRaw(const std::filesystem::path& sandbox, const std::string& bytes) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = (sandbox / PhotoHandoff::kSocketName).string();
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return "no connection";
        }
        (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        std::string answer;
        char c;
        while (::recv(fd, &c, 1, 0) == 1 && c != '\n')
            answer += c;
        ::close(fd);
        return answer;
    }
};

// The running app's socket is the owner's alone; a photo's file URL handed over reaches the app
// on the main thread; what is no photo file, an over-long message or no listener at all is
// refused and said; the socket goes with the listener, and one left behind is replaced.
TEST_F(PhotoFromOutsideTest, ASecondLaunchHandsItsPhotoToTheRunningApp) {
    const auto sandbox = dir / "sandbox";
    std::filesystem::create_directories(sandbox);
    std::string error;
    EXPECT_FALSE(PhotoHandoff::handOver(sandbox, photoURL(), &error));
    EXPECT_NE(error.find("does not take requests handed over"), std::string::npos) << error;

    std::vector<std::string> opened;
    ASSERT_EQ(platform::foundation::SandboxLock::acquire(sandbox),
              platform::foundation::SandboxLock::Outcome::Held);
    {
        auto listener = PhotoHandoff::listen(
            sandbox, [&](const std::string& url) { opened.push_back(url); }, &error);
        ASSERT_TRUE(listener) << error;
        struct stat st {};
        ASSERT_EQ(::lstat((sandbox / PhotoHandoff::kSocketName).c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        ASSERT_TRUE(PhotoHandoff::handOver(sandbox, photoURL(), &error)) << error;
        EXPECT_TRUE(opened.empty()) << "handed to the app on the main thread";
        RunLoop::main().runDue();
        EXPECT_EQ(opened, std::vector<std::string>{photoURL()});

        for (const std::string& url : {std::string("ozvex://rate"), std::string("a photo.jpg"),
                                       std::string("file://elsewhere/a.jpg")}) {
            EXPECT_FALSE(PhotoHandoff::handOver(sandbox, url, &error)) << url;
            EXPECT_NE(error.find("refused"), std::string::npos) << error;
        }
        EXPECT_EQ(sendRaw(sandbox, std::string(PhotoHandoff::kMaxMessage + 10, 'a')),
                  "refused no complete message came");
        RunLoop::main().runDue();
        EXPECT_EQ(opened.size(), 1u);
    }
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::symlink_status(sandbox / PhotoHandoff::kSocketName)));

    // A socket left by an app that ended without removing it.
    {
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s",
                      (sandbox / PhotoHandoff::kSocketName).c_str());
        ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(stale);
    }
    auto again = PhotoHandoff::listen(
        sandbox, [&](const std::string& url) { opened.push_back(url); }, &error);
    ASSERT_TRUE(again) << error;
    EXPECT_TRUE(PhotoHandoff::handOver(sandbox, photoURL(), &error)) << error;

    // A sandbox whose socket path is longer than a socket address holds.
    const auto deep = dir / std::string(60, 'd') / std::string(60, 'e');
    std::filesystem::create_directories(deep);
    ASSERT_EQ(platform::foundation::SandboxLock::acquire(deep),
              platform::foundation::SandboxLock::Outcome::Held);
    auto far = PhotoHandoff::listen(
        deep, [&](const std::string& url) { opened.push_back(url); }, &error);
    ASSERT_TRUE(far) << error;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(deep / PhotoHandoff::kSocketName)));
    EXPECT_TRUE(PhotoHandoff::handOver(deep, photoURL(), &error)) << error;
}

// The message's bound holds the same at both ends: a message of exactly kMaxMessage bytes (its
// newline included) is read whole and judged on what it says, one byte more is no complete
// message; a second launch sends the first and refuses to send the second.
TEST_F(PhotoFromOutsideTest, TheBoundIsOneNumberAtBothEnds) {
    const auto sandbox = dir / "sandbox";
    std::filesystem::create_directories(sandbox);
    ASSERT_EQ(platform::foundation::SandboxLock::acquire(sandbox),
              platform::foundation::SandboxLock::Outcome::Held);
    std::string error;
    auto listener = PhotoHandoff::listen(
        sandbox, [](const std::string&) {}, &error);
    ASSERT_TRUE(listener) << error;
    const std::string open = "open ", scheme = "file:///";
    // A file URL whose message is `size` bytes.
    auto urlFor = [&](std::size_t size) {
        return scheme + std::string(size - open.size() - scheme.size() - 1, 'a');
    };
    const std::string incomplete = "refused no complete message came";

    const std::string atBound = sendRaw(sandbox, open + urlFor(PhotoHandoff::kMaxMessage) + "\n");
    EXPECT_FALSE(atBound.empty());
    EXPECT_NE(atBound, incomplete) << "a message at the bound is read whole";
    EXPECT_EQ(sendRaw(sandbox, open + urlFor(PhotoHandoff::kMaxMessage + 1) + "\n"), incomplete);

    error.clear();
    PhotoHandoff::handOver(sandbox, urlFor(PhotoHandoff::kMaxMessage), &error);
    EXPECT_EQ(error.find("too long"), std::string::npos) << "sent: " << error;
    EXPECT_EQ(error.find("no complete message"), std::string::npos) << "and read whole: " << error;
    EXPECT_FALSE(PhotoHandoff::handOver(sandbox, urlFor(PhotoHandoff::kMaxMessage + 1), &error));
    EXPECT_NE(error.find("too long"), std::string::npos) << error;
    RunLoop::main().runDue();
}

// Peers that connect and say nothing (another process of the same user) hold up no real
// launch: its photo is taken at once, and the quiet ones are refused, the oldest first once
// too many wait.
TEST_F(PhotoFromOutsideTest, QuietPeersHoldUpNoRealLaunch) {
    const auto sandbox = dir / "sandbox";
    std::filesystem::create_directories(sandbox);
    ASSERT_EQ(platform::foundation::SandboxLock::acquire(sandbox),
              platform::foundation::SandboxLock::Outcome::Held);
    std::vector<std::string> opened;
    std::string error;
    auto listener = PhotoHandoff::listen(
        sandbox, [&](const std::string& url) { opened.push_back(url); }, &error);
    ASSERT_TRUE(listener) << error;
    std::vector<int> quiet;
    for (int i = 0; i < 50; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s",
                      (sandbox / PhotoHandoff::kSocketName).c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            quiet.push_back(fd);
        else
            ::close(fd); // the queue of connections not yet taken is full for now
    }
    ASSERT_GE(quiet.size(), 8u);

    EXPECT_TRUE(PhotoHandoff::handOver(sandbox, photoURL(), &error)) << error;
    RunLoop::main().runDue();
    EXPECT_EQ(opened, std::vector<std::string>{photoURL()});
    for (int fd : quiet)
        ::close(fd);
}

// An app that could not take the folder's lock (its lock file could not be made, say) may share
// the folder with one that runs there: it does not listen, and leaves that app's socket alone.
TEST_F(PhotoFromOutsideTest, WithoutTheLockAnotherAppsSocketIsLeftAlone) {
    const auto sandbox = dir / "sandbox";
    std::filesystem::create_directories(sandbox);
    const int running = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s",
                  (sandbox / PhotoHandoff::kSocketName).c_str());
    ASSERT_EQ(::bind(running, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(running, 1), 0);

    std::string error;
    auto listener = PhotoHandoff::listen(
        sandbox, [](const std::string&) {}, &error);
    EXPECT_FALSE(listener);
    EXPECT_NE(error.find("lock"), std::string::npos) << error;
    listener.reset();
    struct stat st {};
    ASSERT_EQ(::lstat((sandbox / PhotoHandoff::kSocketName).c_str(), &st), 0)
        << "the running app's socket went";
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    const int client = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << "it no longer reaches the running app";
    ::close(client);
    ::close(running);
}

// Started from a terminal, a photo that cannot be opened is told there, with the file and why,
// and nothing starts: the sandbox is not even made.
TEST_F(PhotoFromOutsideTest, FromATerminalAPhotoThatCannotBeOpenedIsToldThere) {
    const auto missing = dir / "missing.jpg";
    for (const std::string& arg :
         {missing.string(), URL::fileURLWithPath(missing.string()).absoluteString()}) {
        std::string error;
        auto cl = CommandLine::parse({"--headless", "--sandbox", (dir / "sandbox").string(), arg}, &error);
        ASSERT_TRUE(cl) << error;
        std::ostringstream err;
        EXPECT_EQ(HostMain::run(*cl, nullptr, err, true), platform::host::ExitFailure);
        EXPECT_EQ(err.str(),
                  "NewTintora: cannot open the photo " + missing.string() + ": there is no such file\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "sandbox"));
    }
}

// Names given on the command line reach the terminal escaped as log lines escape them: an
// escape sequence can neither retitle nor clear the terminal, a newline cannot forge a line.
TEST_F(PhotoFromOutsideTest, NamesToldOnTheTerminalCannotSteerItOrForgeALine) {
    const std::string hostile = (dir / "x\x1b]0;PWNED\a\x1b[2J\nerror forged.jpg").string();
    std::vector<std::string> told;
    std::string error;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--device", hostile}, {"--\x1b[2J"}, {"a.jpg", hostile}, {"zz://\x1b]0;PWNED\a"}}) {
        EXPECT_FALSE(CommandLine::parse(args, &error));
        told.push_back(error);
    }
    auto cl = CommandLine::parse({"--headless", "--sandbox", (dir / "sandbox").string(), hostile}, &error);
    ASSERT_TRUE(cl) << error;
    std::ostringstream err;
    EXPECT_EQ(HostMain::run(*cl, nullptr, err, true), platform::host::ExitFailure);
    told.push_back(err.str().substr(0, err.str().size() - 1));
    for (const auto& message : told) {
        SCOPED_TRACE(message);
        EXPECT_FALSE(std::any_of(message.begin(), message.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x20; }));
        EXPECT_NE(message.find("\\x1b"), std::string::npos);
    }
    EXPECT_NE(told.back().find("\\x1b]0;PWNED\\x07\\x1b[2J\\nerror forged.jpg: there is no such file"),
              std::string::npos);
}

} // namespace hosttest
