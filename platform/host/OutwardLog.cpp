/*
 * Turns outward opens into lines of a JSON log. install() hooks recorders into the application
 * and, where the services module is built in, the product sheet; uninstall() clears the same
 * hooks. Each recorder builds a small dictionary for one shared append routine, which opens and
 * closes the file for every entry. A failed write only logs a warning, so the caller carries on.
 */
#include "platform/host/OutwardLog.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Application.h"

#ifdef TINTORA_HOST_HAS_SERVICES
#include "platform/services/StoreProductSheet.h"
#endif

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace platform::host {

namespace fs = std::filesystem;
using foundation::Dictionary;
using foundation::Value;

namespace {

std::mutex& outwardLogMutex() {
    static std::mutex m;
    return m;
}

void appendOutwardLine(const Dictionary& entry) {
    const std::string line = foundation::Json::serialize(Value(entry)) + "\n";
    // Held from making the folder to the last byte written, so entries from two threads cannot mix
    // within a line.
    std::lock_guard lock(outwardLogMutex());
    const fs::path file = OutwardLog::path();
    foundation::Sandbox::createFolder(file.parent_path());
    // Never through a link planted at the name (it is set aside).
    const int fd = foundation::Sandbox::openNoFollow(file, O_WRONLY | O_CREAT | O_APPEND, 0644);
    bool ok = fd >= 0;
    // A write may take only part of the line, so the loop resumes at the first unsent byte; a
    // result of 0 counts as failure rather than looping forever.
    for (std::size_t at = 0; ok && at < line.size();) {
        const ssize_t n = ::write(fd, line.data() + at, line.size() - at);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) at += static_cast<std::size_t>(n);
    }
    if (fd >= 0) ::close(fd);
    if (!ok) foundation::log::warning("Cannot append to " + file.string());
}

} // namespace

fs::path OutwardLog::path() {
    return foundation::Sandbox::library() / "Logs" / "outward.jsonl";
}

void OutwardLog::install() {
    ui::Application::shared().setOutwardURLRecorder([](const std::string& url) { recordURL(url); });
#ifdef TINTORA_HOST_HAS_SERVICES
    services::StoreProductSheet::setPresentationRecorder(
        [](const Dictionary& parameters) { recordProductSheet(parameters); });
#endif
}

void OutwardLog::uninstall() {
    ui::Application::shared().setOutwardURLRecorder(nullptr);
#ifdef TINTORA_HOST_HAS_SERVICES
    services::StoreProductSheet::setPresentationRecorder(nullptr);
#endif
}

void OutwardLog::recordURL(const std::string& url) {
    // As the log shows links: no user, password or fragment, the query as "?…", and no
    // more of a huge link than a reader needs to tell where it led.
    std::string shown = foundation::URL::redactedForLog(url);
    if (shown.size() > kMaxURLBytes) {
        // This indexes the first byte dropped. If a three-byte character fills bytes 2046 to 2048,
        // the cut steps back from 2048 to 2046 and that character goes whole; the ellipsis then
        // comes on top of the limit.
        std::size_t cut = kMaxURLBytes;
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80)
            --cut; // not inside a UTF-8 sequence
        shown = shown.substr(0, cut) + "\u2026";
    }
    appendOutwardLine(Dictionary{{"kind", Value("url")}, {"url", Value(shown)}});
}

void OutwardLog::recordProductSheet(const Dictionary& parameters) {
    appendOutwardLine(Dictionary{{"kind", Value("productSheet")}, {"parameters", Value(parameters)}});
}

} // namespace platform::host
