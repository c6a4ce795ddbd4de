#pragma once
// The general pasteboard: one list of items, each a map from a type ("public.utf8-plain-text",
// "public.png", ...) to its value. Setting a string or image replaces every item. The change
// count grows with each change. In memory; thread-safe.
//
// While a desktop clipboard is attached (the window host attaches it), text goes both ways:
// a string copied here is put on the desktop clipboard for other programs, and text another
// program copied there is what `string()` answers. Pictures stay in the app's own items.

#include "platform/foundation/Value.h"

#include <functional>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::services {

class Pasteboard {
public:
    static constexpr const char* kTypeText = "public.utf8-plain-text";
    static constexpr const char* kTypePNG = "public.png";
    static constexpr const char* kTypeJPEG = "public.jpeg";

    static Pasteboard& general();

    struct DesktopClipboard {
        std::function<std::optional<std::string>()> readText;
        std::function<void(const std::string&)> writeText;
    };
    // Attaches the desktop clipboard (empty functions detach it).
    void setDesktopClipboard(DesktopClipboard clipboard);

    void setString(const std::string& text);
    std::optional<std::string> string() const;
    bool hasStrings() const;

    // `type` is kTypePNG or kTypeJPEG (or another image type).
    void setImageData(const foundation::Data& data, const std::string& type = kTypePNG);
    std::optional<foundation::Data> imageData() const;
    bool hasImages() const;

    void setItems(std::vector<foundation::Dictionary> items);
    std::vector<foundation::Dictionary> items() const;
    std::size_t numberOfItems() const;

    std::int64_t changeCount() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    DesktopClipboard m_desktop;
    std::optional<std::string> m_lastWritten; // the text last put on the desktop clipboard
    std::vector<foundation::Dictionary> m_items;
    std::int64_t m_changeCount = 0;
};

} // namespace platform::services
