/*
 * Turns a TensorFlow.js graph model into an OpenCV network at load time, then runs that network on
 * photos and decodes its maps into scored boxes. Loading unpacks the weights file into named
 * constants, walks the graph back from the two output nodes and adds an OpenCV layer for what they
 * need, tracking each tensor's shape as it goes; the finished network is checked for size and work
 * before it is handed out. Shapes are tracked in the graph's NHWC order while OpenCV computes in
 * NCHW, so each axis or kernel is converted where it is passed on. Runs on one network take turns
 * through its mutex.
 */
#include "platform/ml/ObjectDetectionNetwork.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/ml/opencv/ImageBridge.h"
#include "platform/ml/opencv/NetworkRunCost.h"
#include "platform/ml/opencv/OpenCvParts.h"

#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

namespace platform::ml {

namespace log = platform::foundation::log;
using foundation::Value;

namespace {

// The detector's outputs: one heat map per class and, at each of its cells, the distances from the
// cell to the box's four sides.
constexpr const char* kHeatMapOutput = "tower_0/keypoints";
constexpr const char* kBoxOutput = "tower_0/wh";

// What a model may ask of one run: the detector needs about 60 MB of tensors and 2 GFLOP; these
// refuse graphs whose shapes alone would exhaust a phone.
constexpr std::uint64_t kGraphMaxRunFloats = std::uint64_t{1} << 28;
// The memory cap of 2^28 floats is 1 GiB at four bytes each. This one is 50 billion operations,
// compared with the convolutions' count alone.
constexpr std::int64_t kGraphMaxRunFlops = std::int64_t{50} * 1000 * 1000 * 1000;

// Thrown for a graph that is refused. loadObjectNetwork catches it by type and turns its message
// into the caller's error text.
struct GraphLoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn, it can end a branch that yields no value, such as the one in wholeNumber that
// leaves `d` unset.
[[noreturn]] void graphFail(const std::string& why) {
    throw GraphLoadError(why);
}

// Values are kept as floats whatever their stored type. Integer constants such as axes and sizes
// survive this, as a float holds whole numbers exactly up to 2^24 and wholeNumber accepts none
// beyond 65536.
struct GraphConst {
    std::vector<int> shape;
    std::vector<float> values;
};

// The product is checked after each side: it is at most 2^26 before a multiplication and a side at
// most 2^16, so it reaches 2^42 at worst, which 64 bits hold. An empty shape counts as 1, a
// scalar. A zero side makes the count 0, and the cap then no longer limits the sides after it.
std::size_t graphElementCount(const std::vector<int>& shape) {
    std::size_t n = 1;
    for (int d : shape) {
        if (d < 0 || d > (1 << 16)) graphFail("a tensor has a bad shape");
        n *= static_cast<std::size_t>(d);
        if (n > (std::size_t{1} << 26)) graphFail("a tensor is too large");
    }
    return n;
}

// A whole number an int holds, from a JSON number or a string of digits (the graph's integer
// attributes are strings).
int wholeNumber(const Value& v, const std::string& what) {
    double d;
    if (v.isString()) {
        const std::string& s = *v.asString();
        char* end = nullptr;
        d = std::strtod(s.c_str(), &end);
        // The parse must consume the whole string, so "3x" is refused as well as an empty string.
        if (s.empty() || end != s.c_str() + s.size()) graphFail(what + " is not a number");
    } else if (v.isNumber()) {
        d = v.toDouble();
    } else {
        graphFail(what + " is not a number");
    }
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // The range also keeps the cast to int defined; 2.5 fails the second test because its floor is
    // 2.
    if (!(d >= -65536.0 && d <= 65536.0) || d != std::floor(d)) graphFail(what + " is not a whole number");
    return static_cast<int>(d);
}

// The weights named in the manifest, dequantised: plain 32-bit floats and integers, half-precision
// floats, and 8- or 16-bit integers mapped back by their scale and minimum.
std::map<std::string, GraphConst> readWeights(const Value& manifest, const std::vector<std::uint8_t>& bytes,
                                              const std::string& weightsName) {
    const auto* groups = manifest.asArray();
    if (!groups || groups->empty()) graphFail("the graph names no weights");
    std::map<std::string, GraphConst> out;
    // Where the next weight starts. Weights lie end to end in manifest order with no index, so a
    // wrong size for one would shift all those after it.
    std::size_t offset = 0;
    bool named = false;
    for (const Value& group : *groups) {
        const auto* paths = group["paths"].asArray();
        if (!paths) graphFail("a weights group names no file");
        for (const Value& path : *paths) {
            // One path at most is accepted over all the groups together, and it must be the file
            // whose bytes were passed in, since `offset` runs through a single buffer.
            if (!path.isString() || *path.asString() != weightsName || named)
                graphFail("the weights must be the one file " + weightsName);
            named = true;
        }
        const auto* weights = group["weights"].asArray();
        if (!weights) graphFail("a weights group lists no weights");
        for (const Value& w : *weights) {
            const auto* name = w["name"].asString();
            const auto* shapeList = w["shape"].asArray();
            const auto* dtype = w["dtype"].asString();
            if (!name || !shapeList || !dtype) graphFail("a weight lacks its name, shape or type");
            GraphConst c;
            for (const Value& d : *shapeList)
                c.shape.push_back(wholeNumber(d, "weight '" + *name + "' shape"));
            const std::size_t n = graphElementCount(c.shape);
            // A quantised weight has two types: the one the graph computes with, and the one its
            // bytes are stored in. A float32 weight quantised to uint8 takes one byte per value
            // here, not four.
            const Value& q = w["quantization"];
            const std::string stored = q.isDictionary() ? q["dtype"].toString() : *dtype;
            const std::size_t width = stored == "float16" || stored == "uint16"  ? 2
                                      : stored == "uint8"                        ? 1
                                      : stored == "float32" || stored == "int32" ? 4
                                                                                 : 0;
            // A width of 0 marks a stored type that is not read. The computed type is tested as
            // well, because a known stored type alone does not make it float32 or int32.
            if (!width || (*dtype != "float32" && *dtype != "int32"))
                graphFail("weight '" + *name + "' has an unsupported type");
            // Compares with the bytes left instead of adding to `offset`, so nothing can wrap; the
            // first test keeps the subtraction from going below zero.
            if (offset > bytes.size() || n * width > bytes.size() - offset)
                graphFail("the weights file is shorter than the graph says");
            const std::uint8_t* src = bytes.data() + offset;
            c.values.resize(n);
            if (stored == "float16") {
                // The matrix header borrows the file's bytes without a copy. The const_cast is
                // there for the constructor alone, as the conversion only reads them.
                cv::Mat half(1, static_cast<int>(n), CV_16F, const_cast<std::uint8_t*>(src)), full;
                half.convertTo(full, CV_32F);
                std::memcpy(c.values.data(), full.ptr<float>(), n * 4);
            } else if (stored == "uint8" || stored == "uint16") {
                const double scale = q["scale"].toDouble(), min = q["min"].toDouble();
                if (!std::isfinite(scale) || !std::isfinite(min))
                    graphFail("weight '" + *name + "' has a bad quantisation");
                // Each stored level becomes v * scale + min: with scale 0.5 and min -1, level 4
                // gives 1.0. Two-byte levels go through memcpy because weights follow each other
                // unpadded, so one may start at an odd address.
                for (std::size_t i = 0; i < n; ++i) {
                    std::uint16_t v = src[i * width];
                    if (width == 2) std::memcpy(&v, src + 2 * i, 2);
                    c.values[i] = static_cast<float>(v * scale + min);
                }
            } else if (stored == "int32") {
                for (std::size_t i = 0; i < n; ++i) {
                    std::int32_t v;
                    std::memcpy(&v, src + 4 * i, 4);
                    c.values[i] = static_cast<float>(v);
                }
            } else {
                std::memcpy(c.values.data(), src, n * 4);
            }
            offset += n * width;
            // If a name comes twice the later weight replaces the earlier one, though both have
            // used up their bytes.
            out[*name] = std::move(c);
        }
    }
    // Bytes left over mean that the manifest and the file do not belong together, in which case
    // the weights already read may be wrong too.
    if (offset != bytes.size()) graphFail("the weights file is longer than the graph says");
    return out;
}

// One node of the graph as read. `inputs` holds data inputs only, so an index into it is the
// operand's position. `attr` points into the parsed JSON, which must therefore outlive the
// builder.
struct GraphNode {
    std::string op;
    std::vector<std::string> inputs;
    const Value* attr = nullptr;
};

// Where a tensor is produced in the OpenCV network, and its NHWC shape.
struct GraphTensor {
    // Layer 0 is the network's own input and added layers have positive ids. The shape is the one
    // at the graph's own input side, even if the network is later run at another.
    int layer = -1;
    std::vector<int> shape;
};

// Builds an OpenCV network from a graph in two stages: the constructor reads weights and nodes,
// then build() adds layers. build() moves the network out, so it serves one call; the shapes,
// layer names and operation count stay behind in the builder and are to be read after it.
class GraphNetBuilder {
public:
    // Adds no layer yet: nodes may be listed in any order, so all of them must be known before
    // build() follows their inputs. `model` is kept by pointer through the nodes' attributes.
    GraphNetBuilder(const Value& model, const std::vector<std::uint8_t>& weights,
                    const std::string& weightsName) {
        if (model["format"].toString() != "graph-model") graphFail("not a TensorFlow.js graph model");
        m_consts = readWeights(model["weightsManifest"], weights, weightsName);
        const auto* nodes = model["modelTopology"]["node"].asArray();
        if (!nodes) graphFail("the graph has no nodes");
        for (const Value& n : *nodes) {
            const auto* name = n["name"].asString();
            const auto* op = n["op"].asString();
            if (!name || !op) graphFail("a node lacks its name or operation");
            GraphNode node;
            node.op = *op;
            node.attr = &n["attr"];
            if (const auto* inputs = n["input"].asArray())
                for (const Value& i : *inputs) {
                    if (!i.isString()) graphFail("node '" + *name + "' has a bad input");
                    // Control inputs order execution only.
                    if (!i.asString()->empty() && (*i.asString())[0] == '^') continue;
                    node.inputs.push_back(*i.asString());
                }
            // Names are the only links between nodes, so a second node of the same name would make
            // its readers' inputs ambiguous.
            if (!m_nodes.emplace(*name, std::move(node)).second)
                graphFail("node '" + *name + "' is defined twice");
        }
    }

