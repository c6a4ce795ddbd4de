/*
 * Describes a model as a tree of FbNode objects, then turns the tree into bytes in one recursive
 * pass. ModelBuilder collects tensors, operators, operator codes and buffers, which refer to each
 * other by their position in its lists, and finish() joins them under a root table for FbWriter.
 * The writer places a parent before its children and fills in each offset once the child's
 * position is known. Shapes, indices and types are not checked against each other, so a test can
 * also describe an invalid model.
 */
#pragma once
// Writes small TensorFlow Lite files for the reader's tests: a FlatBuffer laid out top-down (every
// offset points forward, as the format requires), with one subgraph of float tensors.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tinytflite {

struct FbNode;
using FbNodePtr = std::shared_ptr<FbNode>;

// A table (scalar fields and child fields by id), a vector of children, or a vector of raw bytes.
struct FbNode {
    // Decides which members FbWriter reads: scalars and fields for Table, items for Children,
    // bytes and count for Bytes.
    enum Kind { Table, Children, Bytes } kind = Table;
    // Field id and raw value. The writer gives each one a four-byte slot, so a value must not be
    // wider than that.
    std::vector<std::pair<int, std::vector<std::uint8_t>>> scalars;
    std::vector<std::pair<int, FbNodePtr>> fields;
    std::vector<FbNodePtr> items;
    std::vector<std::uint8_t> bytes;
    // Kept apart from bytes.size(), which differs for wider elements and for strings: "t0" has
    // count 2 but 3 bytes.
    std::size_t count = 0; // elements in a byte vector
};

inline FbNodePtr table() {
    return std::make_shared<FbNode>();
}
// T fixes the stored width and has to match the field's type in the format, which is why callers
// spell it out. An id added twice stays in the list twice, and the later value is the one readers
// find.
template <typename T> void scalar(const FbNodePtr& t, int id, T value) {
    std::vector<std::uint8_t> b(sizeof(T));
    std::memcpy(b.data(), &value, sizeof(T));
    t->scalars.emplace_back(id, std::move(b));
}
// The node is shared, not copied. If two parents refer to it, the writer emits it twice.
inline void child(const FbNodePtr& t, int id, FbNodePtr node) {
    t->fields.emplace_back(id, std::move(node));
}
inline FbNodePtr children(std::vector<FbNodePtr> items) {
    auto n = std::make_shared<FbNode>();
    n->kind = FbNode::Children;
    n->items = std::move(items);
    return n;
}
template <typename T> FbNodePtr vectorOf(const std::vector<T>& values) {
    auto n = std::make_shared<FbNode>();
    n->kind = FbNode::Bytes;
    n->count = values.size();
    n->bytes.resize(values.size() * sizeof(T));
    if (!values.empty()) std::memcpy(n->bytes.data(), values.data(), n->bytes.size());
    return n;
}
inline FbNodePtr string(const std::string& s) {
    auto n = vectorOf(std::vector<char>(s.begin(), s.end()));
    // Added after count was set: a FlatBuffers string ends in a zero byte that its length leaves
    // out.
    n->bytes.push_back(0);
    return n;
}

class FbWriter {
public:
    std::vector<std::uint8_t> finish(const FbNodePtr& root, const char* identifier) {
        // The first four bytes are for the root's offset, the next four for the identifier, which
        // must have at least four characters. The offset is filled in last because the root's
        // position is not known before write() returns.
        m_buf.assign(8, 0);
        std::memcpy(m_buf.data() + 4, identifier, 4);
        const std::size_t pos = write(*root);
        put32(0, static_cast<std::uint32_t>(pos));
        return m_buf;
    }

private:
    // Lengths, offsets and 32-bit values must start at multiples of four, so write() pads before
    // each node.
    void align4() {
        while (m_buf.size() % 4)
            m_buf.push_back(0);
    }
    // Overwrites bytes that already exist, so the buffer must have been resized first. Values go
    // in with the host's byte order, which has to be little-endian for this format.
    void put32(std::size_t at, std::uint32_t v) { std::memcpy(m_buf.data() + at, &v, 4); }
    void put16(std::size_t at, std::uint16_t v) { std::memcpy(m_buf.data() + at, &v, 2); }

