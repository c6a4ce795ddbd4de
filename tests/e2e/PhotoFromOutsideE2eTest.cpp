// A photo opened from outside the app, in a real window on a private X server: given on the
// command line, handed over by a second launch while the app runs (which raises the window),
// and dropped on the window. Each opens the editor on it, and leaving the editor comes back to
// the home screen, as it does for a photo picked from the library. One launch of the app
// walks all three (photo_from_outside.script); the test plays the second launch and the drop
// when the walk asks for them.

#include "E2eSupport.h"

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifdef TINTORA_E2E_HAS_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

#ifdef TINTORA_E2E_HAS_X11
// The desktop as the test sees it: the app's window found by its process, a window of the
// test's own to cover it, and a drag-and-drop source (the window system's drop protocol, a
// file URI list) to drop a file on it.
class Desktop {
public:
    explicit Desktop(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {}
    ~Desktop() {
        if (m_display) XCloseDisplay(m_display);
    }
    bool open() const { return m_display != nullptr; }

    // The top-level window of process `pid`.
    Window windowOf(pid_t pid) {
        const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        Window root = DefaultRootWindow(m_display), parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (!XQueryTree(m_display, root, &root, &parent, &children, &count)) return 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                   &items, &after, &data) == Success &&
                data && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid)
                found = children[i];
            if (data) XFree(data);
        }
        if (children) XFree(children);
        return found;
    }

    // A window of the test's own, mapped over the whole screen (above the app's).
    Window cover() {
        const int screen = DefaultScreen(m_display);
        Window w =
            XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0,
                                DisplayWidth(m_display, screen), DisplayHeight(m_display, screen), 0, 0, 0);
        XMapRaised(m_display, w);
        XSync(m_display, False);
        return w;
    }

    // Whether `upper` is stacked above `lower` among the root's children.
    bool isAbove(Window upper, Window lower) {
        Window root = DefaultRootWindow(m_display), parent = 0, *children = nullptr;
        unsigned count = 0;
        XSync(m_display, False);
        if (!XQueryTree(m_display, root, &root, &parent, &children, &count)) return false;
        int up = -1, low = -1;
        for (unsigned i = 0; i < count; ++i) {
            if (children[i] == upper) up = int(i);
            if (children[i] == lower) low = int(i);
        }
        if (children) XFree(children);
        return up >= 0 && low >= 0 && up > low; // bottom to top
    }

    // Drags `uris` (a text/uri-list) onto `target` and drops it there; true once the target
    // said it finished with the drop.
    bool drop(Window target, const std::string& uris, std::string* trace) {
        Display* d = m_display;
        auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
        const Atom selection = atom("XdndSelection"), enter = atom("XdndEnter"),
                   position = atom("XdndPosition"), status = atom("XdndStatus"), dropped = atom("XdndDrop"),
                   finished = atom("XdndFinished"), copy = atom("XdndActionCopy"),
                   uriList = atom("text/uri-list");
        Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d, selection, source, CurrentTime);
        auto send = [&](Atom type, long l1, long l2, long l3, long l4) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.display = d;
            e.xclient.window = target;
            e.xclient.message_type = type;
            e.xclient.format = 32;
            e.xclient.data.l[0] = static_cast<long>(source);
            e.xclient.data.l[1] = l1;
            e.xclient.data.l[2] = l2;
            e.xclient.data.l[3] = l3;
            e.xclient.data.l[4] = l4;
            XSendEvent(d, target, False, NoEventMask, &e);
            XFlush(d);
        };
        XWindowAttributes attributes{};
        XGetWindowAttributes(d, target, &attributes);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(d, target, DefaultRootWindow(d), attributes.width / 2, attributes.height / 2,
                              &x, &y, &child);
        send(enter, 5L << 24, static_cast<long>(uriList), 0, 0);
        send(position, 0, (long(x) << 16) | long(y), CurrentTime, static_cast<long>(copy));
        bool accepted = false, done = false, sentDrop = false;
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!done && Clock::now() < deadline) {
            if (!XPending(d)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == ClientMessage && e.xclient.message_type == status) {
                accepted = (e.xclient.data.l[1] & 1) != 0;
                *trace += accepted ? "status:accepted " : "status:refused ";
                if (accepted && !sentDrop) {
                    send(dropped, 0, CurrentTime, 0, 0);
                    sentDrop = true;
                }
            } else if (e.type == SelectionRequest) {
                const XSelectionRequestEvent& request = e.xselectionrequest;
                XEvent answer{};
                answer.xselection.type = SelectionNotify;
                answer.xselection.display = d;
                answer.xselection.requestor = request.requestor;
                answer.xselection.selection = request.selection;
                answer.xselection.target = request.target;
                answer.xselection.time = request.time;
                answer.xselection.property = None;
                if (request.target == uriList) {
                    XChangeProperty(d, request.requestor, request.property, uriList, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(uris.data()), int(uris.size()));
                    answer.xselection.property = request.property;
                }
                XSendEvent(d, request.requestor, False, NoEventMask, &answer);
                XFlush(d);
                *trace += "selection ";
            } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
                *trace += "finished";
                done = true;
            }
        }
        XDestroyWindow(d, source);
        XSync(d, False);
        return done;
    }