    // The network that computes `outputs`, with only the nodes they need.
    cv::dnn::Net build(const std::vector<std::string>& outputs) {
        // What both outputs share is built once, because tensors made for the first visit stay
        // recorded for the second.
        for (const auto& o : outputs)
            visit(o);
        // The shape is set when a Placeholder is reached, so it is still empty if neither output
        // leads back to one.
        if (m_inputShape.empty()) graphFail("the outputs do not depend on the input");
        return std::move(m_net);
    }

    // In NHWC order, {1, side, side, 3}, so index 1 is the side. Empty before build().
    const std::vector<int>& inputShape() const { return m_inputShape; }
    // The multiply-adds (two operations each) of the network's convolutions, its bulk.
    std::int64_t convolutionFlops() const { return m_flops; }
    // Throws std::out_of_range for a name that was not built; the names given to build() are
    // always present once it has returned.
    const GraphTensor& tensor(const std::string& name) const { return m_tensors.at(name); }
    // The name to ask OpenCV for. It can differ from the graph's node name: an Identity has no
    // layer of its own, and a fused activation ends in a layer with a suffix.
    const std::string& layerName(int id) const { return m_layerNames.at(id); }

private:
    const GraphNode& node(const std::string& name) const {
        const auto found = m_nodes.find(name);
        if (found == m_nodes.end()) graphFail("node '" + name + "' is missing");
        return found->second;
    }
    const Value& attr(const GraphNode& n, const char* key) const { return (*n.attr)[key]; }
    // String attributes are base64 in the JSON. An absent one gives an empty string, and the
    // callers decide: addConvolution lets an empty data_format pass but refuses an empty padding.
    std::string stringAttr(const GraphNode& n, const char* key) const {
        const Value& v = attr(n, key)["s"];
        if (!v.isString()) return {};
        const auto bytes = foundation::Base64::decode(*v.asString());
        if (!bytes) graphFail(std::string("attribute '") + key + "' is not base64");
        return std::string(bytes->begin(), bytes->end());
    }
    // An absent list gives an empty vector, which addConvolution replaces by ones for dilations
    // and refuses for strides.
    std::vector<int> intsAttr(const GraphNode& n, const char* key, const std::string& name) const {
        std::vector<int> out;
        if (const auto* list = attr(n, key)["list"]["i"].asArray())
            for (const Value& v : *list)
                out.push_back(wholeNumber(v, name + " " + key));
        return out;
    }
    std::vector<std::string> stringsAttr(const GraphNode& n, const char* key) const {
        std::vector<std::string> out;
        if (const auto* list = attr(n, key)["list"]["s"].asArray())
            for (const Value& v : *list) {
                // An entry that is not a string takes the same path as one that does not decode,
                // so both are refused.
                const auto bytes = v.isString() ? foundation::Base64::decode(*v.asString()) : std::nullopt;
                if (!bytes) graphFail(std::string("attribute '") + key + "' is not base64");
                out.emplace_back(bytes->begin(), bytes->end());
            }
        return out;
    }

