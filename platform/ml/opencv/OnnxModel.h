#pragma once
// A reader of ONNX model files: the graph's nodes, their attributes, its weights (initializers) and
// the shapes of its inputs and outputs, decoded straight from the protobuf wire format. Only the
// fields a convolutional network's runner needs are kept; everything else is skipped. The file is
// untrusted: every length and count is checked against the bytes there are, and a file that does
// not decode is refused with the reason.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::ml::opencv {

struct OnnxTensor {
    enum DataType { Float = 1, Int32 = 6, Int64 = 7, Double = 11 };
    std::vector<std::int64_t> dims;
    int dataType = 0;
    // The values: floating-point types in `floats`, integer types in `ints` (other types: neither).
    std::vector<float> floats;
    std::vector<std::int64_t> ints;

    std::size_t elementCount() const;
};

struct OnnxAttribute {
    std::optional<float> f;
    std::optional<std::int64_t> i;
    std::optional<std::string> s;
    std::optional<OnnxTensor> t;
    std::vector<float> floats;
    std::vector<std::int64_t> ints;
};

struct OnnxNode {
    std::string opType;
    std::string domain;
    std::vector<std::string> inputs; // "" for an omitted optional input
    std::vector<std::string> outputs;
    std::map<std::string, OnnxAttribute> attributes;

    const OnnxAttribute* attribute(const std::string& name) const;
    std::int64_t intAttribute(const std::string& name, std::int64_t fallback) const;
    std::vector<std::int64_t> intsAttribute(const std::string& name) const;
    std::string stringAttribute(const std::string& name, const std::string& fallback) const;
};

// A graph input or output: its name and, where the file gives them, its dimensions (-1 for a
// dimension the file leaves symbolic).
struct OnnxValueInfo {
    std::string name;
    std::vector<std::int64_t> dims;
};

struct OnnxModel {
    std::int64_t opsetVersion = 0; // of the default domain
    std::vector<OnnxNode> nodes;   // in the file's order, which ONNX requires to be topological
    std::map<std::string, OnnxTensor> initializers;
    std::vector<OnnxValueInfo> inputs; // initializers listed as inputs are left out
    std::vector<OnnxValueInfo> outputs;

    // nullopt with `error` saying why when the bytes are not a model this reader understands.
    static std::optional<OnnxModel> parse(const std::uint8_t* data, std::size_t size, std::string* error);
    static std::optional<OnnxModel> readFile(const std::string& path, std::string* error);
};

} // namespace platform::ml::opencv
