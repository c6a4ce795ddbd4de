/*
 * Encodes messages from the inside out: Bytes collects encoded fields, and a nested message must
 * be complete before message() copies it, with its length, into its parent. The free function
 * model() wraps a single node, while Graph gathers nodes and weights as they are added and writes
 * the graph's input, output and opset when its own model() is called. Both return the serialized
 * model as raw bytes in a std::string. Names connect the parts and nothing checks them, so a
 * node's inputs must match the graph input, a weight or an earlier output.
 */
#pragma once
// Writes minimal ONNX files by hand-encoding the protobuf messages: one node, one float input
// and one float output, or a small graph of several nodes with weights. Enough to exercise a
// network runner without any trained weights.

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tinyonnx {

// attribute() picks the kind in a fixed order: a non-empty text wins, then single, and otherwise
// ints is written as a list, even if it is empty.
struct Attribute {
    std::string name;
    std::vector<std::int64_t> ints; // one value and `single` → an INT attribute; otherwise INTS
    // Needs at least one entry in ints; attribute() reads it with at(0), which throws on an empty
    // vector.
    bool single = false;
    std::string text{}; // not empty: a STRING attribute
};

struct Node {
    std::string opType;
    std::vector<Attribute> attributes;
};

// An append-only buffer in protobuf wire format. Fields appear in call order, and repeating a
// field number adds another element to a repeated field.
class Bytes {
public:
    // Writes seven bits per byte, lowest first, with the top bit set while more follow. 300
    // becomes 0xAC 0x02. The last push stands outside the loop, so 0 still produces one byte.
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            m_data.push_back(static_cast<char>((v & 0x7F) | 0x80));
            v >>= 7;
        }
        m_data.push_back(static_cast<char>(v));
    }
    // The low three bits hold the wire type: 0 for a varint, 2 for length-prefixed data. Field 1
    // with type 2 gives 0x0A; field 20 with type 0 gives 160, which takes two bytes.
    void tag(int field, int wireType) { varint(static_cast<std::uint64_t>(field) << 3 | wireType); }
    // The cast keeps the two's complement bits, so a negative value such as an axis of -1 takes
    // ten bytes, as protobuf expects for int64.
    void intField(int field, std::int64_t v) {
        tag(field, 0);
        varint(static_cast<std::uint64_t>(v));
    }
    void bytesField(int field, const std::string& s) {
        tag(field, 2);
        varint(s.size());
        m_data += s;
    }
    // Copies the bytes as they are now; fields added to m afterwards do not reach this parent.
    void message(int field, const Bytes& m) { bytesField(field, m.m_data); }
    const std::string& str() const { return m_data; }

private:
    std::string m_data;
};

// Nests four levels: dimensions in a shape, the shape in a tensor type, that in a type, and the
// type beside the name. An empty shape still writes the shape field, with length 0.
inline Bytes valueInfo(const std::string& name, const std::vector<std::int64_t>& shape) {
    Bytes dims;
    for (auto d : shape) {
        Bytes dim;
        dim.intField(1, d); // dim_value
        dims.message(1, dim);
    }
    Bytes tensor;
    tensor.intField(1, 1); // elem_type FLOAT
    tensor.message(2, dims);
    Bytes type;
    type.message(1, tensor); // tensor_type
    Bytes info;
    info.bytesField(1, name);
    info.message(2, type);
    return info;
}

inline Bytes attribute(const Attribute& a) {
    Bytes attr;
    attr.bytesField(1, a.name);
    if (!a.text.empty()) {
        attr.bytesField(4, a.text);
        attr.intField(20, 3); // AttributeType STRING
    } else if (a.single) {
        attr.intField(3, a.ints.at(0));
        attr.intField(20, 2); // AttributeType INT
    } else {
        // Each value gets its own tag instead of one packed block, and the order of the values is
        // kept.
        for (auto v : a.ints)
            attr.intField(8, v);
        attr.intField(20, 7); // AttributeType INTS
    }
    return attr;
}