private:
    Display* m_display;
};
#endif

// Polls for `file` while `pid` runs; false when the app ended or the time ran out first.
bool waitFor(const fs::path& file, pid_t pid, int* status, bool* ended) {
    const auto deadline = Clock::now() + std::chrono::minutes(3);
    while (!fs::exists(file) && Clock::now() < deadline) {
        if (::waitpid(pid, status, WNOHANG) == pid) {
            *ended = true;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fs::exists(file);
}

} // namespace

TEST_F(E2eTest, APhotoFromOutsideOpensTheEditorAndLeavingItReturnsHome) {
    platform_test::XvfbServer x(160);
    if (!x.start()) GTEST_SKIP() << "no Xvfb on this machine";
    const fs::path photo = dir / "photos" / "from outside.jpg";
    fs::create_directories(photo.parent_path());
    fs::copy_file(fs::path(TINTORA_SAMPLE_PHOTOS_DIR) / "rocket.jpg", photo);

    // The app, started as runApp starts it, but left running while the test plays its part.
    std::vector<std::string> args{NEWTINTORA_EXECUTABLE,
                                  "--sandbox",
                                  sandbox.string(),
                                  "--script",
                                  script("photo_from_outside.script").string(),
                                  photo.string()};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        const std::string var(*e);
        if (var.rfind("DISPLAY=", 0) != 0 && var.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            var.rfind("XDG_PICTURES_DIR=", 0) != 0)
            envStrings.push_back(var);
    }
    envStrings.push_back("XDG_PICTURES_DIR=" + (dir / "no-Pictures").string());
    envStrings.push_back("DISPLAY=" + x.display());
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const fs::path errFile = dir / "app-stderr.txt"; // runApp writes stderr.txt
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    struct Reap {
        pid_t pid;
        bool done = false;
        ~Reap() {
            if (done) return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reap{pid};
    int status = 0;
    bool ended = false;

    // 1. The photo given on the command line: its editor, then home after Back.
    ASSERT_TRUE(waitFor(dir / "second-launch-ready.json", pid, &status, &ended)) << readAll(errFile);
    EXPECT_TRUE(labelsIn(dir / "argument-editor-tree.json").count("TNEditingViewController"));
    EXPECT_TRUE(labelsIn(dir / "back-home-tree.json").count("tintoraGrid"))
        << "home, not the blank start screen";

    // 2. A second launch with the photo hands it over and ends at once; the running app's
    // window comes up over the window covering it.
#ifdef TINTORA_E2E_HAS_X11
    Desktop desktop(x.display());
    ASSERT_TRUE(desktop.open());
    const Window app = desktop.windowOf(pid);
    ASSERT_NE(app, 0u) << "the app's window";
    const Window cover = desktop.cover();
    EXPECT_TRUE(desktop.isAbove(cover, app));
#endif
    const auto started = Clock::now();
    auto second = runApp({"--sandbox", sandbox.string(), photo.string()}, x.display());
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(10))
        << "the second launch ends once it handed over";
    ASSERT_TRUE(waitFor(dir / "drop-ready.json", pid, &status, &ended)) << readAll(errFile);
    EXPECT_TRUE(labelsIn(dir / "handed-editor-tree.json").count("TNEditingViewController"));
    EXPECT_TRUE(labelsIn(dir / "saved-home-tree.json").count("tintoraGrid"))
        << "home after the post-save sheet";
#ifdef TINTORA_E2E_HAS_X11
    EXPECT_TRUE(desktop.isAbove(app, cover)) << "the window was raised";

    // 3. The photo dropped on the window.
    std::string trace;
    const std::string uri = "file://" + (dir / "photos").string() + "/from%20outside.jpg\r\n";
    EXPECT_TRUE(desktop.drop(app, uri, &trace)) << trace;
#endif
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    reap.done = true;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << readAll(errFile);
#ifdef TINTORA_E2E_HAS_X11
    EXPECT_TRUE(labelsIn(dir / "dropped-editor-tree.json").count("TNEditingViewController"));
#endif
    // Three projects, one for each way the photo came.
    int originals = 0;
    for (const auto& e : fs::directory_iterator(sandbox / "Documents"))
        if (e.path().filename().string().find("_original.png") != std::string::npos) ++originals;
    EXPECT_EQ(originals, TINTORA_E2E_DROPS ? 3 : 2);
}

} // namespace e2e
