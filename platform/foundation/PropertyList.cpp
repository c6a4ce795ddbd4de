#include "platform/foundation/PropertyList.h"

#include "platform/foundation/BinaryPropertyListReader.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/XmlPropertyListReader.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace platform::foundation {

namespace {

// Property-list dates count from 2001-01-01 00:00:00 UTC.
constexpr double kPlistReferenceDate = 978307200.0;

struct PlistFree {
    void operator()(void* p) const { plist_free(static_cast<plist_t>(p)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

struct CFree {
    void operator()(char* p) const { std::free(p); }
};
using CString = std::unique_ptr<char, CFree>;

// The shape of XML text, measured in one pass without recursion: its deepest element nesting
// (the library builds and frees its tree recursively, so it must never be handed text nested
// deep enough to exhaust the stack) and how many elements it opens (each becomes a value or a
// key). Stops counting once past `depthLimit` or `elementLimit`. Comments, CDATA, processing
// instructions and the DOCTYPE nest nothing; quoted attribute values may hold '>'. nullopt
// when a construct is left open.
struct XmlShape {
    int deepest = 0;
    std::uint64_t elements = 0;
};
std::optional<XmlShape> xmlShape(const char* p, std::size_t n, int depthLimit, std::uint64_t elementLimit) {
    const char* end = p + n;
    auto skipPast = [&](const char* from, std::string_view close) -> const char* {
        const auto* hit = std::search(from, end, close.begin(), close.end());
        return hit == end ? nullptr : hit + close.size();
    };
    int depth = 0;
    XmlShape shape;
    for (const char* c = p; c < end;) {
        c = static_cast<const char*>(std::memchr(c, '<', static_cast<std::size_t>(end - c)));
        if (!c) break;
        const std::string_view rest(c, static_cast<std::size_t>(end - c));
        if (rest.starts_with("<!--")) {
            c = skipPast(c + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            c = skipPast(c + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            c = skipPast(c + 2, "?>");
        } else if (rest.starts_with("<!")) {
            // A declaration; an internal subset's brackets may hold '>'.
            int brackets = 0;
            const char* q = c + 2;
            for (; q < end && (*q != '>' || brackets > 0); ++q)
                brackets += *q == '[' ? 1 : *q == ']' ? -1 : 0;
            c = q < end ? q + 1 : nullptr;
        } else {
            const bool closing = rest.size() > 1 && rest[1] == '/';
            char quote = 0;
            const char* q = c + 1;
            for (; q < end && (quote || *q != '>'); ++q)
                if (quote ? *q == quote : (*q == '"' || *q == '\'')) quote = quote ? 0 : *q;
            if (q == end) return std::nullopt;
            if (closing) {
                depth = std::max(0, depth - 1);
            } else {
                if (++shape.elements > elementLimit) return shape;
                if (q[-1] != '/' && ++depth > shape.deepest && (shape.deepest = depth) > depthLimit)
                    return shape;
            }
            c = q + 1;
        }
        if (!c) return std::nullopt;
    }
    return shape;
}

std::optional<Value> toValue(plist_t node, int depth, std::string& error) {
    if (depth > PropertyList::kMaxDepth) {
        error = "the property list is nested too deeply";
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        std::uint64_t u = 0;
        plist_get_uint_val(node, &u);
        return Value(static_cast<std::int64_t>(u)); // the library keeps negatives as two's complement
    }
    case PLIST_UID: {
        std::uint64_t u = 0;
        plist_get_uid_val(node, &u);
        return Value(static_cast<std::int64_t>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        return Value(std::string(s ? s : "", s ? length : 0));
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        CString owned(bytes);
        auto p = reinterpret_cast<const std::uint8_t*>(bytes);
        return Value(p ? Data(p, p + length) : Data());
    }
    case PLIST_DATE: {
        std::int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return Value(Date{kPlistReferenceDate + sec + usec / 1e6});
    }
    case PLIST_ARRAY: {
        Array out;
        std::uint32_t n = plist_array_get_size(node);
        out.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            plist_t item = plist_array_get_item(node, i);
            if (!item) {
                error = "the property list has a missing array element";
                return std::nullopt;
            }
            auto v = toValue(item, depth + 1, error);
            if (!v) return std::nullopt;
            out.push_back(std::move(*v));
        }
        return Value(std::move(out));
    }
    case PLIST_DICT: {
        Dictionary out;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        std::optional<Value> result;
        while (true) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            CString ownedKey(key);
            if (!item) break;
            auto v = toValue(item, depth + 1, error);
            if (!v) {
                std::free(it);
                return std::nullopt;
            }
            out.insert_or_assign(key ? key : "", std::move(*v));
        }
        std::free(it);
        return Value(std::move(out));
    }
    default:
        error = "the property list holds an unsupported element";
        return std::nullopt;
    }
}

plist_t fromValue(const Value& value, int depth) {
    if (depth > PropertyList::kMaxDepth) return nullptr;
    switch (value.type()) {
    case Value::Type::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case Value::Type::Integer:
        return plist_new_uint(static_cast<std::uint64_t>(value.toInt()));
    case Value::Type::Real:
        return plist_new_real(value.toDouble());
    case Value::Type::String:
        return plist_new_string(value.asString()->c_str());
    case Value::Type::Data: {
        const auto& d = *value.asData();
        return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
    }
    case Value::Type::Date: {
        double rel = value.asDate()->secondsSince1970 - kPlistReferenceDate;
        if (!std::isfinite(rel)) rel = 0;
        double sec = std::floor(rel);
        sec = std::clamp(sec, -2147483648.0, 2147483647.0);
        auto usec = static_cast<std::int32_t>(std::lround((rel - sec) * 1e6));
        if (usec >= 1000000) usec = 999999;
        return plist_new_date(static_cast<std::int32_t>(sec), usec);
    }
    case Value::Type::Array: {
        plist_t arr = plist_new_array();
        for (const auto& e : *value.asArray()) {
            if (e.isNull() || e.isObject()) continue;
            plist_t item = fromValue(e, depth + 1);
            if (!item) {
                plist_free(arr);
                return nullptr;
            }
            plist_array_append_item(arr, item);
        }
        return arr;
    }
    case Value::Type::Dictionary: {
        plist_t dict = plist_new_dict();
        for (const auto& [k, e] : *value.asDictionary()) {
            if (e.isNull() || e.isObject()) continue;
            plist_t item = fromValue(e, depth + 1);
            if (!item) {
                plist_free(dict);
                return nullptr;
            }
            plist_dict_set_item(dict, k.c_str(), item);
        }
        return dict;
    }
    default:
        return plist_new_dict(); // a null root writes as an empty dictionary
    }
}

} // namespace

std::optional<Value> PropertyList::read(const Data& bytes, std::string* error, Format* format) {
    auto failWith = [&](const std::string& message) -> std::optional<Value> {
        if (error) *error = message;
        return std::nullopt;
    };
    if (bytes.empty()) return failWith("the property list is empty");
    if (bytes.size() > kMaxBytes) return failWith("the property list is too large");
    bool binary = BinaryPropertyListReader::looksBinary(bytes);
    std::optional<Value> v;
    if (binary) {
        // Our own bounds-checked reader: the library's binary reader aborts on some
        // malformed files.
        std::string message;
        v = BinaryPropertyListReader::read(bytes, {kMaxDepth, kMaxObjects, kMaxBytes}, &message);
        if (!v) return failWith(message);
    } else {
        const char* p = reinterpret_cast<const char*>(bytes.data());
        auto n = static_cast<std::uint32_t>(bytes.size());
        // The XML reader expects text; a NUL byte inside means this is not one.
        if (std::memchr(p, 0, n)) return failWith("the property list is not valid XML");
        // Text without references builds at most one value per element (and the shortest
        // element, <true/>, takes seven bytes): only text that could hold more than a document
        // may build is counted before it is read.
        const auto tooManyValues = [] {
            return "the property list holds more than " + std::to_string(kMaxObjects) + " values";
        };
        std::optional<XmlShape> shape;
        if (n / 7 > kMaxObjects) {
            shape = xmlShape(p, n, kMaxDepth + 2, kMaxObjects);
            if (shape && shape->elements > kMaxObjects) return failWith(tooManyValues());
        }
        // The common form is read straight into Values, its nesting bounded as it is read
        // (deeper text is declined); the library reads everything else.
        if (auto common = XmlPropertyListReader::readCommonForm(p, n, kMaxDepth)) {
            if (format) *format = Format::XML;
            return common;
        }
        // The library builds and frees its tree recursively: its text is measured first.
        // <plist> and a leaf element add two levels to the values' own nesting.
        if (!shape) shape = xmlShape(p, n, kMaxDepth + 2, kMaxObjects);
        if (!shape) return failWith("the property list is not valid XML");
        if (shape->elements > kMaxObjects) return failWith(tooManyValues());
        if (shape->deepest > kMaxDepth + 2)
            return failWith("the property list is nested too deeply (more than " + std::to_string(kMaxDepth) +
                            " levels)");
        plist_t root = nullptr;
        plist_from_xml(p, n, &root);
        PlistPtr owned(root);
        if (!root) return failWith("the property list is not valid XML");
        std::string message;
        v = toValue(root, 0, message);
        if (!v) return failWith(message);
    }
    if (format) *format = binary ? Format::Binary : Format::XML;
    return v;
}

std::optional<Value> PropertyList::readFile(const std::filesystem::path& path, std::string* error) {
    // Refused by size before it is read.
    auto bytes = Sandbox::readFile(path, error, kMaxBytes);
    if (!bytes) return std::nullopt;
    return read(*bytes, error);
}

std::optional<Data> PropertyList::write(const Value& value, Format format) {
    PlistPtr root(fromValue(value, 0));
    if (!root) return std::nullopt;
    char* out = nullptr;
    std::uint32_t length = 0;
    if (format == Format::Binary)
        plist_to_bin(root.get(), &out, &length);
    else
        plist_to_xml(root.get(), &out, &length);
    CString owned(out);
    if (!out) return std::nullopt;
    auto b = reinterpret_cast<const std::uint8_t*>(out);
    return Data(b, b + length);
}

bool PropertyList::writeFile(const std::filesystem::path& path, const Value& value, Format format,
                             std::string* error) {
    auto data = write(value, format);
    if (!data) {
        if (error) *error = "the value cannot be written as a property list";
        return false;
    }
    return Sandbox::writeFileAtomically(path, *data, error);
}

} // namespace platform::foundation