    // A constant input: the node is a Const whose values the manifest holds.
    const GraphConst* constant(const std::string& name) const {
        // Null means that the input is computed rather than constant, which addArithmetic uses to
        // choose its layer. A name that is not in the graph fails inside node().
        if (node(name).op != "Const") return nullptr;
        const auto found = m_consts.find(name);
        if (found == m_consts.end()) graphFail("constant '" + name + "' has no weights");
        return &found->second;
    }
    const GraphConst& requireConstant(const std::string& name, const std::string& what) const {
        const GraphConst* c = constant(name);
        if (!c) graphFail(what + " '" + name + "' is not a constant");
        return *c;
    }
    // Constants were widened to float when read; going through wholeNumber again refuses a
    // fraction or a value too large for a size or axis.
    std::vector<int> wholeNumbers(const GraphConst& c, const std::string& what) const {
        std::vector<int> out;
        for (float v : c.values)
            out.push_back(wholeNumber(Value(static_cast<double>(v)), what));
        return out;
    }

    // Builds the node `name` and what it needs, depth first without recursion (graphs are deep).
    void visit(const std::string& root) {
        // A node goes on the stack twice: first to push its inputs, then, marked ready, to be
        // added once they are done. For a Relu r that reads p the stack goes (r,false), then
        // (r,true) (p,false), then (r,true) (p,true), so p is built before r.
        std::vector<std::pair<std::string, bool>> stack{{root, false}};
        std::set<std::string> entered;
        while (!stack.empty()) {
            // Copied, not bound by reference, because the entry is popped before the name is used.
            auto [name, ready] = stack.back();
            stack.pop_back();
            // A node read by several others can be on the stack more than once; the copies left
            // after it is built end here.
            if (m_tensors.count(name)) continue;
            const GraphNode& n = node(name);
            if (ready) {
                addNode(name, n);
                continue;
            }
            // All that a node needs is finished before older stack entries are looked at again.
            // Meeting an entered node that is still unbuilt therefore means that it needs itself,
            // not merely that two nodes share it.
            if (!entered.insert(name).second) graphFail("the graph has a cycle at '" + name + "'");
            stack.emplace_back(name, true);
            for (const auto& input : n.inputs) {
                // A colon selects one of a node's outputs. Tensors are recorded under the bare
                // node name, so every such input is refused, "x:0" included.
                if (input.find(':') != std::string::npos)
                    graphFail("node '" + name + "' reads a second output of '" + input + "'");
                // Constants get no layer: the nodes that use them read their values and store them
                // in their own layer's parameters. The lookup also fails here if the input names
                // no node.
                if (node(input).op == "Const") continue;
                if (!m_tensors.count(input)) stack.emplace_back(input, false);
            }
        }
    }

    // The reference stays valid while layers are added, since a std::map does not move its
    // entries. A constant has no tensor, so an operation that cannot take one in this place fails
    // here.
    const GraphTensor& input(const GraphNode& n, std::size_t i, const std::string& name) const {
        if (i >= n.inputs.size()) graphFail("node '" + name + "' lacks an input");
        const auto found = m_tensors.find(n.inputs[i]);
        if (found == m_tensors.end()) graphFail("node '" + name + "' reads a tensor that is not computed");
        return found->second;
    }

