#include "platform/services/AnalyticsSink.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/WallClock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::services {

using namespace platform::foundation;

namespace {

// One write() of the whole line on an O_APPEND descriptor, so lines from concurrent
// writers (other processes included) never interleave. Nothing is buffered in the process:
// once logEvent returns the line survives a crash of the app (not a power cut; events are
// not worth an fsync on the main thread).
bool writeWholeLine(int fd, const std::string& line, std::string& error) {
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::string("cannot write events: ") + std::strerror(errno);
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

AnalyticsSink& AnalyticsSink::shared() {
    static AnalyticsSink sink;
    return sink;
}

void AnalyticsSink::configure(const std::string& optionsPlistPath) {
    std::lock_guard lock(m_mutex);
    m_optionsPath = optionsPlistPath;
    m_configured = true;
}

bool AnalyticsSink::isConfigured() const {
    std::lock_guard lock(m_mutex);
    return m_configured;
}

std::string AnalyticsSink::optionsPath() const {
    std::lock_guard lock(m_mutex);
    return m_optionsPath;
}

std::filesystem::path AnalyticsSink::eventsFilePath() {
    return Sandbox::library() / "Analytics" / "events.jsonl";
}

namespace {

// A text as Json::serialize writes it: the two-character escapes for the quote, the
// backslash, \b \f \n \r \t, "\u00xx" for the other control characters, everything else as
// it is. Texts with bytes beyond ASCII go through Json::serialize itself, which also mends
// broken UTF-8. Every event writes a few short texts, so they skip the detour through a
// JSON document.
void appendJsonText(std::string& out, const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) {
            out += Json::serialize(Value(text));
            return;
        }
    out += '"';
    for (char ch : text) {
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(ch) < 0x20) {
                static const char kHex[] = "0123456789abcdef";
                out += "\\u00";
                out += kHex[(ch >> 4) & 0xF];
                out += kHex[ch & 0xF];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

} // namespace

std::string AnalyticsSink::jsonLine(const AnalyticsEvent& event) {
    // Built by hand to keep the documented key order: event, attributes, time. Attribute keys
    // come sorted, as a JSON document of the dictionary would write them.
    std::string line;
    line.reserve(64 + event.name.size() + 48 * event.attributes.size());
    line += "{\"event\":";
    appendJsonText(line, event.name);
    line += ",\"attributes\":{";
    bool first = true;
    for (const auto& [key, value] : event.attributes) {
        if (!first) line += ',';
        first = false;
        appendJsonText(line, key);
        line += ':';
        if (const std::string* text = value.asString())
            appendJsonText(line, *text);
        else
            line += Json::serialize(value);
    }
    line += "},\"time\":";
    line += Json::serialize(Value(event.time));
    line += '}';
    return line;
}

void AnalyticsSink::logEvent(const std::string& name, const Dictionary& attributes) {
    AnalyticsEvent event{name, attributes, WallClock::now().secondsSince1970};
    std::string line = jsonLine(event);
    line += '\n';

    std::lock_guard lock(m_mutex);
    const std::uint64_t generation = Sandbox::generation();
    if (m_eventsPath.empty() || generation != m_eventsPathGeneration) {
        m_eventsPath = eventsFilePath();
        m_eventsPathGeneration = generation;
    }
    const auto& path = m_eventsPath;
    std::string error;
    if (!appendLocked(path, line, error)) {
        // Reported once per run: a full disk would otherwise flood the console.
        if (!m_reportedWriteFailure) log::error("AnalyticsSink: " + error);
        m_reportedWriteFailure = true;
    }
    m_events.push_back(std::move(event));
    while (m_events.size() > m_limit)
        m_events.pop_front();
}

AnalyticsSink::~AnalyticsSink() {
    if (m_fd >= 0) ::close(m_fd);
    if (m_watchFd >= 0) ::close(m_watchFd);
}

void AnalyticsSink::closeFileLocked() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool AnalyticsSink::openFileMayBeStaleLocked() {
    if (m_watchFd < 0) return true;
    // The kernel queues the watch's events inside the call that removes, moves or replaces
    // anything watched, so an empty queue here means nothing of the kind has happened yet.
    alignas(struct inotify_event) char events[4096];
    bool changed = false;
    for (;;) {
        const ssize_t n = ::read(m_watchFd, events, sizeof events);
        if (n > 0) {
            changed = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return changed;
        return true;
    }
}

void AnalyticsSink::watchOpenFileLocked() {
    if (m_watchFd < 0) m_watchFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_watchFd < 0) return;
    for (int wd : m_watches)
        ::inotify_rm_watch(m_watchFd, wd);
    m_watches.clear();
    // The file loses a link when it is removed or another file is renamed over it (a change
    // of its attributes); a folder above it that is removed or moved takes the path away.
    bool ok = true;
    auto watch = [&](const std::filesystem::path& p, std::uint32_t mask) {
        const int wd = ::inotify_add_watch(m_watchFd, p.c_str(), mask);
        if (wd < 0)
            ok = false;
        else
            m_watches.push_back(wd);
    };
    watch(m_fdPath, IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
    for (auto dir = m_fdPath.parent_path(); ok && !dir.empty(); dir = dir.parent_path()) {
        watch(dir, IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
        if (dir == dir.root_path()) break;
    }
    if (!ok) {
        // Out of watches: look the path up before every event instead.
        ::close(m_watchFd);
        m_watchFd = -1;
        m_watches.clear();
        return;
    }
    // Events of the watches just removed are of no interest; the file may have been
    // replaced between opening it and watching it, which one look at the path settles.
    openFileMayBeStaleLocked();
    struct stat now {};
    if (::stat(m_fdPath.c_str(), &now) != 0 || static_cast<unsigned long long>(now.st_dev) != m_fdDevice ||
        static_cast<unsigned long long>(now.st_ino) != m_fdInode)
        closeFileLocked();
}

bool AnalyticsSink::appendLocked(const std::filesystem::path& path, const std::string& line,
                                 std::string& error) {
    if (m_fd >= 0 && (path != m_fdPath || openFileMayBeStaleLocked())) {
        struct stat now {};
        const bool same = path == m_fdPath && ::stat(path.c_str(), &now) == 0 &&
                          static_cast<unsigned long long>(now.st_dev) == m_fdDevice &&
                          static_cast<unsigned long long>(now.st_ino) == m_fdInode;
        if (!same) closeFileLocked();
    }
    for (int attempt = 0; m_fd < 0 && attempt < 2; ++attempt) {
        if (std::string why; !foundation::Sandbox::createFolder(path.parent_path(), &why)) {
            error = "cannot create " + path.parent_path().string() + ": " + why;
            return false;
        }
        // Never through a link planted at the name (it is set aside).
        m_fd = Sandbox::openNoFollow(path, O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (m_fd < 0) {
            error = "cannot open " + path.string() + ": " + std::strerror(errno);
            return false;
        }
        struct stat opened {};
        ::fstat(m_fd, &opened);
        m_fdPath = path;
        m_fdDevice = static_cast<unsigned long long>(opened.st_dev);
        m_fdInode = static_cast<unsigned long long>(opened.st_ino);
        watchOpenFileLocked();
    }
    if (m_fd < 0) {
        error = "cannot keep " + path.string() + " open: it is replaced as soon as it is opened";
        return false;
    }
    return writeWholeLine(m_fd, line, error);
}

std::vector<AnalyticsEvent> AnalyticsSink::recordedEvents() const {
    std::lock_guard lock(m_mutex);
    return {m_events.begin(), m_events.end()};
}

void AnalyticsSink::clear() {
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

void AnalyticsSink::setMemoryLimit(std::size_t limit) {
    std::lock_guard lock(m_mutex);
    m_limit = limit;
    while (m_events.size() > m_limit)
        m_events.pop_front();
}

std::size_t AnalyticsSink::memoryLimit() const {
    std::lock_guard lock(m_mutex);
    return m_limit;
}

} // namespace platform::services
