#pragma once
// The picker's failure alerts: their texts for what failed (unsupported items, cloud items
// that could not be downloaded offline) and whether anything was imported, and the alert
// itself with its buttons wired to the screen's answers.

#include "mediapicker/Media.h"
#include "platform/ui/AlertController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mediapicker {

class PickerImportAlerts {
public:
    // The alert for u unsupported / c offline failures: title, message and buttons in order.
    struct AlertText {
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
    };
    static AlertText alertTextFor(bool anyImported, std::int64_t unsupported, std::int64_t offline);
    static std::int64_t numOfInternetFailure(const std::vector<MediaPtr>& items);
    static std::int64_t numOfUnsupportedVideo(const std::vector<MediaPtr>& items);

    // "Cancel" and "OK" answer `cancel`, "Retry" `retry`, the others `proceed`.
    struct Answers {
        std::function<void()> cancel;
        std::function<void()> retry;
        std::function<void()> proceed;
    };
    static std::shared_ptr<platform::ui::AlertController> alertFor(const AlertText& text,
                                                                   const Answers& answers);
};

} // namespace mediapicker
