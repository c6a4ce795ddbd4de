/*
 * Keeps the app's copied items behind one mutex and mirrors text to an attached desktop clipboard.
 * Every change, including clear, passes through setItems, which replaces the items, bumps the
 * change count and picks the text to send out. string() asks the desktop first and falls back to
 * the items. The clipboard functions are called with the mutex released, so they may be slow or
 * call back into the pasteboard.
 */
#include "platform/services/Pasteboard.h"

namespace platform::services {

using namespace platform::foundation;

namespace {
bool isImageType(const std::string& type) {
    // The rfind with position 0 is a prefix test, so any type beginning with "public.image"
    // counts.
    return type == Pasteboard::kTypePNG || type == Pasteboard::kTypeJPEG ||
           type.rfind("public.image", 0) == 0 || type == "public.heic" || type == "public.tiff";
}
} // namespace

Pasteboard& Pasteboard::general() {
    static Pasteboard board;
    return board;
}

void Pasteboard::setString(const std::string& text) {
    setItems({Dictionary{{kTypeText, Value(text)}}});
}

void Pasteboard::setDesktopClipboard(DesktopClipboard clipboard) {
    std::lock_guard lock(m_mutex);
    m_desktop = std::move(clipboard);
    // Forgetting the last written text makes any non-empty text on the new clipboard count as
    // foreign.
    m_lastWritten.reset();
}

std::optional<std::string> Pasteboard::string() const {
    std::unique_lock lock(m_mutex);
    if (m_desktop.readText) {
        // Text another program copied since this one last wrote there wins.
        auto read = m_desktop.readText;
        auto last = m_lastWritten;
        lock.unlock();
        auto desktop = read();
        // Text equal to the last write is the app's own, so the items decide. After setString("a")
        // and then setImageData, a desktop that still reads "a" is passed over and the result is
        // nullopt.
        if (desktop && !desktop->empty() && desktop != last) return desktop;
        lock.lock();
    }
    for (const auto& item : m_items)
        if (auto it = item.find(kTypeText); it != item.end() && it->second.isString())
            return *it->second.asString();
    return std::nullopt;
}

bool Pasteboard::hasStrings() const {
    return string().has_value();
}

void Pasteboard::setImageData(const Data& data, const std::string& type) {
    // The type is stored unchecked; imageData finds the picture only if isImageType accepts it.
    setItems({Dictionary{{type, Value(data)}}});
}

std::optional<Data> Pasteboard::imageData() const {
    std::lock_guard lock(m_mutex);
    for (const auto& item : m_items)
        for (const auto& [type, value] : item)
            if (isImageType(type) && value.isData()) return *value.asData();
    return std::nullopt;
}

bool Pasteboard::hasImages() const {
    return imageData().has_value();
}

void Pasteboard::setItems(std::vector<Dictionary> items) {
    std::function<void(const std::string&)> write;
    std::optional<std::string> text;
    {
        std::lock_guard lock(m_mutex);
        m_items = std::move(items);
        ++m_changeCount;
        for (const auto& item : m_items)
            if (auto it = item.find(kTypeText); !text && it != item.end() && it->second.isString())
                text = *it->second.asString();
        // Only the first text among the items goes out. Items without text leave both the desktop
        // and m_lastWritten as they were.
        if (m_desktop.writeText && text) {
            write = m_desktop.writeText;
            m_lastWritten = text;
        }
    }
    if (write) write(*text);
}

std::vector<Dictionary> Pasteboard::items() const {
    std::lock_guard lock(m_mutex);
    return m_items;
}

std::size_t Pasteboard::numberOfItems() const {
    std::lock_guard lock(m_mutex);
    return m_items.size();
}

std::int64_t Pasteboard::changeCount() const {
    std::lock_guard lock(m_mutex);
    return m_changeCount;
}

void Pasteboard::clear() {
    setItems({});
}

} // namespace platform::services
