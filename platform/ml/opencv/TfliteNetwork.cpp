/*
 * Loads a TensorFlow Lite model from memory and runs it through OpenCV's DNN module. Loading walks
 * the FlatBuffer, turns its operators into OpenCV layers in file order, checks from the shapes
 * what a run will cost, and ends with a trial run. What the checks refuse travels as a
 * TfliteLoadError and reaches the caller as a null pointer with an error text. The file's tensors
 * are NHWC and OpenCV's are NCHW, so weights are reordered once during the build, and input and
 * output on each run. The network and its last input are shared between runs under one mutex,
 * which is what lets a run be repeated.
 */
#include "platform/ml/TfliteNetwork.h"

#include "platform/foundation/Log.h"
#include "platform/ml/opencv/NetworkRunCost.h"
#include "platform/ml/opencv/OpenCvParts.h"

#include <opencv2/dnn.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

namespace platform::ml {

namespace log = platform::foundation::log;

namespace {

// What one run of a loaded network may take. The person models need about 30 MB and 1.3 GFLOP
// at their own input size; these leave room for larger models and refuse files whose shapes
// alone would exhaust a phone.
constexpr std::uint64_t kTfliteMaxRunFloats = std::uint64_t{1} << 28; // 1 GB of tensors
// Compared with OpenCV's own count for the input size. 5e10 does not fit 32 bits, hence the 64-bit
// first factor; it is roughly 38 times the 1.3 GFLOP named above.
constexpr std::int64_t kTfliteMaxRunFlops = std::int64_t{50} * 1000 * 1000 * 1000;
// A run copies its input in and its output out one element at a time (NHWC to NCHW and back),
// work the two counts above leave out: each is held to 16 MB, a 1024 x 1024 map of four
// channels (the person models take 256 x 256 x 3 and give 256 x 256 x 1).
constexpr std::uint64_t kTfliteMaxCopyFloats = std::uint64_t{1} << 22;

// A type of its own lets loadNetwork pass these messages on unchanged, while OpenCV's exceptions
// get a prefix.
struct TfliteLoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn, it can end a branch that would otherwise have to give a value, as in
// requireConstant and producer.
[[noreturn]] void tfliteFail(const std::string& why) {
    throw TfliteLoadError(why);
}

// Reads FlatBuffer tables, vectors and scalars, checking every offset against the buffer.
class TfliteFlatReader {
public:
    // A default-made Table stands for an absent one: `valid` is false, field() then finds nothing,
    // and scalar reads give their fallbacks. An operator stored without options is handled this
    // way.
    struct Table {
        std::size_t pos = 0;
        std::size_t vtable = 0;
        std::size_t vtableSize = 0;
        bool valid = false;
    };
    // An absent vector is {0, 0}, so loops over `count` simply do nothing.
    struct Vector {
        std::size_t start = 0; // first element
        std::size_t count = 0;
    };

