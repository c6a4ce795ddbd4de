#include "platform/host/PhotoHandoff.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SandboxLock.h"
#include "platform/foundation/URL.h"
#include "platform/host/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::host {

namespace fs = std::filesystem;
namespace log = foundation::log;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kOpen = "open ";
constexpr const char* kRaise = "raise";
constexpr const char* kOk = "ok";
constexpr const char* kRefused = "refused ";
// The longest answer the second launch reads.
constexpr std::size_t kMaxAnswer = 1024;

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// The socket's address: its path in the sandbox, or, where that is longer than an address
// holds, the same file reached through the sandbox folder's open descriptor.
bool addressOf(const fs::path& sandbox, int folderFd, sockaddr_un& address, socklen_t& length) {
    std::string path = (sandbox / PhotoHandoff::kSocketName).string();
    if (path.size() >= sizeof address.sun_path)
        path = "/proc/self/fd/" + std::to_string(folderFd) + "/" + PhotoHandoff::kSocketName;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

bool peerIsThisUser(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::geteuid();
}

bool sendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// One line from `fd`, without its newline: nullopt when none came within `seconds` and
// `limit` bytes.
std::optional<std::string> readLine(int fd, double seconds, std::size_t limit) {
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::string text;
    char buffer[4096];
    while (text.size() <= limit) {
        const auto newline = text.find('\n');
        if (newline != std::string::npos) return text.substr(0, newline);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, limit + 1 - text.size()), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return std::nullopt;
}

} // namespace

struct PhotoHandoff::Listener::State {
    Fd folder;
    Fd socket;
    Fd wakeRead, wakeWrite;
    ino_t inode = 0;
    std::function<void(const std::string&)> open;
    std::function<void()> raise;
    std::thread thread;

    // A connection being read: what came so far, until its line is complete or its time is up.
    struct Peer {
        std::unique_ptr<Fd> fd;
        std::string text;
        Clock::time_point deadline;
    };
    std::vector<Peer> peers;

    static void answer(int connection, const std::string& line) {
        // The answer is a short line into an empty socket buffer; a peer that does not read it
        // loses it rather than holding the listener.
        (void)::send(connection, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    static void refuse(int connection, const std::string& why) {
        log::warning("PhotoHandoff: a request handed over was refused: " + why);
        answer(connection, kRefused + why + "\n");
    }

    // Acts on one complete line and answers it.
    void handle(int connection, const std::string& line) {
        if (line == kRaise) {
            if (!raise) return refuse(connection, "this app does not raise its window on request");
            log::info("PhotoHandoff: a later launch asked for the window");
            foundation::dispatch::main().async([raise = raise] { raise(); });
            answer(connection, std::string(kOk) + "\n");
            return;
        }
        std::string why;
        const std::string url = readMessage(line, &why);
        if (url.empty()) return refuse(connection, why);
        log::info("PhotoHandoff: a photo was handed over: " + foundation::URL::redactedForLog(url));
        // On its way to the app before the sender hears it was taken.
        foundation::dispatch::main().async([open = open, url] {
            if (open) open(url);
        });
        answer(connection, std::string(kOk) + "\n");
    }

    void accept() {
        auto connection =
            std::make_unique<Fd>(::accept4(socket.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!connection->valid()) return;
        if (!peerIsThisUser(connection->get())) {
            log::warning("PhotoHandoff: a connection from another user was closed unread");
            return;
        }
        // The oldest makes room: a real sender's line comes at once, so only a peer that keeps
        // quiet is ever the oldest for long.
        if (peers.size() >= kMaxConnections) {
            refuse(peers.front().fd->get(), "too many connections at once");
            peers.erase(peers.begin());
        }
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(kReadTimeout));
        peers.push_back(Peer{std::move(connection), {}, deadline});
    }

    // Reads what `peer` sent; true once it is done with (answered, or gone).
    bool read(Peer& peer) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(peer.fd->get(), buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
            if (n <= 0) {
                refuse(peer.fd->get(), "no complete message came");
                return true;
            }
            const auto before = peer.text.size();
            peer.text.append(buffer, static_cast<std::size_t>(n));
            const auto newline = peer.text.find('\n', before);
            if (newline != std::string::npos && newline < kMaxMessage) {
                handle(peer.fd->get(), peer.text.substr(0, newline));
                return true;
            }
            if (peer.text.size() > kMaxMessage) {
                refuse(peer.fd->get(), "no complete message came");
                return true;
            }
        }
    }

    void run() {
        std::vector<pollfd> p;
        for (;;) {
            p.assign({{socket.get(), POLLIN, 0}, {wakeRead.get(), POLLIN, 0}});
            for (const auto& peer : peers)
                p.push_back({peer.fd->get(), POLLIN, 0});
            // Until the nearest peer's time is up; with none, until something comes.
            int wait = -1;
            const auto now = Clock::now();
            for (const auto& peer : peers) {
                const long long left = std::max<long long>(
                    0,
                    std::chrono::duration_cast<std::chrono::milliseconds>(peer.deadline - now).count() + 1);
                if (wait < 0 || left < wait) wait = static_cast<int>(left);
            }
            const int ready = ::poll(p.data(), p.size(), wait);
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0 || p[1].revents) return;
            // The peers first, by their place in `p`: accepting may drop the oldest.
            const auto later = Clock::now();
            std::vector<Peer> kept;
            for (std::size_t i = 0; i < peers.size(); ++i) {
                auto& peer = peers[i];
                bool done = false;
                if (p[i + 2].revents) done = read(peer);
                if (!done && later >= peer.deadline) {
                    refuse(peer.fd->get(), "no complete message came");
                    done = true;
                }
                if (!done) kept.push_back(std::move(peer));
            }
            peers = std::move(kept);
            if (p[0].revents & POLLIN) accept();
        }
    }
};