    // Adds the layer, connects its inputs in the order given (the position is the layer's input
    // number) and records where `name` is now produced. Every side must be 1 to 65536, which
    // bounds the arithmetic on shapes further down the graph.
    int addLayer(cv::dnn::LayerParams& p, const std::string& type, const std::string& name,
                 const std::vector<int>& inputLayers, std::vector<int> shape) {
        p.name = name;
        p.type = type;
        const int id = m_net.addLayer(p.name, type, p);
        m_layerNames[id] = p.name;
        for (std::size_t i = 0; i < inputLayers.size(); ++i)
            m_net.connect(inputLayers[i], 0, id, static_cast<int>(i));
        for (int d : shape)
            if (d < 1 || d > (1 << 16)) graphFail("node '" + name + "' makes a tensor of a bad size");
        m_tensors[name] = {id, std::move(shape)};
        return id;
    }
    // An activation applied after a layer, under its own name.
    void addActivation(const std::string& activation, const std::string& name) {
        cv::dnn::LayerParams p;
        // A copy, because the entry under `name` is replaced at the end.
        const GraphTensor from = m_tensors.at(name);
        if (activation == "Relu") {
            addLayer(p, "ReLU", name + "/relu", {from.layer}, from.shape);
        } else if (activation == "Relu6") {
            p.set("min_value", 0.f);
            p.set("max_value", 6.f);
            addLayer(p, "ReLU6", name + "/relu6", {from.layer}, from.shape);
        } else {
            graphFail("node '" + name + "' has an unsupported fused activation " + activation);
        }
        // Points the node's name at the activation, so that readers get the activated values.
        // After this a convolution "a" fused with Relu6 is found in layer "a/relu6".
        m_tensors[name] = m_tensors.at(name + (activation == "Relu" ? "/relu" : "/relu6"));
    }

    // Handles plain and depthwise convolutions, with or without fused bias and activation. Inputs
    // are the image, the constant kernel and, if fused, the constant bias. The kernel is reordered
    // from height, width, input, output to OpenCV's output, input, height, width.
    void addConvolution(const std::string& name, const GraphNode& n) {
        const bool depthwise = n.op == "DepthwiseConv2dNative" || n.op == "FusedDepthwiseConv2dNative";
        const bool fused = n.op == "_FusedConv2D" || n.op == "FusedDepthwiseConv2dNative";
        const GraphTensor& in = input(n, 0, name);
        if (n.inputs.size() < 2) graphFail("node '" + name + "' has no weights");
        const GraphConst& w = requireConstant(n.inputs[1], "weights");
        if (w.shape.size() != 4 || in.shape.size() != 4)
            graphFail("node '" + name + "' is not a 2-D convolution");
        // An empty kernel leaves the element cap no hold on the channel counts multiplied below.
        for (int d : w.shape)
            if (d < 1) graphFail("node '" + name + "' has empty weights");
        const std::string format = stringAttr(n, "data_format");
        if (!format.empty() && format != "NHWC") graphFail("node '" + name + "' is not NHWC");
        std::vector<std::string> fusedOps = fused ? stringsAttr(n, "fused_ops") : std::vector<std::string>{};
        std::string activation;
        bool bias = false;
        if (!fusedOps.empty()) {
            // The accepted forms are a bias alone or a bias followed by one activation. An
            // activation without a bias is refused, because the third input is read as the bias.
            if (fusedOps[0] != "BiasAdd" || fusedOps.size() > 2)
                graphFail("node '" + name + "' fuses operations we do not read");
            bias = true;
            if (fusedOps.size() == 2) activation = fusedOps[1];
        }
        const int kh = w.shape[0], kw = w.shape[1], cin = in.shape[3];
        // The loops below index the kernel by the input's channel count, so this equality also
        // keeps their reads inside its values.
        if (w.shape[2] != cin) graphFail("node '" + name + "' weights do not match its input");
        int cout;
        cv::Mat weights;
        cv::dnn::LayerParams p;
        if (!depthwise) {
            cout = w.shape[3];
            int dims[4] = {cout, cin, kh, kw};
            weights.create(4, dims, CV_32F);
            float* dst = weights.ptr<float>();
            // Moves each weight to its new place. With a 3 x 3 kernel, 2 channels in and 4 out,
            // the weight at y 1, x 2, c 1, o 3 is read from ((1*3+2)*2+1)*4+3 = 47 and written to
            // ((3*2+1)*3+1)*3+2 = 68.
            for (int y = 0; y < kh; ++y)
                for (int x = 0; x < kw; ++x)
                    for (int c = 0; c < cin; ++c)
                        for (int o = 0; o < cout; ++o)
                            dst[((o * cin + c) * kh + y) * kw + x] =
                                w.values[((static_cast<std::size_t>(y) * kw + x) * cin + c) * cout + o];
        } else {
            // Each input channel has its own `multiplier` outputs, placed side by side: with 3
            // channels and a multiplier of 2, channel 1 makes outputs 2 and 3. The product fits an
            // int, being no more than the kernel's capped element count.
            const int multiplier = w.shape[3];
            cout = cin * multiplier;
            int dims[4] = {cout, 1, kh, kw};
            weights.create(4, dims, CV_32F);
            float* dst = weights.ptr<float>();
            for (int y = 0; y < kh; ++y)
                for (int x = 0; x < kw; ++x)
                    for (int c = 0; c < cin; ++c)
                        for (int m = 0; m < multiplier; ++m)
                            dst[((c * multiplier + m) * kh + y) * kw + x] =
                                w.values[((static_cast<std::size_t>(y) * kw + x) * cin + c) * multiplier + m];
            // One group per input channel, which is why the kernel's second dimension is 1 above.
            p.set("group", cin);
        }
        // The layer is always declared with a bias, so a convolution that has none gets zeros.
        cv::Mat biasBlob = cv::Mat::zeros(1, cout, CV_32F);
        if (bias) {
            if (n.inputs.size() != 3) graphFail("node '" + name + "' lacks its bias");
            const GraphConst& b = requireConstant(n.inputs[2], "bias");
            // The copy below writes as many floats as the constant holds, so the count must match
            // the blob exactly.
            if (b.values.size() != static_cast<std::size_t>(cout)) graphFail("node '" + name + "' bias size");
            std::memcpy(biasBlob.ptr<float>(), b.values.data(), b.values.size() * 4);
        }
        // Strides and dilations have one entry per NHWC axis: height and width are entries 1 and
        // 2, and the strides of batch and channels must be 1.
        const auto strides = intsAttr(n, "strides", name);
        auto dilations = intsAttr(n, "dilations", name);
        if (dilations.empty()) dilations = {1, 1, 1, 1};
        if (strides.size() != 4 || dilations.size() != 4 || strides[0] != 1 || strides[3] != 1)
            graphFail("node '" + name + "' has bad strides");
        for (int i = 1; i < 3; ++i)
            if (strides[i] < 1 || strides[i] > 64 || dilations[i] < 1 || dilations[i] > 64)
                graphFail("node '" + name + "' has a bad stride or dilation");
        // An absent attribute arrives as an empty string and is refused too. OpenCV's pad_mode
        // takes these same two words, so the value is passed on as it is.
        const std::string padding = stringAttr(n, "padding");
        if (padding != "SAME" && padding != "VALID")
            graphFail("node '" + name + "' has an unsupported padding");
        p.set("pad_mode", padding);
        p.set("kernel_h", kh);
        p.set("kernel_w", kw);
        p.set("stride_h", strides[1]);
        p.set("stride_w", strides[2]);
        p.set("dilation_h", dilations[1]);
        p.set("dilation_w", dilations[2]);
        p.set("num_output", cout);
        p.set("bias_term", true);
        p.blobs = {weights, biasBlob};
        // SAME rounds size / stride up: 5 at stride 2 gives 3. VALID counts the places where the
        // dilated kernel fits whole: size 10, kernel 3, dilation 2 and stride 2 give a reach of 5
        // and (10 - 5) / 2 + 1 = 3.
        auto outSize = [&](int size, int k, int stride, int dilation) {
            if (padding == "SAME") return (size + stride - 1) / stride;
            const int reach = (k - 1) * dilation + 1;
            if (size < reach) graphFail("node '" + name + "' is larger than its input");
            return (size - reach) / stride + 1;
        };
        const int outH = outSize(in.shape[1], kh, strides[1], dilations[1]);
        const int outW = outSize(in.shape[2], kw, strides[2], dilations[2]);
        // Starts from a 64-bit 2 so that the whole product is computed in 64 bits. A 3 x 3 kernel
        // from 32 to 64 channels with an 80 x 80 output counts 2*3*3*32*64*80*80, about 236
        // million; a depthwise output reads one channel only.
        m_flops += std::int64_t{2} * kh * kw * (depthwise ? 1 : cin) * cout * outH * outW;
        addLayer(p, "Convolution", name, {in.layer}, {1, outH, outW, cout});
        // Comes after the convolution is recorded, since addActivation looks the layer up by name
        // and then takes the name over.
        if (!activation.empty()) addActivation(activation, name);
    }