    // Keeps the pointer without copying: the buffer must outlive the reader and whatever bytes()
    // handed out.
    TfliteFlatReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    void need(std::size_t pos, std::size_t len) const {
        // Comparing with the remaining length avoids computing pos + len, which could wrap. With
        // 100 bytes, pos 96 and len 8, the test is 8 > 4 and the file is refused.
        if (pos > m_size || len > m_size - pos) tfliteFail("malformed file (offset out of bounds)");
    }
    template <typename T> T scalarAt(std::size_t pos) const {
        need(pos, sizeof(T));
        T v;
        // Copied rather than read through a cast pointer, since an offset taken from the file need
        // not be aligned for T.
        std::memcpy(&v, m_data + pos, sizeof(T));
        return v;
    }
    // A FlatBuffer offset counts from the place it is stored: 24 read at position 100 leads to
    // 124. The target may equal the buffer's end; the next read there does its own check.
    std::size_t follow(std::size_t pos) const {
        const std::uint32_t off = scalarAt<std::uint32_t>(pos);
        need(pos, static_cast<std::size_t>(off));
        return pos + off;
    }
    // A table starts with a signed distance back to its vtable, which lists where each field lies.
    Table table(std::size_t pos) const {
        Table t;
        t.pos = pos;
        const std::int32_t soff = scalarAt<std::int32_t>(pos);
        // Worked in signed 64 bits so that a distance pointing before the buffer shows as negative
        // instead of wrapping to a huge position.
        const std::int64_t vt = static_cast<std::int64_t>(pos) - soff;
        if (vt < 0 || static_cast<std::uint64_t>(vt) >= m_size) tfliteFail("malformed file (bad table)");
        t.vtable = static_cast<std::size_t>(vt);
        t.vtableSize = scalarAt<std::uint16_t>(t.vtable);
        // A vtable opens with two 16-bit sizes, its own and the table's, followed by one 16-bit
        // entry per field: at least 4 bytes and an even number.
        if (t.vtableSize < 4 || t.vtableSize % 2) tfliteFail("malformed file (bad table)");
        need(t.vtable, t.vtableSize);
        t.valid = true;
        return t;
    }
    // Absolute position of field `id`, or 0 when absent.
    std::size_t field(const Table& t, int id) const {
        if (!t.valid) return 0;
        // Field 3 has its entry at 4 + 2 * 3 = 10, so the vtable must be at least 12 bytes long. A
        // shorter vtable means the field is absent, not that the file is broken; writers leave
        // trailing fields out.
        const std::size_t slot = 4 + 2 * static_cast<std::size_t>(id);
        if (slot + 2 > t.vtableSize) return 0;
        const std::uint16_t off = scalarAt<std::uint16_t>(t.vtable + slot);
        if (!off) return 0;
        // Covers only the start of the field. Whoever reads the value checks its width.
        need(t.pos, off);
        return t.pos + off;
    }
    // FlatBuffers omits fields that hold their default, so `fallback` has to be the schema's
    // default, and T must have the width the schema stores.
    template <typename T> T scalar(const Table& t, int id, T fallback) const {
        const std::size_t p = field(t, id);
        return p ? scalarAt<T>(p) : fallback;
    }
    Table subtable(const Table& t, int id) const {
        const std::size_t p = field(t, id);
        return p ? table(follow(p)) : Table{};
    }
    // `elementSize` is the stored size of one element; for a vector of tables that is 4, since it
    // holds offsets to them.
    Vector vector(const Table& t, int id, std::size_t elementSize) const {
        const std::size_t p = field(t, id);
        if (!p) return {};
        const std::size_t v = follow(p);
        const std::size_t count = scalarAt<std::uint32_t>(v);
        // Dividing the remaining bytes keeps count * elementSize below from overflowing for a
        // count near 2^32.
        if (elementSize && count > (m_size - v) / elementSize) tfliteFail("malformed file (vector too long)");
        need(v + 4, count * elementSize);
        // The 32-bit count comes first, so the elements begin 4 bytes later.
        return {v + 4, count};
    }
    // The caller keeps i below v.count; the bounds check inside covers the buffer, not the vector.
    Table tableAt(const Vector& v, std::size_t i) const { return table(follow(v.start + 4 * i)); }
    std::string string(const Table& t, int id) const {
        const Vector v = vector(t, id, 1);
        return std::string(reinterpret_cast<const char*>(m_data + v.start), v.count);
    }
    std::vector<int> ints(const Table& t, int id) const {
        const Vector v = vector(t, id, 4);
        std::vector<int> out(v.count);
        for (std::size_t i = 0; i < v.count; ++i)
            out[i] = scalarAt<std::int32_t>(v.start + 4 * i);
        return out;
    }
    // Does no check of its own: the callers pass the start of a vector that vector() has already
    // checked.
    const std::uint8_t* bytes(std::size_t pos) const { return m_data + pos; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

// Schema numbers of the TensorFlow Lite format that we read.
enum TfliteOp : int {
    kTfAdd = 0,
    kTfAveragePool = 1,
    kTfConcatenation = 2,
    kTfConv = 3,
    kTfDepthwiseConv = 4,
    kTfDequantize = 6,
    kTfLogistic = 14,
    kTfMul = 18,
    kTfRelu = 19,
    kTfRelu6 = 21,
    kTfReshape = 22,
    kTfResizeBilinear = 23,
    // This number is shared by all custom operators; the name kept in m_customNames tells them
    // apart.
    kTfCustom = 32,
    kTfMean = 40,
    kTfHardSwish = 117,
};
// A constant of another type is refused in constant(), and the network's input has to be
// kTfFloat32.
enum TfliteType : int { kTfFloat32 = 0, kTfFloat16 = 1, kTfInt32 = 2 };

// Gives nullptr for a code not listed, custom operators included, so a result may go into a
// std::string only where the code is known to be listed.
const char* tfliteOpName(int code) {
    switch (code) {
    case kTfAdd:
        return "ADD";
    case kTfAveragePool:
        return "AVERAGE_POOL_2D";
    case kTfConcatenation:
        return "CONCATENATION";
    case kTfConv:
        return "CONV_2D";
    case kTfDepthwiseConv:
        return "DEPTHWISE_CONV_2D";
    case kTfDequantize:
        return "DEQUANTIZE";
    case kTfLogistic:
        return "LOGISTIC";
    case kTfMul:
        return "MUL";
    case kTfRelu:
        return "RELU";
    case kTfRelu6:
        return "RELU6";
    case kTfReshape:
        return "RESHAPE";
    case kTfResizeBilinear:
        return "RESIZE_BILINEAR";
    case kTfMean:
        return "MEAN";
    case kTfHardSwish:
        return "HARD_SWISH";
    default:
        return nullptr;
    }
}

// Half precision has 1 sign, 5 exponent and 10 mantissa bits. Normal numbers get the implicit
// leading bit 0x400: 0x3C00 has exponent 15 and mantissa 0, giving 1024 * 2^(15-25) = 1, and
// 0xC000 gives -(1024 * 2^(16-25)) = -2. Exponent 0 has no implicit bit and exponent 31 is
// infinity or NaN.
float tfliteHalfToFloat(std::uint16_t h) {
    const std::uint32_t sign = (h >> 15) & 1u, exponent = (h >> 10) & 0x1fu, mantissa = h & 0x3ffu;
    float value;
    if (exponent == 0)
        value = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        value = mantissa ? std::nanf("") : INFINITY;
    else
        value = std::ldexp(static_cast<float>(mantissa | 0x400u), static_cast<int>(exponent) - 25);
    return sign ? -value : value;
}

// `data` points into the file's bytes and is not owned. It stays null for tensors that are
// computed during a run.
struct TfliteTensor {
    std::vector<int> shape;
    int type = 0;
    std::string name;
    const std::uint8_t* data = nullptr; // constant contents, or nullptr
    std::size_t bytes = 0;
};

// A constant converted to floats, in the file's element order. The product of `shape` equals
// values.size(), as constant() checks, so the weight loops may index by shape.
struct TfliteConst {
    std::vector<int> shape;
    std::vector<float> values;
};

// Where a tensor is produced in the OpenCV network.
struct TfliteProducer {
    // Layer 0 is OpenCV's own input layer, so layers added here have ids above 0.
    int layer = -1;
    int output = 0;
};

// Counts elements and refuses unusable shapes; some callers want only the checks. 1 x 256 x 256 x
// 3 gives 196608, and an empty shape, a scalar, gives 1.
std::size_t tfliteElementCount(const std::vector<int>& shape) {
    std::size_t n = 1;
    for (int d : shape) {
        if (d <= 0 || d > (1 << 16)) tfliteFail("malformed file (bad tensor shape)");
        n *= static_cast<std::size_t>(d);
        // Tested after each factor, so the product is cut off at 2^26 before the next dimension
        // can enlarge it.
        if (n > (std::size_t{1} << 26)) tfliteFail("malformed file (tensor too large)");
    }
    return n;
}

// Serves for one build: operators are translated against the codes, buffers and tensors read
// before them, and the finished network is moved out. The file's bytes must outlive the builder,
// since buffers and tensors point into them.
class TfliteNetBuilder {
public:
    explicit TfliteNetBuilder(const std::vector<std::uint8_t>& bytes) : m_r(bytes.data(), bytes.size()) {
        // The format's identifier sits in bytes 4 to 7, behind the 32-bit offset of the root
        // table.
        if (bytes.size() < 8 || std::memcmp(bytes.data() + 4, "TFL3", 4) != 0)
            tfliteFail("not a TensorFlow Lite file (wrong magic)");
    }

    cv::dnn::Net build(std::vector<int>& inputShape) {
        // The first four bytes of the file are the offset to the root table.
        const auto model = m_r.table(m_r.follow(0));
        // The order matters: readTensors resolves buffer indices against m_buffers, and the
        // operators need both the codes and the tensors.
        readCodes(model);
        readBuffers(model);
        const auto subgraphs = m_r.vector(model, 2, 4);
        // Tensor indices count within a subgraph, and the maps here are keyed by that index alone,
        // so there can be just one.
        if (subgraphs.count != 1) tfliteFail("expected one subgraph");
        const auto graph = m_r.tableAt(subgraphs, 0);
        readTensors(graph);
        const auto inputs = m_r.ints(graph, 1), outputs = m_r.ints(graph, 2);
        if (inputs.size() != 1 || outputs.empty()) tfliteFail("expected one input and an output");
        // The reference stays good because m_tensors no longer grows once readTensors is done.
        const TfliteTensor& in = tensor(inputs[0]);
        if (in.shape.size() != 4 || in.shape[0] != 1 || in.type != kTfFloat32)
            tfliteFail("the input is not one float NHWC image");
        // Called for its checks; the count itself is not needed.
        tfliteElementCount(in.shape);
        inputShape = in.shape;
        m_net.setInputsNames({"input"});
        // Registers the graph's input as output 0 of layer 0, so the first operators can connect
        // to it like to a computed tensor.
        m_producers[inputs[0]] = {0, 0};

        // Operators are taken in file order with no sorting: one that reads a tensor before its
        // producer has been added is refused by producer().
        const auto ops = m_r.vector(graph, 3, 4);
        for (std::size_t i = 0; i < ops.count; ++i)
            addOperator(m_r.tableAt(ops, i), i);
        const auto found = m_producers.find(outputs[0]);
        // Only the first output is used. Layer 0 would mean the output is the input itself, with
        // nothing computed.
        if (found == m_producers.end() || found->second.layer <= 0) tfliteFail("the output is not computed");
        m_outputName = m_layerNames[found->second.layer];
        // Leaves m_net moved from, so build() cannot be repeated; outputName() is filled by now
        // and stays readable.
        return std::move(m_net);
    }

    const std::string& outputName() const { return m_outputName; }

private:
    // Fills m_codes and m_customNames in step, so that one operator code index reads both.
    void readCodes(const TfliteFlatReader::Table& model) {
        const auto codes = m_r.vector(model, 1, 4);
        for (std::size_t i = 0; i < codes.count; ++i) {
            const auto c = m_r.tableAt(codes, i);
            const int deprecated = m_r.scalar<std::int8_t>(c, 0, 0);
            const int builtin = m_r.scalar<std::int32_t>(c, 3, 0);
            // The code has an old 8-bit field and a newer 32-bit one. Older files fill only the
            // first, and codes beyond 127 put a placeholder of 127 there: 127 and 150 give 150,
            // while 3 and an absent field give 3.
            m_codes.push_back(std::max(deprecated, builtin));
            m_customNames.push_back(m_r.field(c, 1) ? m_r.string(c, 1) : std::string());
        }
    }
    void readBuffers(const TfliteFlatReader::Table& model) {
        const auto buffers = m_r.vector(model, 4, 4);
        for (std::size_t i = 0; i < buffers.count; ++i) {
            const auto b = m_r.tableAt(buffers, i);
            const auto data = m_r.vector(b, 0, 1);
            // Empty buffers are kept too, as tensors refer to buffers by position; a null pointer
            // with size 0 marks them.
            m_buffers.emplace_back(data.count ? m_r.bytes(data.start) : nullptr, data.count);
        }
    }
    void readTensors(const TfliteFlatReader::Table& graph) {
        const auto tensors = m_r.vector(graph, 0, 4);
        for (std::size_t i = 0; i < tensors.count; ++i) {
            const auto t = m_r.tableAt(tensors, i);
            TfliteTensor out;
            out.shape = m_r.ints(t, 0);
            out.type = m_r.scalar<std::int8_t>(t, 1, 0);
            out.name = m_r.field(t, 3) ? m_r.string(t, 3) : std::string();
            const std::uint32_t buffer = m_r.scalar<std::uint32_t>(t, 2, 0);
            // Index 0 is also the default for an absent field, so it is accepted even when the
            // file lists no buffers; the tensor is then simply not a constant.
            if (buffer >= m_buffers.size() && buffer != 0)
                tfliteFail("malformed file (buffer index out of range)");
            if (buffer < m_buffers.size() && m_buffers[buffer].second) {
                out.data = m_buffers[buffer].first;
                out.bytes = m_buffers[buffer].second;
            }
            m_tensors.push_back(std::move(out));
        }
    }

    const TfliteTensor& tensor(int index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= m_tensors.size())
            tfliteFail("malformed file (tensor index out of range)");
        return m_tensors[static_cast<std::size_t>(index)];
    }

    // A constant tensor as floats (half precision dequantised by a DEQUANTIZE seen earlier).
    const TfliteConst* constant(int index) {
        // Looked up before the tensor's own data: the output of a DEQUANTIZE has no data in the
        // file, and its values are found only here. It also means a constant is converted once.
        const auto found = m_consts.find(index);
        if (found != m_consts.end()) return &found->second;
        const TfliteTensor& t = tensor(index);
        // A null result says "not a constant" and is no error; kTfAdd and kTfMul rely on that to
        // tell operands apart.
        if (!t.data) return nullptr;
        TfliteConst c;
        c.shape = t.shape;
        const std::size_t n = tfliteElementCount(t.shape);
        const std::size_t width = t.type == kTfFloat16 ? 2 : 4;
        if (t.type != kTfFloat32 && t.type != kTfFloat16 && t.type != kTfInt32)
            tfliteFail("constant '" + t.name + "' has an unsupported type");
        // An exact match, so the copies below stay within the buffer. A shape that promises more
        // than the file holds ends here.
        if (t.bytes != n * width) tfliteFail("constant '" + t.name + "' has the wrong size");
        c.values.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (t.type == kTfFloat16) {
                std::uint16_t h;
                std::memcpy(&h, t.data + 2 * i, 2);
                c.values[i] = tfliteHalfToFloat(h);
            } else if (t.type == kTfInt32) {
                std::int32_t v;
                std::memcpy(&v, t.data + 4 * i, 4);
                // A float holds integers exactly up to 2^24. Counts and axes pass through
                // wholeNumbers, whose limit of 65536 lies well within that.
                c.values[i] = static_cast<float>(v);
            } else {
                std::memcpy(&c.values[i], t.data + 4 * i, 4);
            }
        }
        // Map elements do not move when others are added, so a caller may hold this pointer while
        // fetching the next constant, as the convolutions do with weights and bias.
        return &m_consts.emplace(index, std::move(c)).first->second;
    }
    // A constant that holds counts or axes (stored as integers or as floats): every value must be a
    // whole number an int holds, so that NaN or 1e20 is refused rather than converted.
    static std::vector<int> wholeNumbers(const TfliteConst& c, const char* what) {
        std::vector<int> out;
        out.reserve(c.values.size());
        for (float v : c.values) {
            // The range test is negated so that NaN, for which both comparisons are false, is
            // refused as well. It must come before the conversion to int, which is undefined for
            // values out of range.
            if (!(v >= -65536.f && v <= 65536.f) || v != std::floor(v))
                tfliteFail(std::string(what) + " holds a value that is not a whole number");
            out.push_back(static_cast<int>(v));
        }
        return out;
    }
    const TfliteConst& requireConstant(int index, const char* what) {
        const TfliteConst* c = constant(index);
        if (!c) tfliteFail(std::string(what) + " '" + tensor(index).name + "' is not a constant");
        return *c;
    }
    // Gives the layer that most recently produced the tensor; after a fused activation that is the
    // activation, not the operator.
    TfliteProducer producer(int index) const {
        const auto found = m_producers.find(index);
        if (found == m_producers.end())
            tfliteFail("tensor '" + tensor(index).name + "' is used before it is computed");
        return found->second;
    }
    const std::vector<int>& shape4(int index) const {
        const TfliteTensor& t = tensor(index);
        // A batch of 1 is required here, which is why the layer code looks only at height, width
        // and channels. The dimensions of the returned shape are positive, so they can be
        // divisors.
        if (t.shape.size() != 4 || t.shape[0] != 1) tfliteFail("tensor '" + t.name + "' is not NHWC");
        tfliteElementCount(t.shape);
        return t.shape;
    }

