#include "platform/foundation/XmlPropertyListReader.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace platform::foundation::XmlPropertyListReader {

namespace {

// Thrown-free: every step answers false to decline, and the caller falls back.
class XmlPlistCursor {
public:
    XmlPlistCursor(const char* text, std::size_t length, int maxDepth)
        : m_p(text), m_end(text + length), m_maxDepth(maxDepth) {}

    std::optional<Value> document() {
        skipSpace();
        if (take("<?xml")) {
            const char* close = find("?>");
            if (!close) return std::nullopt;
            m_p = close + 2;
            skipSpace();
        }
        if (take("<!DOCTYPE")) {
            const char* close = static_cast<const char*>(std::memchr(m_p, '>', size_t(m_end - m_p)));
            if (!close || std::memchr(m_p, '[', size_t(close - m_p))) return std::nullopt;
            m_p = close + 1;
            skipSpace();
        }
        if (!take("<plist")) return std::nullopt;
        if (m_p < m_end && *m_p != '>' && !isSpace(*m_p)) return std::nullopt;
        const char* close = static_cast<const char*>(std::memchr(m_p, '>', size_t(m_end - m_p)));
        if (!close || close[-1] == '/') return std::nullopt;
        m_p = close + 1;
        Value root;
        if (!value(root, 0)) return std::nullopt;
        skipSpace();
        if (!take("</plist>")) return std::nullopt;
        skipSpace();
        if (m_p != m_end) return std::nullopt;
        return root;
    }

private:
    const char* m_p;
    const char* m_end;
    int m_maxDepth;

    static bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
    void skipSpace() {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }
    bool take(std::string_view s) {
        if (std::size_t(m_end - m_p) < s.size() || std::memcmp(m_p, s.data(), s.size()) != 0) return false;
        m_p += s.size();
        return true;
    }
    const char* find(std::string_view s) const {
        std::string_view rest(m_p, std::size_t(m_end - m_p));
        auto at = rest.find(s);
        return at == std::string_view::npos ? nullptr : m_p + at;
    }

    // "<name>" or "<name/>": the name and whether the element is empty.
    bool openTag(std::string_view& name, bool& empty) {
        if (m_p >= m_end || *m_p != '<') return false;
        const char* start = ++m_p;
        while (m_p < m_end && *m_p >= 'a' && *m_p <= 'z')
            ++m_p;
        name = std::string_view(start, std::size_t(m_p - start));
        if (take("/>")) {
            empty = true;
            return !name.empty();
        }
        empty = false;
        return !name.empty() && take(">");
    }

    // Plain text up to "</name>": no markup, no entities, no carriage returns.
    bool text(std::string_view name, std::string_view& out) {
        const char* start = m_p;
        const char* lt = static_cast<const char*>(std::memchr(m_p, '<', std::size_t(m_end - m_p)));
        if (!lt) return false;
        out = std::string_view(start, std::size_t(lt - start));
        if (out.find_first_of("&\r>") != std::string_view::npos) return false;
        m_p = lt;
        return take("</") && take(name) && take(">");
    }

    static bool integer(std::string_view s, Value& out) {
        bool negative = !s.empty() && s.front() == '-';
        std::string_view digits = negative ? s.substr(1) : s;
        if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return false;
        std::uint64_t u = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), u);
        if (ec != std::errc() || end != digits.data() + digits.size()) return false;
        if (negative) {
            if (u > std::uint64_t(INT64_MAX)) return false;
            out = Value(-static_cast<std::int64_t>(u));
        } else {
            // The library keeps every integer unsigned; large ones read back as negatives.
            out = Value(static_cast<std::int64_t>(u));
        }
        return true;
    }

    static bool real(std::string_view s, Value& out) {
        // -?digits[.digits][(e|E)[+-]digits]
        std::size_t i = 0;
        auto digitsFrom = [&s, &i] {
            std::size_t start = i;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9')
                ++i;
            return i > start;
        };
        if (i < s.size() && s[i] == '-') ++i;
        if (!digitsFrom()) return false;
        if (i < s.size() && s[i] == '.') {
            ++i;
            if (!digitsFrom()) return false;
        }
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            ++i;
            if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
            if (!digitsFrom()) return false;
        }
        if (i != s.size()) return false;
        double d = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
        if (ec != std::errc() || end != s.data() + s.size()) return false;
        out = Value(d);
        return true;
    }

    bool value(Value& out, int depth) {
        if (depth > m_maxDepth) return false;
        skipSpace();
        std::string_view name;
        bool empty = false;
        if (!openTag(name, empty)) return false;
        if (name == "dict") {
            Dictionary dict;
            if (!empty) {
                for (;;) {
                    skipSpace();
                    if (take("</dict>")) break;
                    std::string_view tag, key;
                    bool emptyKey = false;
                    if (!openTag(tag, emptyKey) || tag != "key" || emptyKey || !text("key", key) ||
                        key.empty())
                        return false;
                    Value item;
                    if (!value(item, depth + 1)) return false;
                    if (!dict.try_emplace(std::string(key), std::move(item)).second) return false;
                }
            }
            out = Value(std::move(dict));
            return true;
        }
        if (name == "array") {
            Array array;
            if (!empty) {
                for (;;) {
                    skipSpace();
                    if (take("</array>")) break;
                    array.emplace_back();
                    if (!value(array.back(), depth + 1)) return false;
                }
            }
            out = Value(std::move(array));
            return true;
        }
        if (name == "true" || name == "false") {
            if (!empty) return false;
            out = Value(name == "true");
            return true;
        }
        if (empty) {
            if (name != "string") return false;
            out = Value(std::string());
            return true;
        }
        std::string_view content;
        if (name == "string") {
            if (!text(name, content)) return false;
            out = Value(std::string(content));
            return true;
        }
        if (name == "integer") return text(name, content) && integer(content, out);
        if (name == "real") return text(name, content) && real(content, out);
        return false;
    }
};

} // namespace

std::optional<Value> readCommonForm(const char* text, std::size_t length, int maxDepth) {
    return XmlPlistCursor(text, length, maxDepth).document();
}

} // namespace platform::foundation::XmlPropertyListReader
