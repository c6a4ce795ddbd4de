#include "platform/ml/opencv/OnnxModel.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace platform::ml::opencv {

namespace {

// Limits a file of this kind never needs: they stop a hostile file from asking for more memory than
// it carries (a packed field's length is checked against the bytes there are).
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;
constexpr std::size_t kMaxDims = 8;
constexpr std::int64_t kMaxElements = std::int64_t{1} << 28;

struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void parseFail(const std::string& why) {
    throw ParseError(why);
}

enum WireType { Varint = 0, Fixed64 = 1, LengthDelimited = 2, Fixed32 = 5 };

// One protobuf message's bytes, read field by field.
class Wire {
public:
    Wire(const std::uint8_t* begin, const std::uint8_t* end) : m_p(begin), m_end(end) {}

    bool atEnd() const { return m_p >= m_end; }

    // The next field's number and wire type.
    std::pair<int, int> tag() {
        const std::uint64_t key = varint();
        const std::uint64_t field = key >> 3;
        if (field == 0 || field > (1u << 29)) parseFail("bad field number");
        return {static_cast<int>(field), static_cast<int>(key & 7)};
    }

    std::uint64_t varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_p >= m_end) parseFail("truncated number");
            const std::uint8_t b = *m_p++;
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        parseFail("overlong number");
    }

    Wire bytes() {
        const std::uint64_t n = varint();
        if (n > static_cast<std::uint64_t>(m_end - m_p)) parseFail("truncated field");
        Wire inner(m_p, m_p + n);
        m_p += n;
        return inner;
    }

    std::string string() {
        Wire w = bytes();
        return std::string(reinterpret_cast<const char*>(w.m_p), w.m_end - w.m_p);
    }

    std::uint32_t fixed32() {
        if (m_end - m_p < 4) parseFail("truncated field");
        std::uint32_t v;
        std::memcpy(&v, m_p, 4);
        m_p += 4;
        return v;
    }

    float float32() {
        const std::uint32_t bits = fixed32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }

    void skip(int wireType) {
        switch (wireType) {
        case Varint:
            varint();
            return;
        case Fixed64:
            if (m_end - m_p < 8) parseFail("truncated field");
            m_p += 8;
            return;
        case LengthDelimited:
            bytes();
            return;
        case Fixed32:
            fixed32();
            return;
        default:
            parseFail("unsupported wire type");
        }
    }

    const std::uint8_t* data() const { return m_p; }
    std::size_t size() const { return static_cast<std::size_t>(m_end - m_p); }

private:
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
};

// A repeated integer field, packed or one value per tag.
void readInts(Wire& w, int wireType, std::vector<std::int64_t>& out) {
    if (wireType == Varint) {
        out.push_back(static_cast<std::int64_t>(w.varint()));
    } else if (wireType == LengthDelimited) {
        Wire packed = w.bytes();
        while (!packed.atEnd()) {
            if (out.size() >= static_cast<std::size_t>(kMaxElements)) parseFail("too many values");
            out.push_back(static_cast<std::int64_t>(packed.varint()));
        }
    } else {
        parseFail("bad integer list");
    }
}

void readFloats(Wire& w, int wireType, std::vector<float>& out) {
    if (wireType == Fixed32) {
        out.push_back(w.float32());
    } else if (wireType == LengthDelimited) {
        Wire packed = w.bytes();
        if (packed.size() % 4) parseFail("bad float list");
        out.reserve(out.size() + packed.size() / 4);
        while (!packed.atEnd())
            out.push_back(packed.float32());
    } else {
        parseFail("bad float list");
    }
}