    // Adds a layer, connects `inputs` to its input slots in their order and makes it the producer
    // of tensor `output`.
    int addLayer(cv::dnn::LayerParams& p, const std::string& type, const std::vector<int>& inputs,
                 int output) {
        // The running number keeps names unique when two layers write the same tensor, as an
        // operator and its activation do.
        p.name = "t" + std::to_string(output) + "_" + type + "_" + std::to_string(m_layerCount++);
        p.type = type;
        const int id = m_net.addLayer(p.name, type, p);
        m_layerNames[id] = p.name;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const TfliteProducer from = producer(inputs[i]);
            m_net.connect(from.layer, from.output, id, static_cast<int>(i));
        }
        // Must follow the connections above: when `output` is also an input, producer() still has
        // to give the earlier layer, or the layer would be connected to itself.
        m_producers[output] = {id, 0};
        return id;
    }
    // Fused activation after a layer (TFLite's enum: 0 none, 1 ReLU, 3 ReLU6).
    void addActivation(int activation, int output, const char* op) {
        if (activation == 0) return;
        cv::dnn::LayerParams p;
        if (activation == 1) {
            // Input and output are the same tensor: the new layer reads what the operator produced
            // and replaces it as producer, so later operators see the activated values. The
            // operator's own layer must therefore be added first.
            addLayer(p, "ReLU", {output}, output);
        } else if (activation == 3) {
            p.set("min_value", 0.f);
            p.set("max_value", 6.f);
            addLayer(p, "ReLU6", {output}, output);
        } else {
            tfliteFail(std::string(op) + " has an unsupported fused activation");
        }
    }
    static void setPadding(cv::dnn::LayerParams& p, int padding, const char* op) {
        if (padding != 0 && padding != 1) tfliteFail(std::string(op) + " has an unsupported padding");
        // The mode is passed on by name, leaving OpenCV to work out the pixels of padding from the
        // sizes.
        p.set("pad_mode", padding == 0 ? "SAME" : "VALID");
    }

