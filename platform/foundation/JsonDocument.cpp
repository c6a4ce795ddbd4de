#include "platform/foundation/JsonDocument.h"

#include "platform/foundation/JsonNodes.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace platform::foundation {

using nlohmann::json;

namespace {

std::uint64_t hashLink(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

// The text of a source, one byte at a time, for the parser; a source that fails reads as
// ended, and says so.
struct SourceReader {
    const JsonDocument::Source* source = nullptr;
    std::vector<char> buffer = std::vector<char>(1 << 16);
    std::size_t at = 0;
    std::size_t length = 0;
    bool ended = false;
    bool failed = false;

    bool more() {
        while (at >= length && !ended) {
            const std::ptrdiff_t got = (*source)(buffer.data(), buffer.size());
            if (got <= 0) {
                ended = true;
                failed = got < 0;
                break;
            }
            at = 0;
            length = std::size_t(got);
        }
        return at < length;
    }
};

struct SourceIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    SourceReader* reader = nullptr; // null: the end

    bool atEnd() const { return !reader || !reader->more(); }
    bool operator==(const SourceIterator& other) const { return atEnd() == other.atEnd(); }
    bool operator!=(const SourceIterator& other) const { return !(*this == other); }
    const char& operator*() const { return reader->buffer[reader->at]; }
    SourceIterator& operator++() {
        ++reader->at;
        return *this;
    }
    SourceIterator operator++(int) {
        SourceIterator before = *this;
        ++reader->at;
        return before;
    }
};

} // namespace

// Takes the parser's events and lays the document out as it goes: a container's children
// wait on one scratch list until it closes, then become one run of links (or the run of an
// equal container made before).
struct JsonDocumentBuilder {
    using Node = JsonDocument::Node;
    using Type = Value::Type;

    JsonDocument doc;
    std::string error;

    struct StringHash {
        const JsonDocument* doc;
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
        std::size_t operator()(std::uint32_t id) const { return (*this)(doc->stringAt(id)); }
    };
    struct StringEqual {
        const JsonDocument* doc;
        using is_transparent = void;
        std::string_view text(std::string_view s) const { return s; }
        std::string_view text(std::uint32_t id) const { return doc->stringAt(id); }
        template <class A, class B> bool operator()(const A& a, const B& b) const {
            return text(a) == text(b);
        }
    };
    std::unordered_set<std::uint32_t, StringHash, StringEqual> strings{0, StringHash{&doc},
                                                                       StringEqual{&doc}};
    std::unordered_map<std::uint64_t, Node> scalars[5]; // by type: null, bool, integer, real, string
    std::unordered_map<std::uint64_t, Node> containers; // by a hash of the type and links

    struct Frame {
        bool dictionary;
        std::size_t start;
    };
    std::vector<Frame> stack;
    std::vector<std::uint32_t> scratch;
    bool rooted = false;

    std::uint32_t intern(std::string_view s) {
        if (auto it = strings.find(s); it != strings.end()) return *it;
        const auto id = std::uint32_t(doc.m_strings.size());
        doc.m_strings.push_back({std::uint32_t(doc.m_text.size()), std::uint32_t(s.size())});
        doc.m_text.append(s);
        strings.insert(id);
        return id;
    }

    bool add(Node node) {
        if (stack.empty()) {
            doc.m_root = node;
            rooted = true;
        } else {
            scratch.push_back(node);
        }
        return true;
    }

    // A value arrives at the depth the stack says: as deep as Json::parse allows.
    bool arriving() {
        if (stack.size() > std::size_t(Json::kMaxDepth)) {
            error = "the document is nested too deeply";
            return false;
        }
        return true;
    }

    bool scalar(Type type, std::uint64_t payload) {
        if (!arriving()) return false;
        auto& known = scalars[std::size_t(type)];
        auto [it, made] = known.try_emplace(payload, Node(doc.m_nodes.size()));
        if (made) doc.m_nodes.push_back({std::uint8_t(type), 0, payload});
        return add(it->second);
    }