// A model "x" [inputShape] → node → "y" [outputShape], opset 11.
inline std::string model(const Node& node, const std::vector<std::int64_t>& inputShape,
                         const std::vector<std::int64_t>& outputShape) {
    Bytes n;
    // The node's input and output names must equal the two valueInfo names below, because ONNX
    // connects values by name.
    n.bytesField(1, "in_0");
    n.bytesField(2, "out_0");
    n.bytesField(3, "node0");
    n.bytesField(4, node.opType);
    for (const auto& a : node.attributes)
        n.message(5, attribute(a));
    Bytes graph;
    graph.message(1, n);
    graph.bytesField(2, "tiny");
    graph.message(11, valueInfo("in_0", inputShape));
    graph.message(12, valueInfo("out_0", outputShape));
    Bytes opset;
    opset.bytesField(1, "");
    opset.intField(2, 11);
    Bytes m;
    m.intField(1, 7); // ir_version
    m.bytesField(2, "tests");
    m.message(7, graph);
    m.message(8, opset);
    return m.str();
}

// A float tensor (TensorProto) with its values as raw data.
inline Bytes floatTensor(const std::string& name, const std::vector<std::int64_t>& dims,
                         const std::vector<float>& values) {
    // The product of dims should equal values.size(); nothing here checks it. raw_data is
    // little-endian in ONNX and memcpy keeps the machine's byte order, so this relies on a
    // little-endian host.
    Bytes t;
    for (auto d : dims)
        t.intField(1, d);
    t.intField(2, 1); // FLOAT
    if (!name.empty()) t.bytesField(8, name);
    std::string raw(values.size() * sizeof(float), '\0');
    // An empty vector may return a null data(), which memcpy must not be given even for zero
    // bytes.
    if (!values.empty()) std::memcpy(raw.data(), values.data(), raw.size());
    t.bytesField(9, raw);
    return t;
}

// Carries no name, so it suits Graph::constant(), where the node's output names the value, rather
// than a weight.
inline Bytes int64Tensor(const std::vector<std::int64_t>& dims, const std::vector<std::int64_t>& values) {
    Bytes t;
    for (auto d : dims)
        t.intField(1, d);
    t.intField(2, 7); // INT64
    std::string raw(values.size() * sizeof(std::int64_t), '\0');
    if (!values.empty()) std::memcpy(raw.data(), values.data(), raw.size());
    t.bytesField(9, raw);
    return t;
}

// A graph of several nodes, written in the order they are added, with float weights.
class Graph {
public:
    // The name is what nodes use to read the graph input. Name and shape are kept aside until
    // model() writes them.
    Graph(std::string input, std::vector<std::int64_t> inputShape)
        : m_input(std::move(input)), m_inputShape(std::move(inputShape)) {}

    // Nodes refer to the weight by name. Calls may be mixed with node(), since protobuf accepts
    // different fields in any order.
    void weight(const std::string& name, const std::vector<std::int64_t>& dims,
                const std::vector<float>& values) {
        m_graph.message(5, floatTensor(name, dims, values));
    }
    // The order of inputs gives them their roles in the operator. ONNX wants nodes sorted by
    // dependency, so add a node after those that produce its inputs.
    void node(const std::string& opType, const std::vector<std::string>& inputs, const std::string& output,
              const std::vector<Attribute>& attributes = {}) {
        Bytes n;
        for (const auto& in : inputs)
            n.bytesField(1, in);
        n.bytesField(2, output);
        n.bytesField(4, opType);
        for (const auto& a : attributes)
            n.message(5, attribute(a));
        m_graph.message(1, n);
    }
    // A Constant node holding `tensor`.
    void constant(const std::string& output, const Bytes& tensor) {
        Bytes n;
        n.bytesField(2, output);
        n.bytesField(4, "Constant");
        Bytes attr;
        attr.bytesField(1, "value");
        attr.message(5, tensor);
        attr.intField(20, 4); // TENSOR
        n.message(5, attr);
        m_graph.message(1, n);
    }

    std::string model(const std::string& output, const std::vector<std::int64_t>& outputShape) const {
        // Works on a copy, so model() can be called again with another output, or after more nodes
        // have been added.
        Bytes graph = m_graph;
        graph.bytesField(2, "tiny");
        graph.message(11, valueInfo(m_input, m_inputShape));
        graph.message(12, valueInfo(output, outputShape));
        Bytes opset;
        opset.bytesField(1, "");
        opset.intField(2, 11);
        Bytes m;
        m.intField(1, 6);
        m.bytesField(2, "tests");
        m.message(7, graph);
        m.message(8, opset);
        return m.str();
    }

private:
    std::string m_input;
    std::vector<std::int64_t> m_inputShape;
    // Holds encoded nodes and weights; the graph's name, input and output are added to the copy in
    // model().
    Bytes m_graph;
};

} // namespace tinyonnx
