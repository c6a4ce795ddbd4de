/*
 * Records web addresses opened or shown, and passes opens to an installable opener. The list and
 * both callbacks live in one process-wide state behind a mutex, and addresses are checked before
 * anything is recorded.
 */
#include "platform/services/Browser.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"

#include <mutex>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform::services {

using namespace platform::foundation;

namespace {
struct BrowserState {
    std::mutex mutex;
    std::vector<std::string> opened;
    Browser::Opener opener;
    Browser::Recorder recorder;
};
BrowserState& browserState() {
    static BrowserState s;
    return s;
}
} // namespace

bool Browser::isWebURL(const std::string& text) {
    auto url = URL::parse(text);
    return url && (url->scheme() == "http" || url->scheme() == "https") && !url->host().empty();
}

bool Browser::open(const std::string& url) {
    if (!isWebURL(url)) {
        log::warning("Browser: refused a link that is not a web address");
        return false;
    }
    // The callbacks are copied under the lock and called after it is released. The mutex is not
    // recursive, so a callback that called back into Browser while it was held would deadlock.
    Opener opener;
    Recorder recorder;
    {
        std::lock_guard lock(browserState().mutex);
        browserState().opened.push_back(url);
        opener = browserState().opener;
        recorder = browserState().recorder;
    }
    if (recorder) recorder("open", url);
    // With no opener installed the open counts as successful. A failing opener gives false, but
    // the address stays in the list.
    return opener ? opener(url) : true;
}

bool Browser::recordShown(const std::string& url) {
    if (!isWebURL(url)) {
        log::warning("Browser: refused to show a link that is not a web address");
        return false;
    }
    Recorder recorder;
    {
        std::lock_guard lock(browserState().mutex);
        browserState().opened.push_back(url);
        recorder = browserState().recorder;
    }
    if (recorder) recorder("shown", url);
    return true;
}

void Browser::setRecorder(Recorder recorder) {
    std::lock_guard lock(browserState().mutex);
    browserState().recorder = std::move(recorder);
}

std::vector<std::string> Browser::openedURLs() {
    std::lock_guard lock(browserState().mutex);
    return browserState().opened;
}

void Browser::setOpener(Opener opener) {
    std::lock_guard lock(browserState().mutex);
    browserState().opener = std::move(opener);
}

Browser::Opener Browser::desktopOpener() {
    return [](const std::string& url) {
        // Checked again because the returned function can be called directly, without passing
        // through open.
        if (!isWebURL(url)) return false;
        // No shell: the URL is one argument, whatever it contains.
        std::string program = "xdg-open";
        char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = 0;
        if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
            log::warning("Browser: xdg-open is not available");
            return false;
        }
        // The child must be waited for or it stays a zombie; doing so in the background keeps the
        // caller from blocking. The true below therefore means that xdg-open was started, not that
        // a page appeared.
        dispatch::global(dispatch::Priority::Background).async([pid] {
            int status = 0;
            ::waitpid(pid, &status, 0);
        });
        return true;
    };
}

void Browser::reset() {
    std::lock_guard lock(browserState().mutex);
    browserState().opened.clear();
    browserState().opener = nullptr;
    browserState().recorder = nullptr;
}

} // namespace platform::services