    // Add and Mul: of a tensor and a scalar constant, of two tensors of one shape, or (Mul) of an
    // image and a per-channel vector of the same channels.
    void addArithmetic(const std::string& name, const GraphNode& n) {
        if (n.inputs.size() != 2) graphFail("node '" + name + "' needs two inputs");
        // Covers both Add and AddV2; the caller lets only these and Mul through.
        const bool add = n.op != "Mul";
        const GraphConst* c0 = constant(n.inputs[0]);
        const GraphConst* c1 = constant(n.inputs[1]);
        cv::dnn::LayerParams p;
        // OpenCV's Power layer computes (shift + scale * x)^power, so with power 1 an addition
        // sets only the shift and a multiplication only the scale. Both operations commute, so the
        // constant may be on either side.
        if (c0 || c1) {
            if (c0 && c1) graphFail("node '" + name + "' has two constant inputs");
            const GraphConst& c = c0 ? *c0 : *c1;
            const GraphTensor& in = input(n, c0 ? 1 : 0, name);
            if (c.values.size() != 1) graphFail("node '" + name + "' with a constant that is not a scalar");
            p.set("power", 1.f);
            p.set("scale", add ? 1.f : c.values[0]);
            p.set("shift", add ? c.values[0] : 0.f);
            addLayer(p, "Power", name, {in.layer}, in.shape);
            return;
        }
        const GraphTensor& a = input(n, 0, name);
        const GraphTensor& b = input(n, 1, name);
        if (a.shape.size() != 4 || b.shape.size() != 4) graphFail("node '" + name + "' is not on images");
        // Equal shapes must be tried first: two 1 x 1 images of the same channels would pass the
        // per-channel test as well.
        if (a.shape == b.shape) {
            p.set("operation", add ? "sum" : "prod");
            addLayer(p, "Eltwise", name, {a.layer, b.layer}, a.shape);
            return;
        }
        // True for an image such as {1, 40, 40, 96} and a vector {1, 1, 1, 96}, the shape that the
        // Mean branch of addNode produces.
        const auto perChannel = [](const std::vector<int>& image, const std::vector<int>& v) {
            return v[1] == 1 && v[2] == 1 && v[3] == image[3];
        };
        if (!add && (perChannel(a.shape, b.shape) || perChannel(b.shape, a.shape))) {
            // The Scale layer multiplies its first input by its second, so the image is put first
            // whichever way round the graph has them. Axis 1 is the channels in NCHW.
            const bool bIsVector = perChannel(a.shape, b.shape);
            const GraphTensor& image = bIsVector ? a : b;
            const GraphTensor& vector = bIsVector ? b : a;
            p.set("axis", 1);
            p.set("bias_term", false);
            addLayer(p, "Scale", name, {image.layer, vector.layer}, image.shape);
            return;
        }
        graphFail("node '" + name + "' with shapes we do not broadcast");
    }