    // Appends n and all it refers to, and returns the position a parent's offset must lead to; for
    // a table that is the table itself, not the vtable in front of it. Positions are kept as
    // indices because the recursion can reallocate m_buf.
    std::size_t write(const FbNode& n) {
        align4();
        if (n.kind == FbNode::Bytes) {
            const std::size_t pos = m_buf.size();
            m_buf.resize(pos + 4 + n.bytes.size());
            put32(pos, static_cast<std::uint32_t>(n.count));
            if (!n.bytes.empty()) std::memcpy(m_buf.data() + pos + 4, n.bytes.data(), n.bytes.size());
            return pos;
        }
        if (n.kind == FbNode::Children) {
            const std::size_t pos = m_buf.size();
            // Reserves the slots before any child is written, so that they stay together right
            // after the count.
            m_buf.resize(pos + 4 + 4 * n.items.size());
            put32(pos, static_cast<std::uint32_t>(n.items.size()));
            for (std::size_t i = 0; i < n.items.size(); ++i) {
                // An offset is measured from its own slot. With pos = 100 and two byte vectors as
                // items, the slots are at 104 and 108, the first child lands at 112 and slot 104
                // holds 8.
                const std::size_t slot = pos + 4 + 4 * i;
                const std::size_t target = write(*n.items[i]);
                put32(slot, static_cast<std::uint32_t>(target - slot));
            }
            return pos;
        }
        // Stays -1 for a table without fields, giving no slots and a vtable of just its two sizes.
        int maxId = -1;
        for (const auto& s : n.scalars)
            maxId = std::max(maxId, s.first);
        for (const auto& f : n.fields)
            maxId = std::max(maxId, f.first);
        const std::size_t slots = static_cast<std::size_t>(maxId + 1);
        // Two 16-bit sizes, then one 16-bit entry per id up to the highest. Entries of unused ids
        // stay 0, which means the field is absent and has its default.
        const std::size_t vtableSize = 4 + 2 * slots;
        const std::size_t vtable = m_buf.size();
        // Rounded up so that the table starts on a multiple of four: three slots need 10 bytes and
        // take 12, while the recorded size remains 10.
        m_buf.resize(vtable + ((vtableSize + 3) / 4) * 4);
        const std::size_t tablePos = m_buf.size();
        const std::size_t tableSize = 4 + 4 * (n.scalars.size() + n.fields.size());
        m_buf.resize(tablePos + tableSize);
        put16(vtable, static_cast<std::uint16_t>(vtableSize));
        put16(vtable + 2, static_cast<std::uint16_t>(tableSize));
        // A reader subtracts this from the table's position to find the vtable, so it is positive
        // for a vtable that comes first.
        put32(tablePos, static_cast<std::uint32_t>(tablePos - vtable));
        std::size_t at = tablePos + 4;
        for (const auto& s : n.scalars) {
            // Offsets here count from the start of the table. A repeated id overwrites the entry,
            // so its last value wins.
            put16(vtable + 4 + 2 * s.first, static_cast<std::uint16_t>(at - tablePos));
            std::memcpy(m_buf.data() + at, s.second.data(), s.second.size());
            // Moves on by four even after a one-byte value, which keeps the next slot aligned.
            at += 4;
        }
        // Remembers each child's slot until the whole vtable is filled in. The raw pointers stay
        // valid because the tree owns the nodes during the write.
        std::vector<std::pair<std::size_t, const FbNode*>> pending;
        for (const auto& f : n.fields) {
            put16(vtable + 4 + 2 * f.first, static_cast<std::uint16_t>(at - tablePos));
            pending.emplace_back(at, f.second.get());
            at += 4;
        }
        for (const auto& [slot, node] : pending) {
            const std::size_t target = write(*node);
            put32(slot, static_cast<std::uint32_t>(target - slot));
        }
        return tablePos;
    }
    std::vector<std::uint8_t> m_buf;
};

// A one-subgraph model made tensor by tensor and operator by operator.
class ModelBuilder {
public:
    ModelBuilder() { m_buffers.push_back(table()); } // buffer 0: empty, as the format reserves it