    // Translates one operator into OpenCV layers, or into a stored constant for DEQUANTIZE. It
    // checks what the translation relies on and throws for what it cannot express, so an
    // unsupported graph fails while loading.
    void addOperator(const TfliteFlatReader::Table& op, std::size_t position) {
        const std::uint32_t opcode = m_r.scalar<std::uint32_t>(op, 0, 0);
        if (opcode >= m_codes.size()) tfliteFail("malformed file (operator code out of range)");
        const int code = m_codes[opcode];
        const auto in = m_r.ints(op, 1), outs = m_r.ints(op, 2);
        if (outs.size() != 1 || in.empty())
            tfliteFail("operator " + std::to_string(position) + " is malformed");
        // Checks the indices before any case uses them, so the cases can go straight to the
        // shapes.
        for (int i : in)
            tensor(i);
        const int out = outs[0];
        tensor(out);
        const auto options = m_r.subtable(op, 4);
        cv::dnn::LayerParams p;
        switch (code) {
        case kTfDequantize: {
            const TfliteTensor& src = tensor(in[0]);
            if (!src.data || src.type != kTfFloat16)
                tfliteFail("DEQUANTIZE of something other than a half constant");
            // No layer is added. The values are filed under the output's index, where constant()
            // finds them when a convolution asks for its weights.
            m_consts[out] = requireConstant(in[0], "DEQUANTIZE input");
            return;
        }
        case kTfConv:
        case kTfDepthwiseConv: {
            const bool depthwise = code == kTfDepthwiseConv;
            const char* name = tfliteOpName(code);
            if (in.size() < 2) tfliteFail(std::string(name) + " without weights");
            const auto& inShape = shape4(in[0]);
            const TfliteConst& w = requireConstant(in[1], "weights");
            if (w.shape.size() != 4) tfliteFail(std::string(name) + " weights are not 4-D");
            const int kh = w.shape[1], kw = w.shape[2];
            const int cin = inShape[3];
            int cout;
            cv::Mat weights;
            // TFLite stores these weights as output, height, width, input; OpenCV wants output,
            // input, height, width. With 8 outputs, 3 inputs and a 3 x 3 kernel, the weight for
            // o=1, y=2, x=0, c=1 moves from ((1*3+2)*3+0)*3+1 = 46 to ((1*3+1)*3+2)*3+0 = 42.
            if (!depthwise) {
                cout = w.shape[0];
                if (w.shape[3] != cin) tfliteFail("CONV_2D weights do not match the input channels");
                int dims[4] = {cout, cin, kh, kw};
                weights.create(4, dims, CV_32F);
                float* dst = weights.ptr<float>();
                for (int o = 0; o < cout; ++o)
                    for (int y = 0; y < kh; ++y)
                        for (int x = 0; x < kw; ++x)
                            for (int c = 0; c < cin; ++c)
                                dst[((o * cin + c) * kh + y) * kw + x] =
                                    w.values[((o * kh + y) * kw + x) * cin + c];
            } else {
                cout = w.shape[3];
                // Each input channel feeds the same number of outputs, so 16 channels may give 32
                // but not 24.
                if (w.shape[0] != 1 || cout % cin)
                    tfliteFail("DEPTHWISE_CONV_2D weights do not match the input");
                int dims[4] = {cout, 1, kh, kw};
                weights.create(4, dims, CV_32F);
                float* dst = weights.ptr<float>();
                // The output channel runs fastest in the file and slowest in OpenCV. With 4
                // outputs and a 3 x 3 kernel, o=2, y=1, x=0 moves from (1*3+0)*4+2 = 14 to
                // (2*3+1)*3+0 = 21.
                for (int o = 0; o < cout; ++o)
                    for (int y = 0; y < kh; ++y)
                        for (int x = 0; x < kw; ++x)
                            dst[(o * kh + y) * kw + x] = w.values[(y * kw + x) * cout + o];
                // One group per input channel is what makes OpenCV's convolution depthwise; it
                // fits the weights' input dimension of 1.
                p.set("group", cin);
            }
            // Without a bias input the zeros stay, so the layer can have a bias term in either
            // case.
            cv::Mat bias = cv::Mat::zeros(1, cout, CV_32F);
            if (in.size() > 2 && in[2] >= 0) {
                const TfliteConst& b = requireConstant(in[2], "bias");
                if (b.values.size() != static_cast<std::size_t>(cout))
                    tfliteFail(std::string(name) + " bias size");
                std::memcpy(bias.ptr<float>(), b.values.data(), b.values.size() * 4);
            }
            const int padding = m_r.scalar<std::int8_t>(options, 0, 0);
            const int strideW = m_r.scalar<std::int32_t>(options, 1, 1);
            const int strideH = m_r.scalar<std::int32_t>(options, 2, 1);
            // The depthwise options carry a depth multiplier in field 3, which moves the
            // activation and the dilations one field further on.
            const int activation = m_r.scalar<std::int8_t>(options, depthwise ? 4 : 3, 0);
            const int dilW = m_r.scalar<std::int32_t>(options, depthwise ? 5 : 4, 1);
            const int dilH = m_r.scalar<std::int32_t>(options, depthwise ? 6 : 5, 1);
            if (strideW < 1 || strideH < 1 || dilW < 1 || dilH < 1 || strideW > 64 || strideH > 64 ||
                dilW > 64 || dilH > 64)
                tfliteFail(std::string(name) + " has a bad stride or dilation");
            setPadding(p, padding, name);
            p.set("kernel_h", kh);
            p.set("kernel_w", kw);
            p.set("stride_h", strideH);
            p.set("stride_w", strideW);
            p.set("dilation_h", dilH);
            p.set("dilation_w", dilW);
            p.set("num_output", cout);
            p.set("bias_term", true);
            // OpenCV takes the blobs by position: weights first, then bias.
            p.blobs = {weights, bias};
            addLayer(p, "Convolution", {in[0]}, out);
            addActivation(activation, out, name);
            return;
        }
        case kTfCustom: {
            if (m_customNames[opcode] != "Convolution2DTransposeBias")
                tfliteFail("unsupported custom operator '" + m_customNames[opcode] + "'");
            if (in.size() != 3) tfliteFail("Convolution2DTransposeBias needs input, weights and bias");
            const auto& inShape = shape4(in[0]);
            // The output shape is needed as well: with a stride, several output sizes can belong
            // to one input size, so it cannot be derived from the input alone.
            const auto& outShape = shape4(out);
            const TfliteConst& w = requireConstant(in[1], "weights");
            const TfliteConst& b = requireConstant(in[2], "bias");
            if (w.shape.size() != 4 || w.shape[3] != inShape[3] || w.shape[0] != outShape[3] ||
                b.values.size() != static_cast<std::size_t>(outShape[3]))
                tfliteFail("Convolution2DTransposeBias weights do not match its tensors");
            // Custom options are raw bytes, not a FlatBuffer table: three 32-bit integers here, of
            // which the last two are the strides. The length is checked first because the copy
            // does not check it.
            const auto raw = m_r.vector(op, 5, 1);
            if (raw.count < 12) tfliteFail("Convolution2DTransposeBias options are missing");
            std::int32_t params[3];
            std::memcpy(params, m_r.bytes(raw.start), 12);
            const int strideW = params[1], strideH = params[2];
            if (strideW < 1 || strideH < 1 || strideW > 64 || strideH > 64)
                tfliteFail("Convolution2DTransposeBias has a bad stride");
            const int cout = w.shape[0], kh = w.shape[1], kw = w.shape[2], cin = w.shape[3];
            int dims[4] = {cin, cout, kh, kw};
            cv::Mat weights(4, dims, CV_32F);
            float* dst = weights.ptr<float>();
            // From output, height, width, input to the input, output, height, width that the
            // transposed convolution takes. With 3 inputs, 8 outputs and a 2 x 2 kernel, o=5, y=1,
            // x=0, c=2 moves from ((5*2+1)*2+0)*3+2 = 68 to ((2*8+5)*2+1)*2+0 = 86.
            for (int o = 0; o < cout; ++o)
                for (int y = 0; y < kh; ++y)
                    for (int x = 0; x < kw; ++x)
                        for (int c = 0; c < cin; ++c)
                            dst[((c * cout + o) * kh + y) * kw + x] =
                                w.values[((o * kh + y) * kw + x) * cin + c];
            cv::Mat bias(1, cout, CV_32F);
            std::memcpy(bias.ptr<float>(), b.values.data(), b.values.size() * 4);
            // The output size is the output tensor's; the padding follows from it.
            auto pads = [](int inSize, int outSize, int stride, int k, int& begin, int& end, int& adj) {
                // `full` is the size before cropping. From 128 to 256 at stride 2, a kernel of 3
                // gives 127*2+3 = 257, so one pixel is cropped, at the end. A kernel of 1 gives
                // 255: nothing is cropped and `adj` adds the missing pixel.
                const int full = (inSize - 1) * stride + k;
                const int total = std::max(0, full - outSize);
                begin = total / 2;
                end = total - begin;
                adj = outSize - (full - total);
                // An adjustment of a whole stride or more would mean the output belongs to a
                // larger input. From 128 to 260 with stride 2 and kernel 2, it would be 4.
                if (adj < 0 || adj >= stride)
                    tfliteFail("Convolution2DTransposeBias output size does not fit");
            };
            int pt, pb, ah, pl, pr, aw;
            pads(inShape[1], outShape[1], strideH, kh, pt, pb, ah);
            pads(inShape[2], outShape[2], strideW, kw, pl, pr, aw);
            p.set("kernel_h", kh);
            p.set("kernel_w", kw);
            p.set("stride_h", strideH);
            p.set("stride_w", strideW);
            p.set("pad_t", pt);
            p.set("pad_b", pb);
            p.set("pad_l", pl);
            p.set("pad_r", pr);
            p.set("adj_h", ah);
            p.set("adj_w", aw);
            p.set("num_output", cout);
            p.set("bias_term", true);
            p.blobs = {weights, bias};
            addLayer(p, "Deconvolution", {in[0]}, out);
            return;
        }
        case kTfAveragePool: {
            shape4(in[0]);
            const int padding = m_r.scalar<std::int8_t>(options, 0, 0);
            const int strideW = m_r.scalar<std::int32_t>(options, 1, 1);
            const int strideH = m_r.scalar<std::int32_t>(options, 2, 1);
            const int fw = m_r.scalar<std::int32_t>(options, 3, 1);
            const int fh = m_r.scalar<std::int32_t>(options, 4, 1);
            const int activation = m_r.scalar<std::int8_t>(options, 5, 0);
            if (strideW < 1 || strideH < 1 || fw < 1 || fh < 1 || fw > 4096 || fh > 4096 || strideW > 4096 ||
                strideH > 4096)
                tfliteFail("AVERAGE_POOL_2D has a bad window");
            setPadding(p, padding, "AVERAGE_POOL_2D");
            p.set("pool", "ave");
            p.set("kernel_h", fh);
            p.set("kernel_w", fw);
            p.set("stride_h", strideH);
            p.set("stride_w", strideW);
            // Windows reaching over the edge divide by the pixels they really cover, not by the
            // full window, as TFLite does.
            p.set("ave_pool_padded_area", false);
            addLayer(p, "Pooling", {in[0]}, out);
            addActivation(activation, out, "AVERAGE_POOL_2D");
            return;
        }
        case kTfMean: {
            shape4(in[0]);
            if (in.size() != 2) tfliteFail("MEAN needs its axes");
            std::vector<int> a = wholeNumbers(requireConstant(in[1], "MEAN axes"), "MEAN axes");
            // Sorted so that the axes may be listed in either order; negative axes do not match
            // and are refused.
            std::sort(a.begin(), a.end());
            if (a != std::vector<int>{1, 2} || tensor(out).shape.size() != 4)
                tfliteFail("MEAN over other axes than height and width");
            p.set("pool", "ave");
            // A mean over height and width is an average pool over the whole map. The output must
            // be 4-D, since pooling keeps both dimensions at size 1.
            p.set("global_pooling", true);
            addLayer(p, "Pooling", {in[0]}, out);
            return;
        }
        case kTfAdd:
        case kTfMul: {
            const char* name = tfliteOpName(code);
            if (in.size() != 2) tfliteFail(std::string(name) + " needs two inputs");
            // Constants have no producing layer to connect to, so only computed operands are
            // accepted.
            if (constant(in[0]) || constant(in[1]))
                tfliteFail(std::string(name) + " with a constant operand");
            const auto& a = shape4(in[0]);
            const auto& b = shape4(in[1]);
            const int activation = m_r.scalar<std::int8_t>(options, 0, 0);
            if (a == b) {
                p.set("operation", code == kTfAdd ? "sum" : "prod");
                addLayer(p, "Eltwise", {in[0], in[1]}, out);
            } else if (code == kTfMul && (b[1] == 1 && b[2] == 1 && b[3] == a[3])) {
                // Multiplies each channel by one factor, as with 1 x 64 x 64 x 16 times 1 x 1 x 1
                // x 16. Axis 1 is the channel axis in NCHW.
                p.set("axis", 1);
                p.set("bias_term", false);
                addLayer(p, "Scale", {in[0], in[1]}, out);
            } else if (code == kTfMul && (a[1] == 1 && a[2] == 1 && a[3] == b[3])) {
                p.set("axis", 1);
                p.set("bias_term", false);
                // The full-size map has to be the first input, so the operands are swapped; the
                // product is the same.
                addLayer(p, "Scale", {in[1], in[0]}, out);
            } else {
                tfliteFail(std::string(name) + " with shapes we do not broadcast");
            }
            addActivation(activation, out, name);
            return;
        }
        case kTfResizeBilinear: {
            shape4(in[0]);
            if (in.size() != 2) tfliteFail("RESIZE_BILINEAR needs its size");
            const auto size =
                wholeNumbers(requireConstant(in[1], "RESIZE_BILINEAR size"), "RESIZE_BILINEAR size");
            // The size holds height first, then width.
            if (size.size() != 2 || size[0] < 1 || size[1] < 1 || size[0] > 16384 || size[1] > 16384)
                tfliteFail("RESIZE_BILINEAR has a bad size");
            p.set("interpolation", "bilinear");
            p.set("height", size[0]);
            p.set("width", size[1]);
            // These two flags decide where the samples are taken; both count as false when absent.
            p.set("align_corners", m_r.scalar<std::uint8_t>(options, 2, 0) != 0);
            p.set("half_pixel_centers", m_r.scalar<std::uint8_t>(options, 3, 0) != 0);
            addLayer(p, "Resize", {in[0]}, out);
            return;
        }
        case kTfConcatenation: {
            for (int i : in)
                shape4(i);
            int axis = m_r.scalar<std::int32_t>(options, 0, 0);
            if (axis < 0) axis += 4;
            // Maps an NHWC axis to its NCHW place. An axis of -1 becomes 3, the channels, and so 1
            // in OpenCV.
            static const int toNchw[4] = {0, 2, 3, 1};
            if (axis < 0 || axis > 3) tfliteFail("CONCATENATION has a bad axis");
            p.set("axis", toNchw[axis]);
            addLayer(p, "Concat", in, out);
            addActivation(m_r.scalar<std::int8_t>(options, 1, 0), out, "CONCATENATION");
            return;
        }
        case kTfReshape: {
            // Only reshapes that keep the NHWC image as it is (a no-op in either layout).
            if (shape4(in[0]) != shape4(out)) tfliteFail("RESHAPE that changes the shape");
            // The layer changes nothing but gives tensor `out` a producer for later operators to
            // connect to.
            addLayer(p, "Identity", {in[0]}, out);
            return;
        }
        case kTfHardSwish:
            addLayer(p, "HardSwish", {in[0]}, out);
            return;
        case kTfRelu:
            addLayer(p, "ReLU", {in[0]}, out);
            return;
        case kTfRelu6:
            p.set("min_value", 0.f);
            p.set("max_value", 6.f);
            addLayer(p, "ReLU6", {in[0]}, out);
            return;
        case kTfLogistic:
            addLayer(p, "Sigmoid", {in[0]}, out);
            return;
        default:
            break;
        }
        // Reached for codes without a case; a name is used where there is one, otherwise the
        // number, such as "#99".
        const char* known = tfliteOpName(code);
        tfliteFail(std::string("unsupported operator ") + (known ? known : "#" + std::to_string(code)));
    }