    // Translates one node whose computed inputs visit() has already built. Each branch must leave
    // a tensor recorded under `name`, or nodes that read it would fail in input(); an operation
    // that matches no branch is refused at the end.
    void addNode(const std::string& name, const GraphNode& n) {
        cv::dnn::LayerParams p;
        if (n.op == "Placeholder") {
            // The stored shape doubles as the sign that a Placeholder has been built.
            if (!m_inputShape.empty()) graphFail("the graph has more than one input");
            std::vector<int> shape;
            if (const auto* dims = attr(n, "shape")["shape"]["dim"].asArray())
                for (const Value& d : *dims)
                    shape.push_back(wholeNumber(d["size"], "the input's shape"));
            // Sides must be fixed numbers: one left open, written as -1, is refused here. The side
            // must be 32 to 2048.
            if (shape.size() != 4 || shape[0] != 1 || shape[3] != 3 || shape[1] != shape[2] ||
                shape[1] < 32 || shape[1] > 2048)
                graphFail("the input is not one square colour image");
            m_inputShape = shape;
            // OpenCV creates layer 0 for the input itself, so the Placeholder only names it and no
            // layer is added.
            m_net.setInputsNames({"input"});
            m_layerNames[0] = "input";
            m_tensors[name] = {0, shape};
            return;
        }
        // Adds no layer: the name becomes another way to reach its input's layer and shape.
        if (n.op == "Identity") {
            m_tensors[name] = input(n, 0, name);
            return;
        }
        if (n.op == "_FusedConv2D" || n.op == "Conv2D" || n.op == "DepthwiseConv2dNative" ||
            n.op == "FusedDepthwiseConv2dNative") {
            addConvolution(name, n);
            return;
        }
        if (n.op == "Add" || n.op == "AddV2" || n.op == "Mul") {
            addArithmetic(name, n);
            return;
        }
        if (n.op == "Relu" || n.op == "Relu6" || n.op == "Sigmoid") {
            const GraphTensor& in = input(n, 0, name);
            if (n.op == "Relu6") {
                p.set("min_value", 0.f);
                p.set("max_value", 6.f);
            }
            addLayer(p,
                     n.op == "Relu"    ? "ReLU"
                     : n.op == "Relu6" ? "ReLU6"
                                       : "Sigmoid",
                     name, {in.layer}, in.shape);
            return;
        }
        if (n.op == "Mean") {
            const GraphTensor& in = input(n, 0, name);
            if (n.inputs.size() != 2 || in.shape.size() != 4)
                graphFail("node '" + name + "' is not a mean of an image");
            // Sorted so that the axes may be listed in either order. Negative axes are not
            // converted and so are refused. The kept dimensions make the result {1, 1, 1,
            // channels}, still an image to the operations that follow.
            auto axes = wholeNumbers(requireConstant(n.inputs[1], "mean axes"), "mean axes");
            std::sort(axes.begin(), axes.end());
            if (axes != std::vector<int>{1, 2} || !attr(n, "keep_dims")["b"].toBool())
                graphFail("node '" + name + "' is a mean over other axes than height and width");
            p.set("pool", "ave");
            p.set("global_pooling", true);
            addLayer(p, "Pooling", name, {in.layer}, {1, 1, 1, in.shape[3]});
            return;
        }
        if (n.op == "ResizeBilinear") {
            const GraphTensor& in = input(n, 0, name);
            if (n.inputs.size() != 2 || in.shape.size() != 4) graphFail("node '" + name + "' needs its size");
            const auto size = wholeNumbers(requireConstant(n.inputs[1], "resize size"), "resize size");
            if (size.size() != 2 || size[0] < 1 || size[1] < 1 || size[0] > 16384 || size[1] > 16384)
                graphFail("node '" + name + "' has a bad size");
            p.set("interpolation", "bilinear");
            // A whole-number enlargement is kept as one, so that the network runs at other input
            // sizes than the graph's.
            if (size[0] % in.shape[1] == 0 && size[1] % in.shape[2] == 0) {
                // From 20 x 20 to 40 x 40 the factor is 2 on both axes, so a larger input still
                // gets twice its own size. From 20 to 30 there is no whole factor, and the size
                // stays fixed at 30.
                p.set("zoom_factor_y", size[0] / in.shape[1]);
                p.set("zoom_factor_x", size[1] / in.shape[2]);
            } else {
                p.set("height", size[0]);
                p.set("width", size[1]);
            }
            // These two flags decide where between the input pixels each output is sampled, so
            // they must be passed on from the graph or the maps would shift slightly.
            p.set("align_corners", attr(n, "align_corners")["b"].toBool());
            p.set("half_pixel_centers", attr(n, "half_pixel_centers")["b"].toBool());
            addLayer(p, "Resize", name, {in.layer}, {1, size[0], size[1], in.shape[3]});
            return;
        }
        // The last input is the axis and the others are the tensors to join, hence at least three
        // inputs and a loop that stops one short.
        if (n.op == "ConcatV2") {
            if (n.inputs.size() < 3) graphFail("node '" + name + "' joins fewer than two tensors");
            const auto axisValues =
                wholeNumbers(requireConstant(n.inputs.back(), "concat axis"), "concat axis");
            if (axisValues.size() != 1) graphFail("node '" + name + "' has a bad axis");
            // A negative axis counts from the end: -1 becomes 3, the channels. Axis 0, the batch,
            // is refused.
            int axis = axisValues[0] < 0 ? axisValues[0] + 4 : axisValues[0];
            if (axis < 1 || axis > 3) graphFail("node '" + name + "' has a bad axis");
            std::vector<int> layers, shape;
            for (std::size_t i = 0; i + 1 < n.inputs.size(); ++i) {
                const GraphTensor& in = input(n, i, name);
                if (in.shape.size() != 4) graphFail("node '" + name + "' joins tensors that are not images");
                if (shape.empty()) {
                    shape = in.shape;
                } else {
                    // All sides but the joined one must agree; the joined side grows by each
                    // tensor in turn.
                    for (int d = 0; d < 4; ++d)
                        if (d != axis && in.shape[d] != shape[d])
                            graphFail("node '" + name + "' joins unequal tensors");
                    shape[axis] += in.shape[axis];
                }
                layers.push_back(in.layer);
            }
            // From NHWC to NCHW: height 1 becomes 2, width 2 becomes 3 and channels 3 become 1.
            static const int toNchw[4] = {0, 2, 3, 1};
            p.set("axis", toNchw[axis]);
            addLayer(p, "Concat", name, layers, shape);
            return;
        }
        // Only nodes that the outputs need come this far, so an unsupported operation elsewhere in
        // the graph does not stop the load.
        graphFail("unsupported operation " + n.op + " ('" + name + "')");
    }

