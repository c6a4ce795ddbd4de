#pragma once
// The general pasteboard: one list of items, each a map from a type ("public.utf8-plain-text",
// "public.png", ...) to its value. Setting a string or image replaces every item. The change
// count grows with each change. In memory; thread-safe.

#include "platform/foundation/Value.h"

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
    std::vector<foundation::Dictionary> m_items;
    std::int64_t m_changeCount = 0;
};

} // namespace platform::services