    // A tensor; `data` (raw bytes) makes it a constant. Types: 0 float32, 1 float16, 2 int32.
    int tensor(const std::vector<int>& shape, std::int8_t type = 0,
               const std::vector<std::uint8_t>& data = {}) {
        auto t = table();
        child(t, 0, vectorOf(shape));
        scalar<std::int8_t>(t, 1, type);
        // Buffer 0 marks a tensor without constant data, such as an input or an operator's result.
        // Empty data is treated the same way.
        std::uint32_t buffer = 0;
        if (!data.empty()) {
            auto b = table();
            child(b, 0, vectorOf(data));
            // The index is taken before the push, so it is the position the new buffer will have.
            buffer = static_cast<std::uint32_t>(m_buffers.size());
            m_buffers.push_back(b);
        }
        scalar<std::uint32_t>(t, 2, buffer);
        child(t, 3, string("t" + std::to_string(m_tensors.size())));
        m_tensors.push_back(t);
        // The returned index is the tensor's id for op() and finish().
        return static_cast<int>(m_tensors.size()) - 1;
    }
    int constant(const std::vector<int>& shape, const std::vector<float>& values) {
        std::vector<std::uint8_t> raw(values.size() * 4);
        // Four bytes per float in host order. The number of values should match the shape; it is
        // not checked here.
        std::memcpy(raw.data(), values.data(), raw.size());
        return tensor(shape, 0, raw);
    }
    int intConstant(const std::vector<int>& shape, const std::vector<std::int32_t>& values) {
        std::vector<std::uint8_t> raw(values.size() * 4);
        std::memcpy(raw.data(), values.data(), raw.size());
        return tensor(shape, 2, raw);
    }

    // An operator by its builtin code (or a custom name), with an options table of `optionsType`.
    void op(int builtin, const std::vector<int>& inputs, int output, FbNodePtr options = nullptr,
            std::uint8_t optionsType = 0, const std::string& custom = {},
            const std::vector<std::uint8_t>& customOptions = {}) {
        // Operators of the same kind share one entry in the code table. The custom name is part of
        // the key, so two custom operators with code 32 but different names get separate entries.
        int code = -1;
        for (std::size_t i = 0; i < m_codeKeys.size(); ++i)
            if (m_codeKeys[i] == std::make_pair(builtin, custom)) code = static_cast<int>(i);
        if (code < 0) {
            auto c = table();
            // Field 0 is only one signed byte wide, so larger codes are capped at 127 there and
            // field 3 carries the full code.
            scalar<std::int8_t>(c, 0, static_cast<std::int8_t>(std::min(builtin, 127)));
            if (!custom.empty()) child(c, 1, string(custom));
            scalar<std::int32_t>(c, 2, 1);
            scalar<std::int32_t>(c, 3, builtin);
            code = static_cast<int>(m_codes.size());
            m_codes.push_back(c);
            m_codeKeys.emplace_back(builtin, custom);
        }
        auto o = table();
        scalar<std::uint32_t>(o, 0, static_cast<std::uint32_t>(code));
        child(o, 1, vectorOf(inputs));
        child(o, 2, vectorOf(std::vector<int>{output}));
        // Type and table form a union and must be written together; without options both are left
        // out. Custom options travel separately as raw bytes in field 5.
        if (options) {
            scalar<std::uint8_t>(o, 3, optionsType);
            child(o, 4, options);
        }
        if (!customOptions.empty()) child(o, 5, vectorOf(customOptions));
        m_ops.push_back(o);
    }

    // Leaves the builder unchanged. input and output are ids returned by tensor(), and the lists
    // are written in the order in which they were filled, since the stored indices depend on it.
    std::vector<std::uint8_t> finish(int input, int output) {
        auto graph = table();
        child(graph, 0, children(m_tensors));
        child(graph, 1, vectorOf(std::vector<int>{input}));
        child(graph, 2, vectorOf(std::vector<int>{output}));
        child(graph, 3, children(m_ops));
        auto model = table();
        scalar<std::uint32_t>(model, 0, 3);
        child(model, 1, children(m_codes));
        child(model, 2, children({graph}));
        child(model, 4, children(m_buffers));
        return FbWriter().finish(model, "TFL3");
    }

private:
    std::vector<FbNodePtr> m_tensors, m_ops, m_codes, m_buffers;
    // Runs parallel to m_codes: entry i is the key of code i, so both must grow together.
    std::vector<std::pair<int, std::string>> m_codeKeys;
};

// The options table of a (depthwise) convolution: padding, both strides, the fused activation.
inline FbNodePtr convOptions(std::int8_t padding, int stride, std::int8_t activation, bool depthwise) {
    auto o = table();
    scalar<std::int8_t>(o, 0, padding);
    scalar<std::int32_t>(o, 1, stride);
    scalar<std::int32_t>(o, 2, stride);
    if (depthwise) {
        // The depth multiplier takes field 3 in the depthwise table and moves the activation to
        // field 4. Writing the activation to 3 there would make it a multiplier.
        scalar<std::int32_t>(o, 3, 1);
        scalar<std::int8_t>(o, 4, activation);
    } else {
        scalar<std::int8_t>(o, 3, activation);
    }
    return o;
}

} // namespace tinytflite
