#pragma once
// A JSON document read once and kept compact and immutable, for large documents that are
// read in parts (a content catalogue of many thousand records): nodes are small fixed
// records in one array, containers point at runs of one shared link array, strings are
// held once each (a key or a value that recurs is one string), and equal scalars and equal
// containers are one node (records that repeat fields share them). Dictionaries keep their
// keys sorted in the order a Value dictionary has them; a key given twice keeps its last
// value, as Json::parse does.
//
// Nothing becomes a Value until asked: value(node) builds the Value of one node, equal to
// what Json::parse gives for that part of the document (integers stay integers, an
// unsigned integer beyond the signed range becomes a real).

#include "platform/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {

class JsonDocument {
public:
    using Node = std::uint32_t;
    // Fills `buffer` with up to `capacity` bytes of the text: the count given, 0 at its end,
    // or a negative count when it cannot be read.
    using Source = std::function<std::ptrdiff_t(char* buffer, std::size_t capacity)>;

    // nullopt with a message (as Json::parse words it) when the text is not JSON or nests
    // deeper than Json::kMaxDepth.
    static std::optional<JsonDocument> parse(std::string_view text, std::string* error = nullptr);
    // The same from a source read in pieces, so that a large file is never held whole; a
    // refusal is worded with the byte it stopped at (the text before it is gone). `sizeHint`,
    // the text's size where it is known, lets the document be laid out without copying.
    static std::optional<JsonDocument> parse(const Source& source, std::string* error = nullptr,
                                             std::uint64_t sizeHint = 0);

    Node root() const { return m_root; }
    Value::Type type(Node node) const;
    // Children of an array or a dictionary; 0 for anything else.
    std::size_t childCount(Node node) const;
    // The child at `index` (< childCount): an array's element, a dictionary's value in key
    // order.
    Node childAt(Node node, std::size_t index) const;
    // A dictionary's key at `index`, in key order; empty for an array.
    std::string_view keyAt(Node node, std::size_t index) const;
    // A dictionary's child by key.
    std::optional<Node> member(Node node, std::string_view key) const;

    // The node as a Value.
    Value value(Node node) const;
    // Bytes the document's records and strings take.
    std::size_t byteSize() const;

    // The document as one file that map() reads back without parsing, for a large document
    // read again at every launch. `stamp` names what it was read from (the source file's size
    // and time): map() gives the document only for the same stamp.
    bool save(const std::filesystem::path& file, std::string_view stamp, std::string* error = nullptr) const;
    // The file save() wrote, mapped into memory rather than copied (its pages are read as the
    // document is). nullopt with `error` when it is not such a file, was saved for another
    // stamp, or does not hold together: every link, string and child is checked to lie inside
    // it, children come before their parents and nothing nests deeper than Json::kMaxDepth,
    // so a damaged file cannot make a read go astray.
    static std::optional<JsonDocument> map(const std::filesystem::path& file, std::string_view stamp,
                                           std::string* error = nullptr);

private:
    friend struct JsonDocumentBuilder;
    struct Record {
        std::uint8_t type = 0; // Value::Type
        std::uint8_t unused[3] = {};
        std::uint32_t count = 0;   // children of a container
        std::uint64_t payload = 0; // a number's bits, a string's index, a container's first link
    };
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    std::string_view stringAt(std::uint64_t index) const;

    // What holds the arrays below: the builder's vectors or a mapped file. Shared, so a copy
    // of the document is cheap and reads the same memory.
    std::shared_ptr<const void> m_storage;
    const Record* m_nodes = nullptr;
    std::size_t m_nodeCount = 0;
    // An array's children are one link each; a dictionary's are two (key string, node).
    const std::uint32_t* m_links = nullptr;
    std::size_t m_linkCount = 0;
    const char* m_text = nullptr; // every string, once
    std::size_t m_textSize = 0;
    const Span* m_strings = nullptr;
    std::size_t m_stringCount = 0;
    Node m_root = 0;
};

} // namespace platform::foundation