    bool container(Type type, std::size_t start, std::uint32_t count) {
        const std::size_t end = scratch.size();
        std::uint64_t h = hashLink(std::uint64_t(type), count);
        for (std::size_t i = start; i < end; ++i)
            h = hashLink(h, scratch[i]);
        auto same = [&](Node node) {
            const auto& r = doc.m_nodes[node];
            return r.type == std::uint8_t(type) && r.count == count &&
                   std::equal(scratch.begin() + std::ptrdiff_t(start), scratch.end(),
                              doc.m_links.begin() + std::ptrdiff_t(r.payload));
        };
        Node node;
        if (auto it = containers.find(h); it != containers.end() && same(it->second)) {
            node = it->second;
        } else {
            node = Node(doc.m_nodes.size());
            doc.m_nodes.push_back({std::uint8_t(type), count, doc.m_links.size()});
            doc.m_links.insert(doc.m_links.end(), scratch.begin() + std::ptrdiff_t(start), scratch.end());
            containers.try_emplace(h, node);
        }
        scratch.resize(start);
        return add(node);
    }

    // The parser's events.
    bool null() { return scalar(Type::Null, 0); }
    bool boolean(bool b) { return scalar(Type::Bool, b ? 1 : 0); }
    bool number_integer(json::number_integer_t i) { return scalar(Type::Integer, std::uint64_t(i)); }
    bool number_unsigned(json::number_unsigned_t u) {
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return scalar(Type::Real, std::bit_cast<std::uint64_t>(double(u)));
        return scalar(Type::Integer, u);
    }
    bool number_float(json::number_float_t d, const std::string&) {
        return scalar(Type::Real, std::bit_cast<std::uint64_t>(double(d)));
    }
    bool string(std::string& s) { return scalar(Type::String, intern(s)); }
    bool binary(json::binary_t&) {
        error = "the document holds binary data";
        return false;
    }
    bool start_object(std::size_t) {
        if (!arriving()) return false;
        stack.push_back({true, scratch.size()});
        return true;
    }
    bool key(std::string& k) {
        scratch.push_back(intern(k));
        return true;
    }
    bool end_object() {
        const Frame frame = stack.back();
        stack.pop_back();
        // Pairs of (key, node) in the order written; sorted by key, the last of a repeated
        // key kept.
        const std::size_t n = (scratch.size() - frame.start) / 2;
        auto keyOf = [&](std::size_t i) { return doc.stringAt(scratch[frame.start + 2 * i]); };
        bool sorted = true;
        for (std::size_t i = 1; i < n && sorted; ++i)
            sorted = keyOf(i - 1) < keyOf(i);
        if (!sorted) {
            std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs(n);
            for (std::size_t i = 0; i < n; ++i)
                pairs[i] = {scratch[frame.start + 2 * i], scratch[frame.start + 2 * i + 1]};
            std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& a, const auto& b) {
                return doc.stringAt(a.first) < doc.stringAt(b.first);
            });
            std::size_t kept = 0;
            for (std::size_t i = 0; i < n; ++i) {
                if (kept > 0 && pairs[kept - 1].first == pairs[i].first)
                    pairs[kept - 1] = pairs[i];
                else
                    pairs[kept++] = pairs[i];
            }
            scratch.resize(frame.start);
            for (std::size_t i = 0; i < kept; ++i) {
                scratch.push_back(pairs[i].first);
                scratch.push_back(pairs[i].second);
            }
        }
        return container(Type::Dictionary, frame.start, std::uint32_t((scratch.size() - frame.start) / 2));
    }
    bool start_array(std::size_t) {
        if (!arriving()) return false;
        stack.push_back({false, scratch.size()});
        return true;
    }
    bool end_array() {
        const Frame frame = stack.back();
        stack.pop_back();
        return container(Type::Array, frame.start, std::uint32_t(scratch.size() - frame.start));
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error = JsonNodes::parserMessage(e.what());
        return false;
    }

    std::optional<JsonDocument> finish(bool ok, std::string* message) {
        if (!ok || !rooted) {
            if (message) *message = error.empty() ? "the document is not JSON" : error;
            return std::nullopt;
        }
        doc.m_nodes.shrink_to_fit();
        doc.m_links.shrink_to_fit();
        doc.m_text.shrink_to_fit();
        doc.m_strings.shrink_to_fit();
        return std::move(doc);
    }
};