OnnxTensor readTensor(Wire w, std::string* name) {
    OnnxTensor t;
    Wire raw(nullptr, nullptr);
    bool hasRaw = false;
    std::vector<double> doubles;
    while (!w.atEnd()) {
        auto [field, type] = w.tag();
        if (field == 1) { // dims
            readInts(w, type, t.dims);
        } else if (field == 2 && type == Varint) { // data_type
            t.dataType = static_cast<int>(w.varint());
        } else if (field == 4) { // float_data
            readFloats(w, type, t.floats);
        } else if (field == 5 || field == 7) { // int32_data, int64_data
            readInts(w, type, t.ints);
        } else if (field == 8 && type == LengthDelimited) { // name
            std::string n = w.string();
            if (name) *name = std::move(n);
        } else if (field == 9 && type == LengthDelimited) { // raw_data
            raw = w.bytes();
            hasRaw = true;
        } else if (field == 10 && type == Fixed64) { // double_data, one per tag
            const std::uint8_t* at = w.data();
            w.skip(Fixed64);
            double d;
            std::memcpy(&d, at, 8);
            doubles.push_back(d);
        } else if (field == 10 && type == LengthDelimited) { // double_data, packed
            Wire packed = w.bytes();
            if (packed.size() % 8) parseFail("bad double list");
            for (std::size_t i = 0; i < packed.size(); i += 8) {
                double d;
                std::memcpy(&d, packed.data() + i, 8);
                doubles.push_back(d);
            }
        } else {
            w.skip(type);
        }
    }
    if (t.dims.size() > kMaxDims) parseFail("a tensor has too many dimensions");
    std::int64_t count = 1;
    for (std::int64_t d : t.dims) {
        if (d < 0 || d > kMaxElements) parseFail("a tensor has a bad dimension");
        count *= d;
        if (count > kMaxElements) parseFail("a tensor is too large");
    }
    if (hasRaw) {
        const std::size_t n = static_cast<std::size_t>(count);
        auto need = [&](std::size_t bytesEach) {
            if (raw.size() != n * bytesEach) parseFail("a tensor's data does not match its shape");
        };
        switch (t.dataType) {
        case OnnxTensor::Float:
            need(4);
            t.floats.resize(n);
            if (n) std::memcpy(t.floats.data(), raw.data(), n * 4);
            break;
        case OnnxTensor::Double:
            need(8);
            for (std::size_t i = 0; i < n; ++i) {
                double d;
                std::memcpy(&d, raw.data() + i * 8, 8);
                t.floats.push_back(static_cast<float>(d));
            }
            break;
        case OnnxTensor::Int32:
            need(4);
            for (std::size_t i = 0; i < n; ++i) {
                std::int32_t v;
                std::memcpy(&v, raw.data() + i * 4, 4);
                t.ints.push_back(v);
            }
            break;
        case OnnxTensor::Int64:
            need(8);
            t.ints.resize(n);
            if (n) std::memcpy(t.ints.data(), raw.data(), n * 8);
            break;
        default:
            break; // a type no supported operation takes: kept without values
        }
    } else {
        for (double d : doubles)
            t.floats.push_back(static_cast<float>(d));
        if (t.dataType == OnnxTensor::Int32) // int32_data holds sign-extended varints
            for (auto& v : t.ints)
                v = static_cast<std::int32_t>(v);
        const std::size_t have = t.floats.size() + t.ints.size();
        if ((t.dataType == OnnxTensor::Float || t.dataType == OnnxTensor::Double ||
             t.dataType == OnnxTensor::Int32 || t.dataType == OnnxTensor::Int64) &&
            have != static_cast<std::size_t>(count))
            parseFail("a tensor's data does not match its shape");
    }
    return t;
}

OnnxAttribute readAttribute(Wire w, std::string& name) {
    OnnxAttribute a;
    while (!w.atEnd()) {
        auto [field, type] = w.tag();
        if (field == 1 && type == LengthDelimited) {
            name = w.string();
        } else if (field == 2 && type == Fixed32) {
            a.f = w.float32();
        } else if (field == 3 && type == Varint) {
            a.i = static_cast<std::int64_t>(w.varint());
        } else if (field == 4 && type == LengthDelimited) {
            a.s = w.string();
        } else if (field == 5 && type == LengthDelimited) {
            a.t = readTensor(w.bytes(), nullptr);
        } else if (field == 7) {
            readFloats(w, type, a.floats);
        } else if (field == 8) {
            readInts(w, type, a.ints);
        } else {
            w.skip(type);
        }
    }
    return a;
}

OnnxNode readNode(Wire w) {
    OnnxNode n;
    while (!w.atEnd()) {
        auto [field, type] = w.tag();
        if (field == 1 && type == LengthDelimited) {
            n.inputs.push_back(w.string());
        } else if (field == 2 && type == LengthDelimited) {
            n.outputs.push_back(w.string());
        } else if (field == 4 && type == LengthDelimited) {
            n.opType = w.string();
        } else if (field == 5 && type == LengthDelimited) {
            std::string name;
            OnnxAttribute a = readAttribute(w.bytes(), name);
            n.attributes[name] = std::move(a);
        } else if (field == 7 && type == LengthDelimited) {
            n.domain = w.string();
        } else {
            w.skip(type);
        }
    }
    if (n.opType.empty()) parseFail("a node has no operation");
    return n;
}

