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
    std::thread thread;

    void serve(int connection) {
        if (!peerIsThisUser(connection)) {
            log::warning("PhotoHandoff: a connection from another user was closed unread");
            return;
        }
        auto line = readLine(connection, kReadTimeout, kMaxMessage);
        std::string why;
        std::string url = line ? readMessage(*line, &why) : std::string();
        if (!line) why = "no complete message came";
        if (url.empty()) {
            log::warning("PhotoHandoff: a photo handed over was refused: " + why);
            sendAll(connection, kRefused + why + "\n");
            return;
        }
        log::info("PhotoHandoff: a photo was handed over: " + foundation::URL::redactedForLog(url));
        // On its way to the app before the sender hears it was taken.
        foundation::dispatch::main().async([open = open, url] {
            if (open) open(url);
        });
        sendAll(connection, std::string(kOk) + "\n");
    }

    void run() {
        for (;;) {
            pollfd p[2] = {{socket.get(), POLLIN, 0}, {wakeRead.get(), POLLIN, 0}};
            const int ready = ::poll(p, 2, -1);
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0 || p[1].revents) return;
            if (!(p[0].revents & POLLIN)) continue;
            Fd connection(::accept4(socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (connection.valid()) serve(connection.get());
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
    if (::listen(state->socket.get(), 8) != 0) {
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

bool PhotoHandoff::handOver(const fs::path& sandbox, const std::string& url, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    const std::string message = kOpen + url + "\n";
    if (message.size() > kMaxMessage) return fail("the photo's name is too long to hand over");
    Fd folder(::open(sandbox.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return fail("the sandbox folder cannot be opened");
    sockaddr_un address{};
    socklen_t length = 0;
    if (!addressOf(sandbox, folder.get(), address, length)) return fail("the socket's path is too long");
    Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid()) return fail(std::string("cannot make a socket: ") + std::strerror(errno));
    if (::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), length) != 0)
        return fail("it does not take photos handed over (" + std::string(std::strerror(errno)) + ")");
    if (!peerIsThisUser(socket.get())) return fail("the app answering runs as another user");
    if (!sendAll(socket.get(), message)) return fail("the photo could not be sent to it");
    auto answer = readLine(socket.get(), kAnswerTimeout, kMaxAnswer);
    if (!answer) return fail("it did not answer");
    if (*answer == kOk) return true;
    if (answer->rfind(kRefused, 0) == 0)
        return fail("it refused the photo: " + answer->substr(std::strlen(kRefused)));
    return fail("it gave an answer that is not understood");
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