std::optional<JsonDocument> JsonDocument::parse(std::string_view text, std::string* error) {
    JsonDocumentBuilder builder;
    const bool ok = json::sax_parse(text.begin(), text.end(), &builder);
    return builder.finish(ok, error);
}

std::optional<JsonDocument> JsonDocument::parse(const Source& source, std::string* error) {
    JsonDocumentBuilder builder;
    SourceReader reader;
    reader.source = &source;
    const bool ok = json::sax_parse(SourceIterator{&reader}, SourceIterator{}, &builder);
    if (reader.failed) {
        if (error) *error = "the document cannot be read";
        return std::nullopt;
    }
    return builder.finish(ok, error);
}

std::string_view JsonDocument::stringAt(std::uint64_t index) const {
    const Span& span = m_strings[std::size_t(index)];
    return std::string_view(m_text).substr(span.offset, span.length);
}

Value::Type JsonDocument::type(Node node) const {
    return Value::Type(m_nodes[node].type);
}

std::size_t JsonDocument::childCount(Node node) const {
    const Record& r = m_nodes[node];
    return r.type == std::uint8_t(Value::Type::Array) || r.type == std::uint8_t(Value::Type::Dictionary)
               ? r.count
               : 0;
}

JsonDocument::Node JsonDocument::childAt(Node node, std::size_t index) const {
    const Record& r = m_nodes[node];
    if (r.type == std::uint8_t(Value::Type::Dictionary))
        return m_links[std::size_t(r.payload) + 2 * index + 1];
    return m_links[std::size_t(r.payload) + index];
}

std::string_view JsonDocument::keyAt(Node node, std::size_t index) const {
    const Record& r = m_nodes[node];
    if (r.type != std::uint8_t(Value::Type::Dictionary)) return {};
    return stringAt(m_links[std::size_t(r.payload) + 2 * index]);
}

std::optional<JsonDocument::Node> JsonDocument::member(Node node, std::string_view key) const {
    const Record& r = m_nodes[node];
    if (r.type != std::uint8_t(Value::Type::Dictionary)) return std::nullopt;
    std::size_t lo = 0, hi = r.count;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const std::string_view k = keyAt(node, mid);
        if (k == key) return childAt(node, mid);
        if (k < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return std::nullopt;
}

Value JsonDocument::value(Node node) const {
    const Record& r = m_nodes[node];
    switch (Value::Type(r.type)) {
    case Value::Type::Bool:
        return Value(r.payload != 0);
    case Value::Type::Integer:
        return Value(static_cast<long long>(std::int64_t(r.payload)));
    case Value::Type::Real:
        return Value(std::bit_cast<double>(r.payload));
    case Value::Type::String:
        return Value(std::string(stringAt(r.payload)));
    case Value::Type::Array: {
        Array out;
        out.reserve(r.count);
        for (std::size_t i = 0; i < r.count; ++i)
            out.push_back(value(childAt(node, i)));
        return Value(std::move(out));
    }
    case Value::Type::Dictionary: {
        Dictionary out;
        for (std::size_t i = 0; i < r.count; ++i)
            out.emplace_hint(out.end(), std::string(keyAt(node, i)), value(childAt(node, i)));
        return Value(std::move(out));
    }
    default:
        return Value();
    }
}

std::size_t JsonDocument::byteSize() const {
    return m_nodes.capacity() * sizeof(Record) + m_links.capacity() * sizeof(std::uint32_t) +
           m_text.capacity() + m_strings.capacity() * sizeof(Span);
}

} // namespace platform::foundation