    TfliteFlatReader m_r;
    std::vector<int> m_codes;
    std::vector<std::string> m_customNames;
    std::vector<std::pair<const std::uint8_t*, std::size_t>> m_buffers;
    std::vector<TfliteTensor> m_tensors;
    // Constants by tensor index, filled on demand and by DEQUANTIZE.
    std::map<int, TfliteConst> m_consts;
    // Maps a tensor index to its current producer; the entry is replaced when a fused activation
    // follows.
    std::map<int, TfliteProducer> m_producers;
    cv::dnn::Net m_net;
    int m_layerCount = 0;
    std::string m_outputName;
    // Names by layer id, needed because the output layer is asked for by name in a run.
    std::map<int, std::string> m_layerNames;
};

} // namespace

// The mutex covers both `net` and `lastInput`: a forward pass works in buffers inside the network,
// so two runs must not overlap.
struct TfliteNetwork::Impl {
    cv::dnn::Net net;
    std::string outputName;
    mutable std::mutex mutex;
    mutable cv::Mat lastInput;
};

// Builds the network, then limits its cost, then tries it; a trial before the limits could itself
// allocate without bound. The limits count from the input shape in OpenCV's NCHW order.
std::shared_ptr<TfliteNetwork::Impl> opencv::loadNetwork(const std::vector<std::uint8_t>& bytes,
                                                         int inputShape[3], std::string* error) {
    try {
        TfliteNetBuilder builder(bytes);
        std::vector<int> nhwc;
        auto impl = std::make_shared<TfliteNetwork::Impl>();
        impl->net = builder.build(nhwc);
        impl->net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
        impl->net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
        impl->outputName = builder.outputName();
        // The file's shapes decide what one run costs, and a file of a few hundred bytes can ask
        // for gigabytes or hours: both are worked out from the shapes before a run allocates.
        // (Counted here in 64 bits: OpenCV's own memory estimate overflows on such shapes.)
        const cv::dnn::MatShape nchw{1, nhwc[3], nhwc[1], nhwc[2]};
        const auto runFloats = networkRunFloats(impl->net, nchw, kTfliteMaxRunFloats);
        if (!runFloats) throw TfliteLoadError("the network makes a tensor of a bad size");
        if (*runFloats > kTfliteMaxRunFloats)
            throw TfliteLoadError("the network needs too much memory to run");
        if (impl->net.getFLOPS(nchw) > kTfliteMaxRunFlops)
            throw TfliteLoadError("the network needs too much work to run");
        // Past the checks above, no shape's product overflows.
        const auto floatsOf = [](const cv::dnn::MatShape& shape) {
            std::uint64_t n = 1;
            for (int d : shape)
                n *= static_cast<std::uint64_t>(d);
            return n;
        };
        std::vector<cv::dnn::MatShape> outputInputs, outputOutputs;
        impl->net.getLayerShapes(nchw, impl->net.getLayerId(impl->outputName), outputInputs, outputOutputs);
        // No shapes count as 0 and pass this limit; the trial run below still has to yield a
        // result.
        const std::uint64_t outputFloats = outputOutputs.empty() ? 0 : floatsOf(outputOutputs[0]);
        if (floatsOf(nchw) > kTfliteMaxCopyFloats || outputFloats > kTfliteMaxCopyFloats)
            throw TfliteLoadError("the network's input or output is too large");
        const int shape[3] = {nhwc[1], nhwc[2], nhwc[3]};
        // One run on a blank input, so that a graph OpenCV cannot run fails here, not on a photo.
        std::vector<float> blank(static_cast<std::size_t>(shape[0]) * shape[1] * shape[2], 0.f);
        // runNetwork answers with an empty vector when OpenCV throws or the output is not 4-D, so
        // both end the load here. The run also leaves the blank input as `lastInput`.
        if (runNetwork(*impl, shape, blank, nullptr).empty())
            throw TfliteLoadError("the network does not run");
        // Written last, so a failed load leaves the caller's array untouched.
        std::copy(shape, shape + 3, inputShape);
        return impl;
    } catch (const TfliteLoadError& e) {
        if (error) *error = e.what();
    } catch (const cv::Exception& e) {
        if (error) *error = std::string("the network cannot be built: ") + e.err;
    }
    return nullptr;
}