PhotoHandoff::Listener::~Listener() {
    if (!m_state) return;
    const char wake = 1;
    if (::write(m_state->wakeWrite.get(), &wake, 1) < 0)
        log::warning("PhotoHandoff: cannot stop the listener");
    if (m_state->thread.joinable()) m_state->thread.join();
    // Removed only while it is still the socket this app made.
    struct stat st {};
    if (::fstatat(m_state->folder.get(), kSocketName, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISSOCK(st.st_mode) && st.st_ino == m_state->inode)
        ::unlinkat(m_state->folder.get(), kSocketName, 0);
}

std::unique_ptr<PhotoHandoff::Listener> PhotoHandoff::listen(const fs::path& sandbox,
                                                             std::function<void(const std::string& url)> open,
                                                             std::string* error) {
    return listen(sandbox, std::move(open), nullptr, error);
}

std::unique_ptr<PhotoHandoff::Listener> PhotoHandoff::listen(const fs::path& sandbox,
                                                             std::function<void(const std::string& url)> open,
                                                             std::function<void()> raise,
                                                             std::string* error) {
    auto fail = [&](const std::string& what) -> std::unique_ptr<Listener> {
        if (error) *error = what + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return nullptr;
    };
    // Whatever stands at the socket's name is removed below; that is only safe for the app
    // holding the folder's lock (an app that could not take it, say on a folder whose lock
    // file cannot be made, may share the folder with one running there).
    errno = 0;
    if (!foundation::SandboxLock::isHeld(sandbox))
        return fail("this app does not hold the folder's lock, so the socket there may be another app's");
    auto state = std::make_unique<Listener::State>();
    state->open = std::move(open);
    state->raise = std::move(raise);
    state->folder.reset(::open(sandbox.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!state->folder.valid()) return fail("cannot open the sandbox folder");
    // What stands at the name is left by an app that ended without removing it (this app
    // holds the sandbox's lock): a socket or a link goes, anything else stays and wins.
    struct stat st {};
    if (::fstatat(state->folder.get(), kSocketName, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISSOCK(st.st_mode) && !S_ISLNK(st.st_mode)) {
            errno = 0;
            return fail(std::string("something other than a socket is at ") + kSocketName);
        }
        ::unlinkat(state->folder.get(), kSocketName, 0);
    }
    sockaddr_un address{};
    socklen_t length = 0;
    errno = 0;
    if (!addressOf(sandbox, state->folder.get(), address, length))
        return fail("the socket's path is too long");
    state->socket.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!state->socket.valid()) return fail("cannot make a socket");
    if (::bind(state->socket.get(), reinterpret_cast<sockaddr*>(&address), length) != 0)
        return fail("cannot make the socket " + (sandbox / kSocketName).string());
    // Only the owner may connect; connections are checked for the user all the same, as the
    // mode is set a moment after the socket is made.
    if (::fchmodat(state->folder.get(), kSocketName, S_IRUSR | S_IWUSR, 0) != 0 ||
        ::fstatat(state->folder.get(), kSocketName, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode)) {
        ::unlinkat(state->folder.get(), kSocketName, 0);
        return fail("cannot make the socket " + (sandbox / kSocketName).string() + " the owner's alone");
    }
    state->inode = st.st_ino;
    if (::listen(state->socket.get(), static_cast<int>(kMaxConnections)) != 0) {
        ::unlinkat(state->folder.get(), kSocketName, 0);
        return fail("cannot listen on the socket");
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        ::unlinkat(state->folder.get(), kSocketName, 0);
        return fail("cannot make a pipe");
    }
    state->wakeRead.reset(wake[0]);
    state->wakeWrite.reset(wake[1]);
    std::unique_ptr<Listener> listener(new Listener());
    auto* raw = state.get();
    listener->m_state = std::move(state);
    raw->thread = std::thread([raw] { raw->run(); });
    return listener;
}

namespace {

// Sends one request line to the app running on `sandbox` and reads its answer; false with
// `error` set when no app there took it.
bool request(const fs::path& sandbox, const std::string& message, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    Fd folder(::open(sandbox.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return fail("the sandbox folder cannot be opened");
    sockaddr_un address{};
    socklen_t length = 0;
    if (!addressOf(sandbox, folder.get(), address, length)) return fail("the socket's path is too long");
    Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid()) return fail(std::string("cannot make a socket: ") + std::strerror(errno));
    if (::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), length) != 0)
        return fail("it does not take requests handed over (" + std::string(std::strerror(errno)) + ")");
    if (!peerIsThisUser(socket.get())) return fail("the app answering runs as another user");
    if (!sendAll(socket.get(), message)) return fail("the request could not be sent to it");
    auto answer = readLine(socket.get(), PhotoHandoff::kAnswerTimeout, kMaxAnswer);
    if (!answer) return fail("it did not answer");
    if (*answer == kOk) return true;
    if (answer->rfind(kRefused, 0) == 0) return fail("it refused: " + answer->substr(std::strlen(kRefused)));
    return fail("it gave an answer that is not understood");
}

} // namespace

bool PhotoHandoff::handOver(const fs::path& sandbox, const std::string& url, std::string* error) {
    const std::string message = kOpen + url + "\n";
    if (message.size() > kMaxMessage) {
        if (error) *error = "the photo's name is too long to hand over";
        return false;
    }
    return request(sandbox, message, error);
}

bool PhotoHandoff::raise(const fs::path& sandbox, std::string* error) {
    return request(sandbox, std::string(kRaise) + "\n", error);
}

std::string PhotoHandoff::readMessage(const std::string& message, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::string();
    };
    if (message.rfind(kOpen, 0) != 0) return fail("not an open request");
    const std::string text = message.substr(std::strlen(kOpen));
    // Only a file URL: a path would be read against this app's folder, not the sender's.
    if (text.rfind("file:", 0) != 0) return fail("not a file URL");
    std::string why;
    auto argument = CommandLine::openArgument(text, &why);
    if (!argument) return fail(why);
    if (!argument->isPhoto) return fail("not a photo file");
    return argument->url;
}

} // namespace platform::host
