#pragma once
// Opening web pages outside the app. Every open is recorded (the headless host and tests
// read the list); the host may install an opener, such as desktopOpener() which hands
// http(s) URLs to the desktop's xdg-open. Other schemes are refused: remote data must not
// make the desktop launch arbitrary handlers.

#include <functional>
#include <string>
#include <vector>

namespace platform::services {

class Browser {
public:
    using Opener = std::function<bool(const std::string& url)>;

    // False for a URL that is not http(s), or when the opener fails.
    static bool open(const std::string& url);
    static std::vector<std::string> openedURLs();
    // Records a page shown inside the app (the browser sheet): listed with the opens and
    // reported to the recorder, handed to no opener. False for a URL that is not http(s).
    static bool recordShown(const std::string& url);

    // Told of every recorded open ("open" or "shown", the URL), e.g. for the host's log.
    using Recorder = std::function<void(const std::string& how, const std::string& url)>;
    static void setRecorder(Recorder recorder);
    static bool isWebURL(const std::string& url);

    static void setOpener(Opener opener); // empty: record only
    static Opener desktopOpener();
    static void reset();
};

} // namespace platform::services