// Takes and returns pixels in NHWC order. Failure is an empty vector, and `shape`, which may be
// null, is written only on success.
std::vector<float> opencv::runNetwork(TfliteNetwork::Impl& network, const int inputShape[3],
                                      const std::vector<float>& nhwc, std::vector<int>* shape) {
    const int inH = inputShape[0], inW = inputShape[1], inC = inputShape[2];
    // The loop below indexes by the shape alone, so a buffer of another size has to be turned away
    // first.
    if (nhwc.size() != static_cast<std::size_t>(inH) * inW * inC) return {};
    std::lock_guard<std::mutex> lock(network.mutex);
    try {
        int dims[4] = {1, inC, inH, inW};
        cv::Mat blob(4, dims, CV_32F);
        float* dst = blob.ptr<float>();
        const std::size_t plane = static_cast<std::size_t>(inH) * inW;
        // Gathers each channel into its own plane. For 256 x 256 x 3, channel 2 of pixel 5 goes
        // from 5*3+2 = 17 to 2*65536+5 = 131077.
        for (std::size_t i = 0; i < plane; ++i)
            for (int c = 0; c < inC; ++c)
                dst[static_cast<std::size_t>(c) * plane + i] = nhwc[i * inC + c];
        // Shares the blob's memory rather than copying it; the reference count keeps it alive
        // after this call.
        network.lastInput = blob;
        network.net.setInput(blob);
        cv::Mat out = network.net.forward(network.outputName);
        if (out.dims != 4) return {};
        const int c = out.size[1], h = out.size[2], w = out.size[3];
        std::vector<float> result(static_cast<std::size_t>(c) * h * w);
        const float* src = out.ptr<float>();
        const std::size_t outPlane = static_cast<std::size_t>(h) * w;
        // The reverse of the loop above: planes back to interleaved channels.
        for (std::size_t i = 0; i < outPlane; ++i)
            for (int k = 0; k < c; ++k)
                result[i * c + k] = src[static_cast<std::size_t>(k) * outPlane + i];
        if (shape) *shape = {1, h, w, c};
        return result;
    } catch (const cv::Exception& e) {
        log::warning(std::string("TfliteNetwork: the run failed: ") + e.err);
        return {};
    }
}

// Repeats the last run and drops its result. It does nothing when no input has been kept; after
// loadNetwork there is one, the trial run's blank.
void opencv::forwardAgain(TfliteNetwork::Impl& network) {
    std::lock_guard<std::mutex> lock(network.mutex);
    if (network.lastInput.empty()) return;
    network.net.setInput(network.lastInput);
    network.net.forward(network.outputName);
}

} // namespace platform::ml
