#pragma once
// A photo opened while the app already runs on its sandbox (a file manager's "Open with", a
// second `NewTintora photo.jpg`) goes to the running app instead of a second one, which could
// not have the sandbox anyway; a second plain launch (a launcher clicked again) brings the
// running app's window to the front instead.
//
// The running app listens on a Unix socket in its sandbox, ".handoff", made when it has taken
// the sandbox's lock (so no other app is using the name) and removed when it ends; the socket
// file is the owner's alone (0600), and a connection from another user is closed unread. The
// second launch connects, checks that the app answering runs as the same user, and sends one
// line of at most kMaxMessage bytes: "open <file URL>\n" or "raise\n". The running app reads
// it for at most kReadTimeout seconds, reads the URL as it reads the photo argument (a file://
// URL of an absolute path: a photo, or a file that cannot be opened, which the app then says),
// answers "ok\n" or "refused <why>\n", and hands the URL to `open` (or the request to `raise`)
// on the main thread. Connections are served side by side, at most kMaxConnections at a time
// (a new one closes the oldest then), so a peer that connects and says nothing holds up no
// other.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace platform::host {

class PhotoHandoff {
public:
    static constexpr const char* kSocketName = ".handoff";
    static constexpr std::size_t kMaxMessage = 16384;
    static constexpr double kReadTimeout = 2.0;
    static constexpr std::size_t kMaxConnections = 16;
    // How long the second launch waits for the running app's answer.
    static constexpr double kAnswerTimeout = 10.0;

    // The running app's side: listens until destroyed. `open` gets each photo's file URL on
    // the main thread.
    class Listener {
    public:
        ~Listener();
        Listener(const Listener&) = delete;
        Listener& operator=(const Listener&) = delete;

    private:
        friend class PhotoHandoff;
        Listener() = default;
        struct State;
        std::unique_ptr<State> m_state;
    };
    // nullptr with `error` set when the socket cannot be made, or when this process does not
    // hold the sandbox's lock (SandboxLock): the app then runs without it. Without `raise`, a
    // request to raise the window is refused.
    static std::unique_ptr<Listener> listen(const std::filesystem::path& sandbox,
                                            std::function<void(const std::string& url)> open,
                                            std::string* error = nullptr);
    static std::unique_ptr<Listener> listen(const std::filesystem::path& sandbox,
                                            std::function<void(const std::string& url)> open,
                                            std::function<void()> raise, std::string* error = nullptr);

    // The second launch's side: hands the photo's file URL to the app running on `sandbox`;
    // false with `error` set when no app there took it.
    static bool handOver(const std::filesystem::path& sandbox, const std::string& url,
                         std::string* error = nullptr);
    // The second plain launch's side: asks the app running on `sandbox` to bring its window
    // to the front; false with `error` set when no app there took the request.
    static bool raise(const std::filesystem::path& sandbox, std::string* error = nullptr);

    // The running app's reading of one "open" message: the file URL to open, or empty with
    // `error`.
    static std::string readMessage(const std::string& message, std::string* error = nullptr);
};

} // namespace platform::host