    // Every weight by name, complete once the constructor ends. A Const node finds its values
    // here, and the pointers that constant() returns lead into this map.
    std::map<std::string, GraphConst> m_consts;
    std::map<std::string, GraphNode> m_nodes;
    // Which layer holds each named tensor; having an entry is also what marks a node as built for
    // visit().
    std::map<std::string, GraphTensor> m_tensors;
    // From OpenCV's layer id to the name it was added under, with 0 for the input.
    std::map<int, std::string> m_layerNames;
    std::vector<int> m_inputShape;
    std::int64_t m_flops = 0;
    cv::dnn::Net m_net;
};

} // namespace

// A loaded network and what its runs share. `side` and `outputNames` are set during loading and
// not changed afterwards, so they can be read without the lock; `net` and `lastInput` change with
// each run.
struct ObjectDetectionNetwork::Impl {
    cv::dnn::Net net;
    int side = 0;
    std::vector<std::string> outputNames; // heat maps, then boxes
    // Held from setting the input until the outputs have been read, because a run changes the
    // network itself.
    mutable std::mutex mutex;
    // The blob of the latest run, empty until the first one; forwardObjectsAgain runs it again.
    cv::Mat lastInput;
};

namespace {

// The heat maps' peaks (NCHW [1, classes, h, w]) scoring at least `minScore`, with the boxes around
// them ([1, 4, h, w]: distances to the left, top, right and bottom sides in input pixels).
std::vector<ObjectDetection> decodeDetections(const cv::Mat& heat, const cv::Mat& boxes, int side,
                                              double minScore, int maxResults) {
    std::vector<ObjectDetection> found;
    // Outputs that do not share one grid, or lack four box planes, give no detections instead of
    // reads outside the matrices.
    if (heat.dims != 4 || boxes.dims != 4 || boxes.size[1] != 4 || heat.size[2] != boxes.size[2] ||
        heat.size[3] != boxes.size[3])
        return found;
    const int classes = heat.size[1], h = heat.size[2], w = heat.size[3];
    // Input pixels per cell: a side of 320 on a 40-cell grid gives 8. One value serves both axes
    // because the input is square.
    const double stride = static_cast<double>(side) / w;
    const std::size_t plane = static_cast<std::size_t>(h) * w;
    const float* box = boxes.ptr<float>();
    for (int c = 0; c < classes; ++c) {
        // Classes lie one after another as whole planes of h * w floats; the four box distances
        // are laid out the same way.
        const float* map = heat.ptr<float>() + c * plane;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float v = map[y * w + x];
                if (v < minScore) continue;
                bool peak = true;
                // A cell is kept only if none of its eight neighbours in the same class scores
                // higher, which leaves one box per bump of the map. Neighbours with an equal score
                // do not rule each other out, so a flat top yields several boxes.
                for (int dy = -1; dy <= 1 && peak; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int yy = y + dy, xx = x + dx;
                        // Cells beyond the edge are skipped, so a cell on the border can be a peak
                        // too.
                        if (yy < 0 || xx < 0 || yy >= h || xx >= w) continue;
                        if (map[yy * w + xx] > v) {
                            peak = false;
                            break;
                        }
                    }
                if (!peak) continue;
                const std::size_t at = static_cast<std::size_t>(y) * w + x;
                ObjectDetection d;
                // Distances are in input pixels and results are fractions of the photo. With side
                // 320, stride 8, x 10 and a left distance of 24 this gives (80 - 24) / 320 =
                // 0.175. Fractions of the stretched square are also fractions of the photo, as
                // each axis was scaled on its own.
                d.left = std::clamp((x * stride - box[at]) / side, 0.0, 1.0);
                d.top = std::clamp((y * stride - box[plane + at]) / side, 0.0, 1.0);
                d.right = std::clamp((x * stride + box[2 * plane + at]) / side, 0.0, 1.0);
                d.bottom = std::clamp((y * stride + box[3 * plane + at]) / side, 0.0, 1.0);
                d.score = v;
                d.classId = c;
                // A box that has no width or height left after clamping is dropped.
                if (d.right > d.left && d.bottom > d.top) found.push_back(d);
            }
    }
    // Best first, so that the cut below removes the lowest scores. The order among equal scores is
    // not fixed.
    std::sort(found.begin(), found.end(),
              [](const ObjectDetection& a, const ObjectDetection& b) { return a.score > b.score; });
    // A negative limit counts as 0 and gives an empty result.
    if (found.size() > static_cast<std::size_t>(std::max(0, maxResults)))
        found.resize(std::max(0, maxResults));
    return found;
}

// The lock lasts through decoding, not just the forward pass, because the output matrices can
// share memory that the next run writes to.
std::vector<ObjectDetection> runDetector(ObjectDetectionNetwork::Impl& network, const cv::Mat& blob,
                                         double minScore, int maxResults) {
    std::lock_guard<std::mutex> lock(network.mutex);
    network.lastInput = blob;
    network.net.setInput(blob);
    std::vector<cv::Mat> outs;
    // Outputs come back in the order of the names, which loading set to heat maps first and boxes
    // second.
    network.net.forward(outs, network.outputNames);
    if (outs.size() != 2) return {};
    return decodeDetections(outs[0], outs[1], network.side, minScore, maxResults);
}

// The photo stretched to the input's square, RGB in 0..255, NCHW.
cv::Mat detectorInput(const cv::Mat& bgr, int side) {
    // No scaling and no mean subtraction; red and blue are swapped. Cropping is off, so both axes
    // are stretched to fill the square, which decodeDetections relies on for its fractions.
    return cv::dnn::blobFromImage(bgr, 1.0, cv::Size(side, side), cv::Scalar(), true, false, CV_32F);
}

} // namespace