// ValueInfoProto → TypeProto.tensor_type → shape → dim (dim_value or dim_param).
OnnxValueInfo readValueInfo(Wire w) {
    OnnxValueInfo v;
    while (!w.atEnd()) {
        auto [field, type] = w.tag();
        if (field == 1 && type == LengthDelimited) {
            v.name = w.string();
        } else if (field == 2 && type == LengthDelimited) {
            Wire typeProto = w.bytes();
            while (!typeProto.atEnd()) {
                auto [tf, tt] = typeProto.tag();
                if (tf != 1 || tt != LengthDelimited) {
                    typeProto.skip(tt);
                    continue;
                }
                Wire tensorType = typeProto.bytes();
                while (!tensorType.atEnd()) {
                    auto [sf, st] = tensorType.tag();
                    if (sf != 2 || st != LengthDelimited) {
                        tensorType.skip(st);
                        continue;
                    }
                    Wire shape = tensorType.bytes();
                    while (!shape.atEnd()) {
                        auto [df, dt] = shape.tag();
                        if (df != 1 || dt != LengthDelimited) {
                            shape.skip(dt);
                            continue;
                        }
                        Wire dim = shape.bytes();
                        std::int64_t value = -1;
                        while (!dim.atEnd()) {
                            auto [vf, vt] = dim.tag();
                            if (vf == 1 && vt == Varint)
                                value = static_cast<std::int64_t>(dim.varint());
                            else
                                dim.skip(vt);
                        }
                        if (v.dims.size() >= kMaxDims) parseFail("a value has too many dimensions");
                        v.dims.push_back(value);
                    }
                }
            }
        } else {
            w.skip(type);
        }
    }
    return v;
}

void readGraph(Wire w, OnnxModel& model) {
    std::vector<OnnxValueInfo> inputs;
    while (!w.atEnd()) {
        auto [field, type] = w.tag();
        if (field == 1 && type == LengthDelimited) {
            model.nodes.push_back(readNode(w.bytes()));
        } else if (field == 5 && type == LengthDelimited) {
            std::string name;
            OnnxTensor t = readTensor(w.bytes(), &name);
            if (name.empty()) parseFail("a weight has no name");
            model.initializers[name] = std::move(t);
        } else if (field == 11 && type == LengthDelimited) {
            inputs.push_back(readValueInfo(w.bytes()));
        } else if (field == 12 && type == LengthDelimited) {
            model.outputs.push_back(readValueInfo(w.bytes()));
        } else {
            w.skip(type);
        }
    }
    for (auto& in : inputs)
        if (!model.initializers.count(in.name)) model.inputs.push_back(std::move(in));
}

} // namespace

std::size_t OnnxTensor::elementCount() const {
    std::size_t n = 1;
    for (std::int64_t d : dims)
        n *= static_cast<std::size_t>(d);
    return n;
}

const OnnxAttribute* OnnxNode::attribute(const std::string& name) const {
    auto it = attributes.find(name);
    return it == attributes.end() ? nullptr : &it->second;
}

std::int64_t OnnxNode::intAttribute(const std::string& name, std::int64_t fallback) const {
    const OnnxAttribute* a = attribute(name);
    return a && a->i ? *a->i : fallback;
}

std::vector<std::int64_t> OnnxNode::intsAttribute(const std::string& name) const {
    const OnnxAttribute* a = attribute(name);
    return a ? a->ints : std::vector<std::int64_t>{};
}

std::string OnnxNode::stringAttribute(const std::string& name, const std::string& fallback) const {
    const OnnxAttribute* a = attribute(name);
    return a && a->s ? *a->s : fallback;
}

std::optional<OnnxModel> OnnxModel::parse(const std::uint8_t* data, std::size_t size, std::string* error) {
    try {
        OnnxModel model;
        bool hasGraph = false;
        Wire w(data, data + size);
        while (!w.atEnd()) {
            auto [field, type] = w.tag();
            if (field == 7 && type == LengthDelimited) {
                readGraph(w.bytes(), model);
                hasGraph = true;
            } else if (field == 8 && type == LengthDelimited) { // opset_import
                Wire opset = w.bytes();
                std::string domain;
                std::int64_t version = 0;
                while (!opset.atEnd()) {
                    auto [of, ot] = opset.tag();
                    if (of == 1 && ot == LengthDelimited)
                        domain = opset.string();
                    else if (of == 2 && ot == Varint)
                        version = static_cast<std::int64_t>(opset.varint());
                    else
                        opset.skip(ot);
                }
                if (domain.empty() || domain == "ai.onnx") model.opsetVersion = version;
            } else {
                w.skip(type);
            }
        }
        if (!hasGraph) parseFail("no graph");
        if (model.nodes.empty()) parseFail("the graph has no nodes");
        if (model.outputs.empty()) parseFail("the graph has no outputs");
        return model;
    } catch (const ParseError& e) {
        if (error) *error = std::string("not a readable ONNX model: ") + e.what();
        return std::nullopt;
    }
}

std::optional<OnnxModel> OnnxModel::readFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return std::nullopt;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxFileBytes) {
        if (error) *error = "model file is too large: " + path;
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    return parse(bytes.data(), bytes.size(), error);
}

} // namespace platform::ml::opencv
