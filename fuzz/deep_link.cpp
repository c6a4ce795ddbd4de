// Links from other apps, through the app's own open-URL path (the social kit's callback
// first, then the deep-link router), plus the URL parsing they rely on.

#include "fuzz/FuzzQuietLog.h"
#include "fuzz/FuzzTarget.h"

#include "app/AppDelegate.h"
#include "app/VRNDeeplink.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLComponents.h"
#include "platform/services/SocialKit.h"
#include "platform/ui/Application.h"

using platform::foundation::URL;
using platform::foundation::URLComponents;

TINTORA_FUZZ_TARGET(deep_link) {
    fuzzing::quietLog();
    static auto delegate = [] {
        auto services = tintora::AppServices::makeDefault();
        // Attribution and background sessions only record; the URL path is what is fuzzed.
        return std::make_shared<tintora::AppDelegate>(std::move(services));
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    auto& app = platform::ui::Application::shared();
    // Each input starts from the same state: no links recorded, the social kit started.
    tintora::VRNDeeplink::sharedVRNDeeplink().reset();
    platform::services::SocialKit::sharedInstance().reset();
    platform::services::SocialKit::sharedInstance().start("fuzzconsumerkey", "fuzzconsumersecret");
    delegate->applicationOpenURLOptions(app, text, {});
    delegate->applicationOpenURLSourceApplicationAnnotation(app, text, "com.example.other", {});

    if (auto url = URL::parse(text)) {
        url->host();
        url->path();
        url->user();
        url->queryParameters();
        url->lastPathComponent();
        url->pathExtension();
        url->deletingLastPathComponent();
        url->appendingPathComponent("x");
        if (auto parts = URLComponents::parse(text)) {
            auto back = parts->url();
            if (back) URL::parse(back->absoluteString());
        }
    }
    if (auto decoded = URL::percentDecode(text)) {
        auto encoded = URL::percentEncode(*decoded, URL::Part::QueryItem);
        auto again = URL::percentDecode(encoded);
        fuzzing::require(again && *again == *decoded, "percent-encoding round-trips");
    }
    return 0;
}