// Parses, builds and checks a network without running it. `inputSide` carries the wanted side in
// (0 or less for the graph's own) and the side chosen out, and is written only on success. A
// refused graph or an OpenCV exception returns null, with the reason in `error` if the caller gave
// one.
std::shared_ptr<ObjectDetectionNetwork::Impl>
opencv::loadObjectNetwork(const std::vector<std::uint8_t>& graph, const std::vector<std::uint8_t>& weights,
                          const std::string& weightsName, int* inputSide, std::string* error) {
    try {
        std::string why;
        const auto model = foundation::Json::parse(
            std::string_view(reinterpret_cast<const char*>(graph.data()), graph.size()), &why);
        if (!model) throw GraphLoadError("not JSON (" + why + ")");
        // The builder keeps pointers into `model`, which is declared before it and so outlives it.
        GraphNetBuilder builder(*model, weights, weightsName);
        auto impl = std::make_shared<ObjectDetectionNetwork::Impl>();
        impl->net = builder.build({kHeatMapOutput, kBoxOutput});
        impl->net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
        impl->net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
        const auto& heat = builder.tensor(kHeatMapOutput);
        const auto& boxes = builder.tensor(kBoxOutput);
        // Compares in NHWC: equal height and width, and four channels of distances. A layer id of
        // 0 would mean that an output is just the input passed through.
        if (heat.shape.size() != 4 || boxes.shape.size() != 4 || boxes.shape[3] != 4 ||
            heat.shape[1] != boxes.shape[1] || heat.shape[2] != boxes.shape[2] || heat.layer <= 0 ||
            boxes.layer <= 0)
            throw GraphLoadError("the outputs are not heat maps and boxes of one grid");
        // Layer names, not the graph's output names, since Identity nodes and fused activations
        // leave an output in a layer called something else.
        impl->outputNames = {builder.layerName(heat.layer), builder.layerName(boxes.layer)};
        // Run at the side asked for, the graph's own when none is: every stage halves the image five
        // times, so the side must be a multiple of 32.
        impl->side = *inputSide > 0 ? *inputSide : builder.inputShape()[1];
        // A graph made for 320 pixels can run at multiples of 32 from 64 to 640.
        if (impl->side % 32 != 0 || impl->side < 64 || impl->side > 2 * builder.inputShape()[1])
            throw GraphLoadError("the network cannot run at " + std::to_string(impl->side) + " pixels");
        // What one run costs follows from the shapes; a small file can ask for gigabytes or hours.
        const cv::dnn::MatShape nchw{1, 3, impl->side, impl->side};
        // Must come before any forward pass, which is where the tensors would be allocated. The
        // shapes are worked out for the side chosen above, not the graph's own. The count stops at
        // the cap plus one, so exceeding the cap still shows in the comparison below.
        const auto runFloats = networkRunFloats(impl->net, nchw, kGraphMaxRunFloats);
        if (!runFloats) throw GraphLoadError("the network makes a tensor of a bad size");
        if (*runFloats > kGraphMaxRunFloats) throw GraphLoadError("the network needs too much memory to run");
        // (OpenCV's own count takes a depthwise convolution for a full one: ours counts the work.)
        if (builder.convolutionFlops() > kGraphMaxRunFlops)
            throw GraphLoadError("the network needs too much work to run");
        // No run ahead: the detector answers only photos the salient-object network is unsure of,
        // and a run on a blank input at load would cost every launch 0.2 s of CPU and 30 MB to make
        // a first detection 20 ms quicker. A graph that passes the checks above and still fails to
        // run fails on its first photo: logged, and the rules answer without it.
        *inputSide = impl->side;
        return impl;
    } catch (const GraphLoadError& e) {
        if (error) *error = e.what();
    } catch (const cv::Exception& e) {
        if (error) *error = std::string("the network cannot be built: ") + e.err;
    }
    return nullptr;
}

// An empty result can mean that nothing scored high enough or that the run failed; only the log
// tells them apart, as an OpenCV exception ends here.
std::vector<ObjectDetection> opencv::detectObjects(ObjectDetectionNetwork::Impl& network,
                                                   const graphics::Image& image, double minScore,
                                                   int maxResults) {
    try {
        // Shrinks by area averaging first, keeping the aspect, and leaves the stretch to
        // detectorInput: at side 320 a 4000 x 3000 photo becomes 320 x 240, then 320 x 320. A
        // smaller photo keeps its size until the stretch.
        const cv::Mat bgr = ImageBridge::uprightBgr(image, network.side);
        if (bgr.empty()) return {};
        return runDetector(network, detectorInput(bgr, network.side), minScore, maxResults);
    } catch (const cv::Exception& e) {
        log::warning(std::string("ObjectDetectionNetwork: the run failed: ") + e.err);
        return {};
    }
}

// Repeats the latest detection's forward pass on the stored blob and drops the outputs; it does
// nothing before the first detection. It takes the same lock as a detection, so the two wait for
// each other.
void opencv::forwardObjectsAgain(ObjectDetectionNetwork::Impl& network) {
    std::lock_guard<std::mutex> lock(network.mutex);
    if (network.lastInput.empty()) return;
    network.net.setInput(network.lastInput);
    std::vector<cv::Mat> outs;
    network.net.forward(outs, network.outputNames);
}

} // namespace platform::ml
