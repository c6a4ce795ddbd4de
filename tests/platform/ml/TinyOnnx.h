#pragma once
// Writes minimal ONNX files by hand-encoding the protobuf messages: one node, one float input
// and one float output. Enough to exercise a network runner without any trained weights.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tinyonnx {

struct Attribute {
    std::string name;
    std::vector<std::int64_t> ints; // one value and `single` → an INT attribute; otherwise INTS
    bool single = false;
};

struct Node {
    std::string opType;
    std::vector<Attribute> attributes;
};

class Bytes {
public:
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            m_data.push_back(static_cast<char>((v & 0x7F) | 0x80));
            v >>= 7;
        }
        m_data.push_back(static_cast<char>(v));
    }
    void tag(int field, int wireType) { varint(static_cast<std::uint64_t>(field) << 3 | wireType); }
    void intField(int field, std::int64_t v) {
        tag(field, 0);
        varint(static_cast<std::uint64_t>(v));
    }
    void bytesField(int field, const std::string& s) {
        tag(field, 2);
        varint(s.size());
        m_data += s;
    }
    void message(int field, const Bytes& m) { bytesField(field, m.m_data); }
    const std::string& str() const { return m_data; }

private:
    std::string m_data;
};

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

// A model "x" [inputShape] → node → "y" [outputShape], opset 11.
inline std::string model(const Node& node, const std::vector<std::int64_t>& inputShape,
                         const std::vector<std::int64_t>& outputShape) {
    Bytes n;
    n.bytesField(1, "in_0");
    n.bytesField(2, "out_0");
    n.bytesField(3, "node0");
    n.bytesField(4, node.opType);
    for (const auto& a : node.attributes) {
        Bytes attr;
        attr.bytesField(1, a.name);
        if (a.single) {
            attr.intField(3, a.ints.at(0));
            attr.intField(20, 2); // AttributeType INT
        } else {
            for (auto v : a.ints)
                attr.intField(8, v);
            attr.intField(20, 7); // AttributeType INTS
        }
        n.message(5, attr);
    }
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

} // namespace tinyonnx
