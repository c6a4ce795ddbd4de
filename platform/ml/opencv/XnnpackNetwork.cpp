/*
 * Runs an ONNX image network on the CPU for one input size fixed at load. XnnpackNetwork::build()
 * has Builder work out the shape arithmetic, turn the remaining nodes into a list of ops, compare
 * several memory layouts and create the layers with their final addresses. Builder fills Impl in
 * place, which then owns the thread pool, the ops and the one arena that tensors share. A caller
 * fills input(), then calls run(), which steps through the ops in order and writes the output's
 * first channel to `map`. The input must be filled again before each run, because later tensors
 * may take over its bytes.
 */
#include "platform/ml/opencv/XnnpackNetwork.h"
#include "platform/ml/opencv/WinogradConvolution.h"

#include <xnnpack.h>

#include <pthreadpool.h>
#include <sched.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace platform::ml::opencv {

namespace {

// Thrown through buildFail() and caught in XnnpackNetwork::build(), which hands its text to the
// caller's `error`, so a graph that cannot be built ends in a null network and not in an
// exception.
struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// It never returns, so a check that calls it is a guard: after `if (it == end) buildFail(...)` the
// code may use `it` at once.
[[noreturn]] void buildFail(const std::string& why) {
    throw BuildError(why);
}

// Largest side and channel count a tensor may have: far beyond any segmentation network's, small
// enough that no size computed from them overflows.
constexpr std::int64_t kMaxSide = 1 << 14;
constexpr std::int64_t kMaxChannels = 1 << 14;
// 2^28 floats are 1 GiB, as much as kMaxArenaBytes grants all tensors together. Three sides at
// their own limits multiply to 2^42, which the 64-bit product in addTensor() still holds.
constexpr std::size_t kMaxTensorFloats = std::size_t{1} << 28;
// What one run's tensors may hold at once: the salient-object network needs under 100 MB; a file
// whose shapes ask for more than this is refused rather than allowed to exhaust the machine.
constexpr std::size_t kMaxArenaBytes = std::size_t{1} << 30;
// Below this many output pixels a layer has too few 4×4 blocks to share between threads: XNNPACK's
// direct convolution runs it.
constexpr int kWinogradMinPixels = 16 * 16;

// A small integer or float tensor the graph computes from shapes and constants, worked out at load.
struct Folded {
    // Empty for a scalar, which still has one value. A tensor's shape is itself one-dimensional,
    // with the rank as its single entry.
    std::vector<std::int64_t> dims;
    // Integers and floats alike are kept as doubles. whole() refuses magnitudes from 1e15 up, well
    // below 2^53, so the integers it lets through are held exactly.
    std::vector<double> values;
};

// Copy has no ONNX counterpart: placeConcatenations() inserts it where a tensor cannot be written
// straight into a concatenation. Concat itself does no work at run time, since by then its parts
// lie in its block.
enum class OpKind { Conv, MaxPool, Resize, Concat, Add, Relu, Sigmoid, Copy };

// Where a resize's output pixel centres fall on its input (ONNX's coordinate transformations).
enum class ResizeCoordinates { HalfPixel, AlignCorners, Asymmetric };

// One axis of a bilinear resize: for each output row (or column), the input line before the point it
// reads, the line after it and the share of the second.
struct ResizeAxis {
    // The three vectors run in parallel, one entry per output line, with 0 <= before <= after <=
    // in - 1, so resizeRow() needs no bounds checks of its own.
    std::vector<int> before, after;
    std::vector<float> share;

    ResizeAxis(int in, int out, ResizeCoordinates coordinates) {
        const bool corners = coordinates == ResizeCoordinates::AlignCorners;
        const float scale = corners
                                ? (out > 1 ? static_cast<float>(in - 1) / static_cast<float>(out - 1) : 0.0f)
                                : static_cast<float>(in) / static_cast<float>(out);
        // Half-pixel maps centres, (i + 0.5) * scale - 0.5, multiplied out here. For 2 lines to 4
        // the scale is 0.5 and the offset -0.25, giving -0.25, 0.25, 0.75 and 1.25.
        const float offset = coordinates == ResizeCoordinates::HalfPixel ? 0.5f * scale - 0.5f : 0.0f;
        const int last = in - 1;
        for (int i = 0; i < out; ++i) {
            // Points outside the input are pulled to its edge line, which repeats that line: in
            // the example above -0.25 becomes 0 and 1.25 becomes 1.
            const float at =
                std::clamp(static_cast<float>(i) * scale + offset, 0.0f, static_cast<float>(last));
            // `at` is not negative, so the cast rounds down. On the last line `before` and `after`
            // are both `last` and the share is 0, so no line past the input is read.
            const int first = std::min(static_cast<int>(at), last);
            before.push_back(first);
            after.push_back(std::min(first + 1, last));
            share.push_back(at - static_cast<float>(first));
        }
    }
};

struct ResizePlan {
    ResizeAxis rows, columns;
};

// One step of the run. After createOperators() a Conv has either `winograd` or `xnn`, a Resize has
// `resize`, and Add, Copy and Concat have none of the three; run() chooses its path by these.
struct Op {
    OpKind kind = OpKind::Copy;
    // Names of keys in Impl::tensors. The order matters for Concat, whose parts are laid out in
    // it.
    std::vector<std::string> inputs; // float tensors
    std::string output;
    // Points into the caller's model and is null for a Copy. It is read for the last time in
    // createOperators(), so run() does not depend on the model.
    const OnnxNode* node = nullptr;
    // Set by fuseRelus(): the convolution then clamps its result at zero and writes the ReLU's
    // output tensor directly.
    bool reluFused = false;
    int padTop = 0, padLeft = 0, padBottom = 0, padRight = 0;
    int kernelH = 1, kernelW = 1, strideH = 1, strideW = 1, dilationH = 1, dilationW = 1;
    // Bilinear resizes run in our own loops: XNNPACK's keeps four input pointers per output pixel, tens
    // of megabytes for a network that resizes every side output to the size of its map.
    std::shared_ptr<const ResizePlan> resize;
    // A bare handle that ~Impl deletes. plan() copies whole lists of ops, so the handle must stay
    // null until the last plan is made; two copies holding it would delete it twice.
    xnn_operator_t xnn = nullptr;
    std::shared_ptr<WinogradConvolution> winograd; // in place of `xnn` for the 3×3 layers it suits
};

// One image, stored pixel by pixel with its channels next to each other. Several tensors may live
// in one block, either side by side as parts of a concatenation or one after another through
// addInPlace().
struct Tensor {
    int channels = 0, height = 0, width = 0;
    // An index into Impl::buffers, -1 until a place is chosen. placeConcatenations() and
    // addInPlace() use -1 to tell whether a tensor is still free to be placed.
    int buffer = -1; // the block of memory it lives in
    int offset = 0;  // its first channel within the block's pixels
    int producer = -1;
};

struct Buffer {
    std::size_t floats = 0;
    // Floats from one pixel to the next: the block's whole channel count, which is more than a
    // tensor's own when it is one part of a concatenation.
    int pixelStride = 0;
    // Starts as an empty span (last before first), so the first use sets both ends and a block
    // that is not used can be recognised.
    int first = INT_MAX, last = -1; // the ops that first write and last read it
    std::size_t offset = 0;         // bytes into the arena
    // The size rounded up to a multiple of 64: 100 bytes give 163 / 64 * 64 = 128. As all sizes
    // are such multiples, the offsets planMemory() adds up from them are too.
    std::size_t bytes() const {
        // XNNPACK's kernels may read a few bytes past a tensor; blocks stay cache-line aligned.
        return (floats * sizeof(float) + XNN_EXTRA_BYTES + 63) / 64 * 64;
    }
};

// Counts the processors this process may run on, which under an affinity mask can be fewer than
// the machine has. Falls back to one if the system does not answer.
int processorsAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    return 1;
}

bool isFloat(const OnnxTensor& t) {
    return t.dataType == OnnxTensor::Float || t.dataType == OnnxTensor::Double;
}

} // namespace

struct XnnpackNetwork::Impl {
    pthreadpool_t pool = nullptr;
    // In the order they run. Lifetimes in `buffers` are indices into this list, so adding,
    // removing or moving an op after planMemory() would make the shared memory plan wrong.
    std::vector<Op> ops;
    std::map<std::string, Tensor> tensors;
    std::vector<Buffer> buffers;
    float* arena = nullptr;
    std::size_t arenaBytes = 0;
    std::string inputName, outputName;

    // Any of the handles may still be null when a build stopped midway, hence the tests. Winograd
    // layers and resize plans go with their shared pointers.
    ~Impl() {
        for (Op& op : ops)
            if (op.xnn) xnn_delete_operator(op.xnn);
        if (pool) pthreadpool_destroy(pool);
        if (arena) munmap(arena, arenaBytes);
    }

    // The address of the tensor's first channel in its first pixel. The block's offset is in bytes
    // and a multiple of 64, so the division is exact; the tensor's own offset is in floats. Later
    // pixels are stride(t) floats apart, not t.channels.
    float* data(const Tensor& t) const {
        const Buffer& b = buffers[t.buffer];
        return arena + b.offset / sizeof(float) + t.offset;
    }
    int stride(const Tensor& t) const { return buffers[t.buffer].pixelStride; }
    const Tensor& tensor(const std::string& name) const { return tensors.at(name); }
};

namespace {

// Turns the ONNX graph into the runner's ops, tensors and memory plan.
class Builder {
public:
    Builder(const OnnxModel& model, XnnpackNetwork::Impl& impl, bool winograd)
        : m_model(model), m(impl), m_winograd(winograd) {}

    // The order of the steps matters: nodes are read first, dead ops are dropped before ReLUs are
    // fused, memory is planned on what is left, and the operators come last because they are given
    // final strides and addresses.
    void build(int inputHeight, int inputWidth) {
        readInput(inputHeight, inputWidth);
        for (const OnnxNode& node : m_model.nodes)
            addNode(node);
        m.outputName = m_model.outputs.front().name;
        if (!m.tensors.count(m.outputName)) buildFail("the first output is not an image tensor");
        // Comes before the fusion: a reader that the output does not need would otherwise still
        // count in consumers() and keep a ReLU from being fused.
        keepWhatTheOutputNeeds();
        fuseRelus();
        // A layer that writes into a concatenation far ahead keeps the whole concatenation alive from
        // then on (a U-shaped network's skip connections); a copy just before it may cost less memory.
        // Each rule is planned and the one that needs least is kept.
        const std::vector<Op> ops = m.ops;
        // Together with `ops` this is the state before any placement. Each plan starts again from
        // these copies, so one trial's blocks and Copy ops do not leak into the next.
        const std::map<std::string, Tensor> tensors = m.tensors;
        std::size_t least = SIZE_MAX;
        int chosen = INT_MAX;
        // INT_MAX lets every producer that qualifies write into its concatenation, however far
        // ahead. The comparison below is strict, so on a tie the larger distance stays.
        for (const int distance : {INT_MAX, 32, 8, 2}) {
            const std::size_t bytes = plan(ops, tensors, distance);
            if (bytes < least) {
                least = bytes;
                chosen = distance;
            }
        }
        // The trials leave Impl in the state of the last distance tried, so the chosen one has to
        // be planned again.
        m.arenaBytes = plan(ops, tensors, chosen);
        if (m.arenaBytes > kMaxArenaBytes) buildFail("the graph's tensors need too much memory");
        // mmap refuses a length of zero.
        m.arenaBytes = std::max<std::size_t>(m.arenaBytes, 64);
        // Zeroed pages of the system's own, made resident only as the first run writes them: a
        // network loaded ahead of its first use holds no memory for its tensors until then. Large
        // pages where the system has them: in 4 KB pages, making the tensors resident doubled the
        // first run's time (the user's first mask after launch), in large ones it adds a few per cent.
        // Only advice: a system without them runs as before.
        void* pages = mmap(nullptr, m.arenaBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // mmap reports failure with MAP_FAILED and not with null. `arena` is set only after this
        // test, so ~Impl does not unmap a bad address.
        if (pages == MAP_FAILED) buildFail("out of memory");
        m.arena = static_cast<float*>(pages);
        madvise(pages, m.arenaBytes, MADV_HUGEPAGE);
        createOperators();
    }

private:
    void readInput(int height, int width) {
        if (m_model.inputs.size() != 1) buildFail("the graph does not have exactly one input");
        const OnnxValueInfo& in = m_model.inputs.front();
        if (in.dims.size() != 4) buildFail("the input is not an image tensor");
        // An unset batch size, read as zero or less, passes and is taken as one image.
        if (in.dims[0] > 1) buildFail("the input holds more than one image");
        if (in.dims[1] <= 0 || in.dims[1] > 64) buildFail("the input's channels are not fixed");
        // A side of zero or less in the file is open and takes the caller's size; a fixed one must
        // equal it.
        if ((in.dims[2] > 0 && in.dims[2] != height) || (in.dims[3] > 0 && in.dims[3] != width))
            buildFail("the graph is fixed to another input size");
        if (height <= 0 || width <= 0 || height > kMaxSide || width > kMaxSide) buildFail("bad input size");
        m.inputName = in.name;
        m.tensors[in.name] = Tensor{static_cast<int>(in.dims[1]), height, width};
    }

    // --- Folded shape arithmetic -----------------------------------------------------------------

    const Folded& constant(const std::string& name) {
        if (auto it = m_folded.find(name); it != m_folded.end()) return it->second;
        auto init = m_model.initializers.find(name);
        if (init == m_model.initializers.end()) buildFail("'" + name + "' is not known at load");
        const OnnxTensor& t = init->second;
        // Keeps large tensors, such as weights, from being turned into doubles by a node that
        // names one where a shape is expected.
        if (t.elementCount() > 4096) buildFail("'" + name + "' is too large to work out at load");
        Folded f;
        f.dims = t.dims;
        for (float v : t.floats)
            f.values.push_back(v);
        for (std::int64_t v : t.ints)
            f.values.push_back(static_cast<double>(v));
        return m_folded[name] = std::move(f);
    }

    // ONNX leaves out an optional input either by ending the list early or by giving it an empty
    // name; both count as absent.
    bool hasInput(const OnnxNode& node, std::size_t i) const {
        return node.inputs.size() > i && !node.inputs[i].empty();
    }

    static std::int64_t whole(double v) {
        // Written as a negated comparison so that NaN is refused as well. The cast then drops any
        // fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
        if (!(std::abs(v) < 1e15)) buildFail("a shape value is out of range");
        return static_cast<std::int64_t>(v);
    }

    // Computes one node at load and stores its result under the output's name, where constant()
    // finds it for later nodes. This is possible because the input size is fixed, so shapes are
    // known numbers. An operation that no branch handles ends the build.
    void fold(const OnnxNode& node) {
        const std::string& op = node.opType;
        Folded out;
        if (op == "Constant") {
            const OnnxAttribute* value = node.attribute("value");
            if (!value || !value->t) buildFail("a constant has no tensor value");
            out.dims = value->t->dims;
            for (float v : value->t->floats)
                out.values.push_back(v);
            for (std::int64_t v : value->t->ints)
                out.values.push_back(static_cast<double>(v));
        } else if (op == "Shape") {
            // An image tensor has its shape at hand, with a batch of 1. Any other name must be a
            // constant, whose dimensions are the answer.
            if (auto it = m.tensors.find(node.inputs.at(0)); it != m.tensors.end()) {
                out.values = {1, double(it->second.channels), double(it->second.height),
                              double(it->second.width)};
            } else {
                for (std::int64_t d : constant(node.inputs.at(0)).dims)
                    out.values.push_back(static_cast<double>(d));
            }
            out.dims = {static_cast<std::int64_t>(out.values.size())};
        } else if (op == "Gather") {
            const Folded& data = constant(node.inputs.at(0));
            const Folded& indices = constant(node.inputs.at(1));
            if (node.intAttribute("axis", 0) != 0 || data.dims.size() != 1) buildFail("unsupported Gather");
            const auto n = static_cast<std::int64_t>(data.values.size());
            for (double v : indices.values) {
                std::int64_t i = whole(v);
                // Negative indices count from the end: -1 in a shape of 4 values becomes 3.
                if (i < 0) i += n;
                if (i < 0 || i >= n) buildFail("a Gather index is out of range");
                out.values.push_back(data.values[static_cast<std::size_t>(i)]);
            }
            // The result takes the shape of the indices, so one scalar index gives a scalar. It
            // needs an Unsqueeze before the Concat branch will accept it.
            out.dims = indices.dims;
        } else if (op == "Unsqueeze") {
            const Folded& x = constant(node.inputs.at(0));
            std::vector<std::int64_t> axes = node.intsAttribute("axes");
            if (hasInput(node, 1))
                for (double v : constant(node.inputs[1]).values)
                    axes.push_back(whole(v));
            out = x;
            // Axes refer to the result's dimensions, so negative ones are counted from the
            // enlarged rank: for a tensor of shape {3} and axis -1 the rank is 2, the axis becomes
            // 1 and the shape {3, 1}.
            const auto rank = static_cast<std::int64_t>(x.dims.size() + axes.size());
            for (std::int64_t& a : axes)
                if (a < 0) a += rank;
            // In ascending order each insertion lands at its final position, since later ones do
            // not shift it. The values keep their order; only `dims` changes.
            std::sort(axes.begin(), axes.end());
            for (std::int64_t a : axes) {
                if (a < 0 || a > static_cast<std::int64_t>(out.dims.size())) buildFail("bad Unsqueeze axis");
                out.dims.insert(out.dims.begin() + a, 1);
            }
        } else if (op == "Cast") {
            out = constant(node.inputs.at(0));
            const std::int64_t to = node.intAttribute("to", OnnxTensor::Float);
            // Values are doubles whatever their type, so a cast to a floating type changes nothing
            // here, while a cast to another type drops the fraction.
            if (to != OnnxTensor::Float && to != OnnxTensor::Double)
                for (double& v : out.values)
                    v = std::trunc(v);
        } else if (op == "Slice") {
            const Folded& data = constant(node.inputs.at(0));
            if (data.dims.size() != 1) buildFail("unsupported Slice");
            std::vector<std::int64_t> starts, ends, axes, steps;
            auto ints = [&](std::size_t i, std::vector<std::int64_t>& to) {
                if (hasInput(node, i))
                    for (double v : constant(node.inputs[i]).values)
                        to.push_back(whole(v));
            };
            // Newer graphs pass the bounds as inputs, older ones as attributes. The attribute form
            // has no steps, so its step stays 1.
            if (node.inputs.size() > 1) {
                ints(1, starts);
                ints(2, ends);
                ints(3, axes);
                ints(4, steps);
            } else {
                starts = node.intsAttribute("starts");
                ends = node.intsAttribute("ends");
                axes = node.intsAttribute("axes");
            }
            if (starts.size() != 1 || ends.size() != 1) buildFail("unsupported Slice");
            // The data has one dimension, so the only axis that fits is 0, also written -1.
            if (!axes.empty() && axes != std::vector<std::int64_t>{0} &&
                axes != std::vector<std::int64_t>{-1})
                buildFail("unsupported Slice");
            const std::int64_t step = steps.empty() ? 1 : steps.front();
            const auto n = static_cast<std::int64_t>(data.values.size());
            std::int64_t start = starts.front(), end = ends.front();
            if (start < 0) start += n;
            if (end < 0) end += n;
            if (step > 0) {
                // Bounds past the end are cut to it: on 4 values, start 2 and end 1000 become 2
                // and 4, which takes the last two, the height and width of an image's shape.
                start = std::clamp<std::int64_t>(start, 0, n);
                end = std::clamp<std::int64_t>(end, 0, n);
                for (std::int64_t i = start; i < end; i += step)
                    out.values.push_back(data.values[static_cast<std::size_t>(i)]);
            } else if (step < 0) {
                start = std::clamp<std::int64_t>(start, 0, n - 1);
                // The end is exclusive and may be -1 here, or a backward slice could not reach
                // element 0: on 4 values, start 3, end -5 and step -1 become 3 and -1 and give
                // elements 3, 2, 1, 0.
                end = std::clamp<std::int64_t>(end, -1, n - 1);
                for (std::int64_t i = start; i > end; i += step)
                    out.values.push_back(data.values[static_cast<std::size_t>(i)]);
            } else {
                buildFail("a Slice has a zero step");
            }
            out.dims = {static_cast<std::int64_t>(out.values.size())};
        } else if (op == "Concat") {
            for (const std::string& in : node.inputs) {
                const Folded& part = constant(in);
                if (part.dims.size() != 1) buildFail("unsupported Concat of shapes");
                out.values.insert(out.values.end(), part.values.begin(), part.values.end());
            }
            out.dims = {static_cast<std::int64_t>(out.values.size())};
        } else {
            buildFail("operation " + op + " is not built by this runner");
        }
        if (node.outputs.size() != 1) buildFail(op + " has more than one output");
        m_folded[node.outputs.front()] = std::move(out);
    }

    // --- Image tensors ---------------------------------------------------------------------------

    const Tensor& input(const OnnxNode& node, std::size_t i) const {
        if (!hasInput(node, i)) buildFail(node.opType + " lacks an input");
        auto it = m.tensors.find(node.inputs[i]);
        if (it == m.tensors.end()) buildFail(node.opType + "'s input is not an image tensor");
        return it->second;
    }

    void addTensor(const std::string& name, std::int64_t channels, std::int64_t height, std::int64_t width) {
        // The sides are compared with their limits before they are multiplied, so the product
        // cannot overflow.
        if (channels <= 0 || height <= 0 || width <= 0 || channels > kMaxChannels || height > kMaxSide ||
            width > kMaxSide || static_cast<std::size_t>(channels * height * width) > kMaxTensorFloats)
            buildFail("a tensor has a bad or too large shape");
        m.tensors[name] =
            Tensor{static_cast<int>(channels), static_cast<int>(height), static_cast<int>(width)};
    }

    // Pads as [top, left, bottom, right]; ONNX gives begins then ends.
    static std::array<std::int64_t, 4> pads(const OnnxNode& node) {
        if (node.stringAttribute("auto_pad", "NOTSET") != "NOTSET")
            buildFail(node.opType + " uses automatic padding");
        std::vector<std::int64_t> p = node.intsAttribute("pads");
        if (p.empty()) p = {0, 0, 0, 0};
        if (p.size() != 4) buildFail(node.opType + " is not two-dimensional");
        for (std::int64_t v : p)
            if (v < 0 || v > 1024) buildFail(node.opType + " has bad padding");
        return {p[0], p[1], p[2], p[3]};
    }

    // Reads a height and width attribute such as strides. Given values lie between 1 and 1024, so
    // a fallback of 0, as addMaxPool() uses for the kernel, can only mean that the attribute is
    // missing.
    static std::pair<std::int64_t, std::int64_t> pair(const OnnxNode& node, const std::string& name,
                                                      std::int64_t fallback) {
        std::vector<std::int64_t> v = node.intsAttribute(name);
        if (v.empty()) return {fallback, fallback};
        if (v.size() != 2 || v[0] < 1 || v[1] < 1 || v[0] > 1024 || v[1] > 1024)
            buildFail(node.opType + " has a bad " + name);
        return {v[0], v[1]};
    }

    void addConv(const OnnxNode& node) {
        // Checks the layer and records its geometry; the weights stay in the model until
        // createOperators(), because the strides of its tensors are not known before the memory
        // plan.
        const Tensor in = input(node, 0);
        auto weights = m_model.initializers.find(node.inputs.at(1));
        if (weights == m_model.initializers.end() || !isFloat(weights->second))
            buildFail("a convolution's weights are not in the file");
        const OnnxTensor& w = weights->second;
        if (w.dims.size() != 4) buildFail("a convolution is not two-dimensional");
        if (node.intAttribute("group", 1) != 1) buildFail("grouped convolutions are not built");
        if (w.dims[1] != in.channels) buildFail("a convolution's weights do not fit its input");
        if (hasInput(node, 2)) {
            auto bias = m_model.initializers.find(node.inputs[2]);
            if (bias == m_model.initializers.end() || !isFloat(bias->second) ||
                bias->second.elementCount() != static_cast<std::size_t>(w.dims[0]))
                buildFail("a convolution's bias does not fit it");
        }
        Op op;
        op.kind = OpKind::Conv;
        op.node = &node;
        const auto p = pads(node);
        std::tie(op.strideH, op.strideW) = pair(node, "strides", 1);
        std::tie(op.dilationH, op.dilationW) = pair(node, "dilations", 1);
        op.kernelH = static_cast<int>(w.dims[2]);
        op.kernelW = static_cast<int>(w.dims[3]);
        if (auto k = node.intsAttribute("kernel_shape");
            !k.empty() && (k.size() != 2 || k[0] != w.dims[2] || k[1] != w.dims[3]))
            buildFail("a convolution's kernel does not fit its weights");
        op.padTop = static_cast<int>(p[0]);
        op.padLeft = static_cast<int>(p[1]);
        op.padBottom = static_cast<int>(p[2]);
        op.padRight = static_cast<int>(p[3]);
        // The input lines one window spans, gaps included: a kernel of 3 with dilation 2 covers 2
        // * 2 + 1 = 5.
        const std::int64_t extentH = std::int64_t{op.dilationH} * (op.kernelH - 1) + 1;
        const std::int64_t extentW = std::int64_t{op.dilationW} * (op.kernelW - 1) + 1;
        // How far the window can slide, not yet the output's height. With 160 lines, padding 1 on
        // both sides and a kernel of 3 it is 159; at stride 2 the output has 159 / 2 + 1 = 80
        // lines.
        const std::int64_t h = (in.height + p[0] + p[2] - extentH);
        const std::int64_t wd = (in.width + p[1] + p[3] - extentW);
        if (h < 0 || wd < 0) buildFail("a convolution's kernel is larger than its input");
        op.inputs = {node.inputs[0]};
        op.output = node.outputs.at(0);
        addTensor(op.output, w.dims[0], h / op.strideH + 1, wd / op.strideW + 1);
        m.ops.push_back(std::move(op));
    }

    void addMaxPool(const OnnxNode& node) {
        const Tensor in = input(node, 0);
        if (node.outputs.size() > 1 && !node.outputs[1].empty())
            buildFail("max pooling's indices are not built");
        if (node.intAttribute("storage_order", 0) != 0) buildFail("unsupported max pooling");
        Op op;
        op.kind = OpKind::MaxPool;
        op.node = &node;
        const auto p = pads(node);
        std::tie(op.kernelH, op.kernelW) = pair(node, "kernel_shape", 0);
        // The fallback of 0 given above marks a kernel_shape that is not in the file.
        if (op.kernelH == 0) buildFail("max pooling has no kernel");
        if (op.kernelH * op.kernelW < 2) buildFail("a 1×1 max pooling is not built");
        std::tie(op.strideH, op.strideW) = pair(node, "strides", 1);
        std::tie(op.dilationH, op.dilationW) = pair(node, "dilations", 1);
        const bool ceil = node.intAttribute("ceil_mode", 0) != 0;
        // The output's size as ONNX gives it; in ceil mode the last window must start inside the
        // input or its leading padding.
        auto side = [&](std::int64_t size, std::int64_t padBegin, std::int64_t padEnd, int k, int s, int d) {
            const std::int64_t extent = std::int64_t{d} * (k - 1) + 1;
            const std::int64_t span = size + padBegin + padEnd - extent;
            if (span < 0) buildFail("a max pooling's window is larger than its input");
            std::int64_t out = (ceil ? (span + s - 1) / s : span / s) + 1;
            // With 3 lines, a kernel of 2 and stride 3, rounding up gives 2 windows, but the
            // second would start at 3, past the last line, so one is left.
            if (ceil && (out - 1) * s >= size + padBegin) --out;
            return out;
        };
        const std::int64_t h = side(in.height, p[0], p[2], op.kernelH, op.strideH, op.dilationH);
        const std::int64_t w = side(in.width, p[1], p[3], op.kernelW, op.strideW, op.dilationW);
        // XNNPACK sizes its output by whole windows: a ceil-mode window that runs past the input
        // gets extra padding at the end, which its windows never pick (they clamp to the input).
        auto extra = [](std::int64_t out, std::int64_t size, std::int64_t padBegin, std::int64_t padEnd,
                        int k, int s, int d) {
            // What the last window lacks. In the example of 5 lines and 3 windows it needs 2 * 2 +
            // 2 = 6 lines, so one line of padding is added. Without it XNNPACK would produce fewer
            // lines than the tensor planned for here.
            const std::int64_t need =
                (out - 1) * s + std::int64_t{d} * (k - 1) + 1 - (size + padBegin + padEnd);
            return std::max<std::int64_t>(0, need);
        };
        op.padTop = static_cast<int>(p[0]);
        op.padLeft = static_cast<int>(p[1]);
        op.padBottom =
            static_cast<int>(p[2] + extra(h, in.height, p[0], p[2], op.kernelH, op.strideH, op.dilationH));
        op.padRight =
            static_cast<int>(p[3] + extra(w, in.width, p[1], p[3], op.kernelW, op.strideW, op.dilationW));
        op.inputs = {node.inputs[0]};
        op.output = node.outputs.at(0);
        addTensor(op.output, in.channels, h, w);
        m.ops.push_back(std::move(op));
    }

    void addResize(const OnnxNode& node) {
        const Tensor in = input(node, 0);
        const std::string mode = node.stringAttribute("mode", "nearest");
        if (mode != "linear" && mode != "bilinear") buildFail("only bilinear resizing is built");
        const std::string transform = node.stringAttribute(
            "coordinate_transformation_mode", node.opType == "Upsample" ? "asymmetric" : "half_pixel");
        Op op;
        op.kind = OpKind::Resize;
        op.node = &node;
        std::int64_t h = 0, w = 0;
        // Resize (opset 11+): X, roi, scales, sizes; Upsample and Resize 10: X, scales.
        const std::size_t scalesAt = node.opType == "Upsample" || m_model.opsetVersion < 11 ? 1 : 2;
        // Sizes win over scales. A sizes input that is present but empty counts as absent.
        if (hasInput(node, 3) && !constant(node.inputs[3]).values.empty()) {
            const Folded& sizes = constant(node.inputs[3]);
            if (sizes.values.size() != 4 || sizes.values[0] != 1 || sizes.values[1] != in.channels)
                buildFail("a resize changes more than the image's size");
            h = whole(sizes.values[2]);
            w = whole(sizes.values[3]);
        } else if (hasInput(node, scalesAt)) {
            const Folded& scales = constant(node.inputs[scalesAt]);
            if (scales.values.size() != 4 || scales.values[0] != 1 || scales.values[1] != 1)
                buildFail("a resize changes more than the image's size");
            // Rounded down: 5 lines scaled by 1.5 give 7. ResizeAxis then works from the two whole
            // sizes, here 5 / 7, and not from the scale in the file.
            h = static_cast<std::int64_t>(std::floor(in.height * scales.values[2]));
            w = static_cast<std::int64_t>(std::floor(in.width * scales.values[3]));
        } else {
            buildFail("a resize has neither sizes nor scales");
        }
        ResizeCoordinates coordinates = ResizeCoordinates::HalfPixel;
        if (transform == "half_pixel") {
            coordinates = ResizeCoordinates::HalfPixel;
        } else if (transform == "pytorch_half_pixel") {
            // Differs from half-pixel only for an output one pixel long.
            if ((h == 1 && in.height != 1) || (w == 1 && in.width != 1))
                buildFail("unsupported resize to one pixel");
            coordinates = ResizeCoordinates::HalfPixel;
        } else if (transform == "align_corners") {
            coordinates = ResizeCoordinates::AlignCorners;
        } else if (transform == "asymmetric") {
            coordinates = ResizeCoordinates::Asymmetric;
        } else {
            buildFail("unsupported resize coordinates: " + transform);
        }
        op.inputs = {node.inputs[0]};
        op.output = node.outputs.at(0);
        addTensor(op.output, in.channels, h, w);
        const Tensor& out = m.tensors.at(op.output);
        // Built after addTensor() has accepted the size, so the vectors of both axes have between
        // 1 and kMaxSide entries.
        op.resize = std::make_shared<const ResizePlan>(ResizePlan{
            ResizeAxis(in.height, out.height, coordinates), ResizeAxis(in.width, out.width, coordinates)});
        m.ops.push_back(std::move(op));
    }

    void addConcat(const OnnxNode& node) {
        // Only channels lie next to each other within a pixel, so only axis 1, or -3 counted from
        // the end, can be joined by giving each part its own offset.
        std::int64_t axis = node.intAttribute("axis", 1);
        if (axis < 0) axis += 4;
        if (axis != 1) buildFail("only concatenation of channels is built");
        std::int64_t channels = 0;
        const Tensor first = input(node, 0);
        for (std::size_t i = 0; i < node.inputs.size(); ++i) {
            const Tensor& t = input(node, i);
            if (t.height != first.height || t.width != first.width)
                buildFail("a concatenation's sizes differ");
            channels += t.channels;
        }
        Op op;
        op.kind = OpKind::Concat;
        op.node = &node;
        op.inputs = node.inputs;
        op.output = node.outputs.at(0);
        addTensor(op.output, channels, first.height, first.width);
        m.ops.push_back(std::move(op));
    }

    // Takes one input for Relu and Sigmoid, two for Add. An addition needs equal shapes, as
    // runRow() does no broadcasting, and both inputs must be image tensors; a constant is refused
    // by input().
    void addElementwise(const OnnxNode& node, OpKind kind) {
        const Tensor in = input(node, 0);
        Op op;
        op.kind = kind;
        op.node = &node;
        op.inputs = {node.inputs[0]};
        if (kind == OpKind::Add) {
            const Tensor& other = input(node, 1);
            if (other.channels != in.channels || other.height != in.height || other.width != in.width)
                buildFail("an addition's shapes differ");
            op.inputs.push_back(node.inputs[1]);
        }
        op.output = node.outputs.at(0);
        addTensor(op.output, in.channels, in.height, in.width);
        m.ops.push_back(std::move(op));
    }

    // Sends each node to the op list or to fold(). Concat may go either way, since ONNX uses it
    // for images and for shapes alike; its first input decides.
    void addNode(const OnnxNode& node) {
        if (!node.domain.empty() && node.domain != "ai.onnx")
            buildFail("operation " + node.domain + "." + node.opType + " is not built by this runner");
        if (node.outputs.empty()) buildFail(node.opType + " has no output");
        const std::string& op = node.opType;
        const bool onImages = !node.inputs.empty() && m.tensors.count(node.inputs[0]);
        if (op == "Conv") {
            addConv(node);
        } else if (op == "MaxPool") {
            addMaxPool(node);
        } else if (op == "Resize" || op == "Upsample") {
            addResize(node);
        } else if (op == "Concat" && onImages) {
            addConcat(node);
        } else if (op == "Add") {
            addElementwise(node, OpKind::Add);
        } else if (op == "Relu") {
            addElementwise(node, OpKind::Relu);
        } else if (op == "Sigmoid") {
            addElementwise(node, OpKind::Sigmoid);
        } else {
            fold(node);
        }
        // The caller's pixels live under this name, with a lifetime that starts before the first
        // op; a node writing to it would replace its tensor entry.
        for (const std::string& out : node.outputs)
            if (out == m.inputName) buildFail("a node overwrites the input");
    }

    // --- The plan ---------------------------------------------------------------------------------

    void keepWhatTheOutputNeeds() {
        std::set<std::string> needed{m.outputName};
        std::vector<Op> kept;
        for (auto it = m.ops.rbegin(); it != m.ops.rend(); ++it) {
            if (!needed.count(it->output)) continue;
            needed.insert(it->inputs.begin(), it->inputs.end());
            kept.push_back(std::move(*it));
        }
        std::reverse(kept.begin(), kept.end());
        m.ops = std::move(kept);
    }

    // Counts mentions, not ops: an addition of a tensor to itself counts it twice.
    std::map<std::string, int> consumers() const {
        std::map<std::string, int> count;
        for (const Op& op : m.ops)
            for (const std::string& in : op.inputs)
                ++count[in];
        return count;
    }

    // A ReLU whose input only it reads becomes its convolution's clamp.
    void fuseRelus() {
        const auto count = consumers();
        std::map<std::string, std::size_t> producer;
        for (std::size_t i = 0; i < m.ops.size(); ++i)
            producer[m.ops[i].output] = i;
        std::vector<bool> drop(m.ops.size(), false);
        for (std::size_t i = 0; i < m.ops.size(); ++i) {
            Op& relu = m.ops[i];
            if (relu.kind != OpKind::Relu) continue;
            const std::string& x = relu.inputs[0];
            auto p = producer.find(x);
            // The values before the clamp must not be needed elsewhere: not by a second reader and
            // not as the network's result. The graph's input has no producer and is passed over
            // too.
            if (p == producer.end() || x == m.outputName || count.at(x) != 1) continue;
            Op& conv = m.ops[p->second];
            if (conv.kind != OpKind::Conv || conv.reluFused) continue;
            conv.reluFused = true;
            conv.output = relu.output;
            m.tensors.erase(x);
            drop[i] = true;
        }
        std::vector<Op> kept;
        for (std::size_t i = 0; i < m.ops.size(); ++i)
            if (!drop[i]) kept.push_back(std::move(m.ops[i]));
        m.ops = std::move(kept);
    }

    int newBuffer(const Tensor& t, int pixelStride) {
        Buffer b;
        b.pixelStride = pixelStride;
        // Widened before multiplying, so the product is not computed in int. The block covers the
        // pixel stride in full, channels of neighbouring parts included.
        b.floats = static_cast<std::size_t>(t.height) * t.width * pixelStride;
        m.buffers.push_back(b);
        return static_cast<int>(m.buffers.size()) - 1;
    }

    // The ops, tensors and their places in memory with concatenations placed by `distance`; the bytes
    // that needs.
    std::size_t plan(const std::vector<Op>& ops, const std::map<std::string, Tensor>& tensors, int distance) {
        m.ops = ops;
        m.tensors = tensors;
        m.buffers.clear();
        placeConcatenations(distance);
        return planMemory();
    }

    // Each concatenation gets its own block; the layers that feed it write their channels there, and
    // the tensors that cannot (the input, another concatenation's result, a tensor two of them take)
    // or that are made more than `distance` ops before it are copied in just before it.
    void placeConcatenations(int distance) {
        // Each tensor's producer, its kind and its index in the list before copies are added;
        // `index` below counts in the same list, so their difference is a true distance in ops.
        std::map<std::string, std::pair<OpKind, int>> producedBy;
        for (std::size_t i = 0; i < m.ops.size(); ++i)
            producedBy[m.ops[i].output] = {m.ops[i].kind, static_cast<int>(i)};
        std::vector<Op> ordered;
        int copies = 0, index = -1;
        for (Op& op : m.ops) {
            ++index;
            if (op.kind == OpKind::Concat) {
                Tensor& out = m.tensors.at(op.output);
                // The block's stride is the concatenation's channel count, so parts of 16 and 32
                // channels share pixels of 48 floats, the first at offset 0 and the second at
                // offset 16.
                out.buffer = newBuffer(out, out.channels);
                int offset = 0;
                for (const std::string& name : op.inputs) {
                    Tensor& in = m.tensors.at(name);
                    auto p = producedBy.find(name);
                    // A tensor has one place only. It can move into this block if an op other than
                    // a concatenation makes it, it has no place yet, it is not the network's
                    // output and it is listed once here; in other cases a copy fills the share.
                    const bool placeable = p != producedBy.end() && p->second.first != OpKind::Concat &&
                                           index - p->second.second <= distance && in.buffer == -1 &&
                                           name != m.outputName &&
                                           std::count(op.inputs.begin(), op.inputs.end(), name) == 1;
                    if (placeable) {
                        in.buffer = out.buffer;
                        in.offset = offset;
                    } else {
                        Op copy;
                        // The copy reads the tensor where it is and writes a new tensor named
                        // after the concatenation, with a number that keeps the names apart. It
                        // goes into the list just before the concatenation, so that the share is
                        // filled in time.
                        copy.kind = OpKind::Copy;
                        copy.inputs = {name};
                        copy.output = op.output + "#part" + std::to_string(copies++);
                        Tensor part = in;
                        part.buffer = out.buffer;
                        part.offset = offset;
                        m.tensors[copy.output] = part;
                        ordered.push_back(std::move(copy));
                    }
                    // Moves on by the part's channels whether it was placed or copied, so the
                    // shares lie in input order without gaps.
                    offset += in.channels;
                }
            }
            ordered.push_back(std::move(op));
        }
        m.ops = std::move(ordered);
        // Runs after all concatenations are placed, so that it sees which results already have a
        // place, and before the loop below gives the rest blocks of their own.
        addInPlace();
        // Tensors of dropped ops also get a block here. No op uses them, so planMemory() gives
        // those blocks no bytes.
        for (auto& [name, t] : m.tensors)
            if (t.buffer == -1) t.buffer = newBuffer(t, t.channels);
    }

    // An addition whose result has no place of its own yet writes over an input that only it reads
    // (a block's last layer, added to the block's input): one full-size tensor fewer at once.
    void addInPlace() {
        const auto count = consumers();
        for (const Op& op : m.ops) {
            if (op.kind != OpKind::Add) continue;
            Tensor& out = m.tensors.at(op.output);
            if (out.buffer != -1 || op.output == m.outputName) continue;
            for (const std::string& name : op.inputs) {
                Tensor& in = m.tensors.at(name);
                // The input's other readers would find the sum in its place, so it must have this
                // one reader. The graph's input keeps its own block, and a tensor added to itself
                // is left out.
                if (name == m.inputName || count.at(name) != 1 || op.inputs[0] == op.inputs[1]) continue;
                if (in.buffer == -1) in.buffer = newBuffer(in, in.channels);
                // The result has offset 0 and will use the block's stride, so the input must fill
                // the block completely; a part of a concatenation does not.
                if (in.offset != 0 || m.buffers[in.buffer].pixelStride != in.channels) continue;
                // Input and result now have the same address and stride, so runRow() writes each
                // sum over the very float it has just read. In a chain of additions the next one
                // may take over the same block again.
                out.buffer = in.buffer;
                break;
            }
        }
    }

    // Lifetimes in op indices; blocks whose lifetimes meet never share bytes (greedy placement,
    // largest first, into the lowest gap that fits). Answers the bytes all blocks take.
    std::size_t planMemory() {
        // Works per block, so tensors that share one merge their lifetimes: a concatenation's
        // block lives from its first part's producer to the last reader.
        auto use = [&](const std::string& name, int at) {
            Buffer& b = m.buffers[m.tensors.at(name).buffer];
            b.first = std::min(b.first, at);
            b.last = std::max(b.last, at);
        };
        // The caller writes the input before op 0, hence -1. After its last reader the block's
        // bytes are free for other tensors.
        use(m.inputName, -1);
        for (int i = 0; i < static_cast<int>(m.ops.size()); ++i) {
            for (const std::string& in : m.ops[i].inputs)
                use(in, i);
            use(m.ops[i].output, i);
        }
        // One past the last op, since run() reads the output after all of them. No later layer can
        // then write over it.
        use(m.outputName, static_cast<int>(m.ops.size()));

        std::vector<int> order(m.buffers.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return m.buffers[a].bytes() > m.buffers[b].bytes(); });
        std::vector<int> placed;
        std::size_t total = 0;
        for (int id : order) {
            Buffer& b = m.buffers[id];
            if (b.last < b.first) continue; // never used
            std::vector<std::pair<std::size_t, std::size_t>> taken;
            for (int other : placed) {
                const Buffer& o = m.buffers[other];
                // Both ends count, so the inputs and the output of one op meet at its index and
                // cannot overlap, unless they share a block on purpose.
                if (o.first <= b.last && b.first <= o.last)
                    taken.emplace_back(o.offset, o.offset + o.bytes());
            }
            std::sort(taken.begin(), taken.end());
            std::size_t at = 0;
            // `taken` is sorted by start. For a block of 128 bytes with 0-256 and 320-640 taken,
            // `at` moves to 256, the gap of 64 is too small, and it ends at 640.
            for (const auto& [begin, end] : taken) {
                if (begin >= at + b.bytes()) break;
                at = std::max(at, end);
            }
            b.offset = at;
            total = std::max(total, at + b.bytes());
            placed.push_back(id);
        }
        return total;
    }

    void check(xnn_status status, const char* what) {
        if (status != xnn_status_success) buildFail(std::string("XNNPACK cannot build a ") + what);
    }

    // Creates each layer and binds it to its addresses at once. Sizes and places do not change
    // after this, so run() only has to start the operators.
    void createOperators() {
        const float inf = std::numeric_limits<float>::infinity();
        // Workers sleep between layers instead of spinning for the next: on cores shared with other
        // work, a spinning worker takes the time the one it waits for needs.
        const std::uint32_t flags = XNN_FLAG_YIELD_WORKERS;
        for (Op& op : m.ops) {
            const Tensor& in = m.tensor(op.inputs.front());
            const Tensor& out = m.tensor(op.output);
            switch (op.kind) {
            case OpKind::Conv: {
                const OnnxTensor& w = m_model.initializers.at(op.node->inputs[1]);
                const std::size_t oc = static_cast<std::size_t>(w.dims[0]),
                                  ic = static_cast<std::size_t>(w.dims[1]);
                const std::size_t kh = static_cast<std::size_t>(op.kernelH),
                                  kw = static_cast<std::size_t>(op.kernelW);
                // A null pointer stands for no bias, both for XNNPACK and for WinogradConvolution.
                const float* bias = hasInput(*op.node, 2)
                                        ? m_model.initializers.at(op.node->inputs[2]).floats.data()
                                        : nullptr;
                // Only the leading padding is handed over; run() gives the layer its output size,
                // which settles how far it reaches at the other end. The XNNPACK operator is then
                // not created.
                if (m_winograd && op.kernelH == 3 && op.kernelW == 3 && op.strideH == 1 && op.strideW == 1 &&
                    op.dilationH == 1 && op.dilationW == 1 && WinogradConvolution::available() &&
                    WinogradConvolution::suits(static_cast<int>(ic), static_cast<int>(oc)) &&
                    out.height * out.width >= kWinogradMinPixels) {
                    op.winograd = std::make_shared<WinogradConvolution>(
                        w.floats.data(), bias, static_cast<int>(ic), static_cast<int>(oc), op.padTop,
                        op.padLeft, op.reluFused);
                    break;
                }
                // ONNX keeps weights as out × in × kh × kw; XNNPACK wants out × kh × kw × in.
                std::vector<float> ohwi(w.floats.size());
                // With 2 input channels and a 3×3 kernel, the weight for o = 0, i = 1, y = 0, x =
                // 2 moves from index (1 * 3 + 0) * 3 + 2 = 11 to (0 * 3 + 2) * 2 + 1 = 5.
                for (std::size_t o = 0; o < oc; ++o)
                    for (std::size_t i = 0; i < ic; ++i)
                        for (std::size_t y = 0; y < kh; ++y)
                            for (std::size_t x = 0; x < kw; ++x)
                                ohwi[((o * kh + y) * kw + x) * ic + i] =
                                    w.floats[((o * ic + i) * kh + y) * kw + x];
                // XNNPACK takes padding as top, right, bottom, left, unlike ONNX. The strides are
                // those of the blocks, so a layer placed in a concatenation writes its own
                // channels and skips its neighbours'. The weights are packed into the operator's
                // own memory on creation, so `ohwi` may go out of scope.
                check(xnn_create_convolution2d_nhwc_f32(
                          op.padTop, op.padRight, op.padBottom, op.padLeft, op.kernelH, op.kernelW,
                          op.strideH, op.strideW, op.dilationH, op.dilationW, 1, ic, oc, m.stride(in),
                          m.stride(out), ohwi.data(), bias, op.reluFused ? 0.0f : -inf, inf, flags, &op.xnn),
                      "convolution");
                check(xnn_setup_convolution2d_nhwc_f32(op.xnn, 1, in.height, in.width, m.data(in),
                                                       m.data(out), m.pool),
                      "convolution");
                break;
            }
            case OpKind::MaxPool:
                check(xnn_create_max_pooling2d_nhwc_f32(op.padTop, op.padRight, op.padBottom, op.padLeft,
                                                        op.kernelH, op.kernelW, op.strideH, op.strideW,
                                                        op.dilationH, op.dilationW, in.channels, m.stride(in),
                                                        m.stride(out), -inf, inf, flags, &op.xnn),
                      "max pooling");
                check(xnn_setup_max_pooling2d_nhwc_f32(op.xnn, 1, in.height, in.width, m.data(in),
                                                       m.data(out), m.pool),
                      "max pooling");
                break;
            case OpKind::Resize: // run by our own loops, planned as it was read
                break;
            case OpKind::Relu:
                check(xnn_create_clamp_nc_f32(in.channels, m.stride(in), m.stride(out), 0.0f, inf, flags,
                                              &op.xnn),
                      "ReLU");
                // Works on values one by one, so the image is passed as a batch of height * width
                // pixels.
                check(xnn_setup_clamp_nc_f32(op.xnn, static_cast<std::size_t>(in.height) * in.width,
                                             m.data(in), m.data(out), m.pool),
                      "ReLU");
                break;
            case OpKind::Sigmoid:
                check(xnn_create_sigmoid_nc_f32(in.channels, m.stride(in), m.stride(out), flags, &op.xnn),
                      "sigmoid");
                check(xnn_setup_sigmoid_nc_f32(op.xnn, static_cast<std::size_t>(in.height) * in.width,
                                               m.data(in), m.data(out), m.pool),
                      "sigmoid");
                break;
            case OpKind::Concat: // its parts are already in place
            case OpKind::Add:    // run by our own loops
            case OpKind::Copy:
                break;
            }
        }
    }

    const OnnxModel& m_model;
    // Filled in place, so a build that fails leaves it partly filled; ~Impl releases what is
    // there.
    XnnpackNetwork::Impl& m;
    bool m_winograd;
    // Holds converted initializers and the results of folded nodes. fold() keeps references from
    // constant() while asking for more, which works because a std::map does not move its entries
    // on insertion.
    std::map<std::string, Folded> m_folded;
};

// Addition and copies between strided tensors, one row of pixels per task.
struct RowTask {
    // `a`, `b` and `out` point at each tensor's first pixel, not at the task's row; runRow() works
    // out the row from its index.
    const float* a;
    const float* b; // nullptr: a copy
    float* out;
    int width, channels, strideA, strideB, strideOut;
};

// Rows do not touch each other's output, so they may run in any order and at once. Each tensor has
// its own stride, and only `channels` floats per pixel are written, which leaves the other parts
// of a concatenation intact.
void runRow(void* context, std::size_t y) {
    const RowTask& t = *static_cast<const RowTask*>(context);
    for (int x = 0; x < t.width; ++x) {
        const std::size_t pixel = y * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(x);
        const float* a = t.a + pixel * t.strideA;
        float* out = t.out + pixel * t.strideOut;
        if (t.b) {
            const float* b = t.b + pixel * t.strideB;
            for (int c = 0; c < t.channels; ++c)
                out[c] = a[c] + b[c];
        } else {
            // Source and destination do not overlap: both blocks are in use at this op, so
            // planMemory() keeps them apart.
            std::memcpy(out, a, static_cast<std::size_t>(t.channels) * sizeof(float));
        }
    }
}

// A bilinear resize, one output row per task.
struct ResizeTask {
    const float* in;
    float* out;
    const ResizePlan* plan;
    int channels, inWidth, outWidth, strideIn, strideOut;
};

// The channels of one output pixel from its four input pixels: across first, then down.
void blend(const float* topLeft, const float* topRight, const float* bottomLeft, const float* bottomRight,
           float across, float down, float* out, int channels) {
    // Four channels at a time in the compiler's vectors (SIMD registers wherever the machine has them).
    using Four = float __attribute__((vector_size(16)));
    // Example for one channel: 1 and 5 on top, 3 and 7 below, across 0.25 and down 0.5 give 2 and
    // 4, then 3.
    int c = 0;
    for (; c + 4 <= channels; c += 4) {
        Four tl, tr, bl, br;
        // Copied in and out because a pixel may start at any float, while a plain load through a
        // Four pointer would need 16-byte alignment.
        std::memcpy(&tl, topLeft + c, sizeof tl);
        std::memcpy(&tr, topRight + c, sizeof tr);
        std::memcpy(&bl, bottomLeft + c, sizeof bl);
        std::memcpy(&br, bottomRight + c, sizeof br);
        const Four top = tl + (tr - tl) * across, bottom = bl + (br - bl) * across;
        const Four value = top + (bottom - top) * down;
        std::memcpy(out + c, &value, sizeof value);
    }
    // The channels left over from groups of four, with the same formula: 10 channels take two
    // vector steps and then two single ones.
    for (; c < channels; ++c) {
        const float top = topLeft[c] + (topRight[c] - topLeft[c]) * across;
        const float bottom = bottomLeft[c] + (bottomRight[c] - bottomLeft[c]) * across;
        out[c] = top + (bottom - top) * down;
    }
}

// Finds the two input rows once, then blends pixel by pixel. At an edge `before` and `after` are
// the same line with a share of 0, so the blend returns that line unchanged.
void resizeRow(void* context, std::size_t y) {
    const ResizeTask& t = *static_cast<const ResizeTask*>(context);
    const ResizeAxis &rows = t.plan->rows, &columns = t.plan->columns;
    const std::size_t inRow = static_cast<std::size_t>(t.inWidth) * t.strideIn;
    const float* top = t.in + static_cast<std::size_t>(rows.before[y]) * inRow;
    const float* bottom = t.in + static_cast<std::size_t>(rows.after[y]) * inRow;
    float* out = t.out + y * static_cast<std::size_t>(t.outWidth) * t.strideOut;
    for (int x = 0; x < t.outWidth; ++x, out += t.strideOut) {
        // Column numbers become float offsets through the input's pixel stride, which may exceed
        // the channel count when the input is part of a concatenation.
        const std::size_t left = static_cast<std::size_t>(columns.before[x]) * t.strideIn;
        const std::size_t right = static_cast<std::size_t>(columns.after[x]) * t.strideIn;
        blend(top + left, top + right, bottom + left, bottom + right, columns.share[x], rows.share[y], out,
              t.channels);
    }
}

} // namespace

std::unique_ptr<XnnpackNetwork> XnnpackNetwork::build(const OnnxModel& model, int inputHeight, int inputWidth,
                                                      std::string* error, int threads, bool winograd) {
    // A static local, so XNNPACK is initialised once per process, even when several networks are
    // built at the same time, and later calls reuse the result.
    static const xnn_status initialised = xnn_initialize(nullptr);
    if (initialised != xnn_status_success) {
        if (error) *error = "XNNPACK cannot run on this processor";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
#if defined(__SANITIZE_THREAD__)
    // The pool hands work to its threads through its own futexes, which ThreadSanitizer cannot see
    // (the library is not built with it): every layer's writes would be reported as races.
    threads = 1;
#endif
    // Zero or a negative `threads` means one thread per processor this process may use. The pool
    // has to exist before the Builder runs, as the operators are set up with it.
    impl->pool = pthreadpool_create(static_cast<std::size_t>(threads > 0 ? threads : processorsAvailable()));
    try {
        Builder(model, *impl, winograd).build(inputHeight, inputWidth);
    } catch (const BuildError& e) {
        if (error) *error = e.what();
        return nullptr;
    } catch (const std::exception& e) { // the model's own containers out of memory or range
        if (error) *error = std::string("cannot build the graph: ") + e.what();
        return nullptr;
    }
    return std::unique_ptr<XnnpackNetwork>(new XnnpackNetwork(std::move(impl)));
}

XnnpackNetwork::XnnpackNetwork(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here because destroying the pointer needs the full definition of Impl.
XnnpackNetwork::~XnnpackNetwork() = default;

int XnnpackNetwork::inputChannels() const {
    return m_impl->tensor(m_impl->inputName).channels;
}
int XnnpackNetwork::outputHeight() const {
    return m_impl->tensor(m_impl->outputName).height;
}
int XnnpackNetwork::outputWidth() const {
    return m_impl->tensor(m_impl->outputName).width;
}
// The size of the arena as planned. It is address space; pages become resident only as they are
// written.
std::size_t XnnpackNetwork::tensorBytes() const {
    return m_impl->arenaBytes;
}

// Height × width pixels with the channels of each next to each other and no gaps, since the input
// gets a block of its own and is not moved into a concatenation. The address stays the same for
// the network's life, but the contents may not survive a run.
float* XnnpackNetwork::input() {
    return m_impl->data(m_impl->tensor(m_impl->inputName));
}

// `map` must hold outputHeight() * outputWidth() floats and is written only after all ops succeed,
// so false leaves it untouched. All tensors live in the one arena, so two runs of the same network
// must not overlap.
bool XnnpackNetwork::run(float* map) {
    Impl& m = *m_impl;
    for (const Op& op : m.ops) {
        if (op.winograd) {
            const Tensor& in = m.tensor(op.inputs[0]);
            const Tensor& out = m.tensor(op.output);
            op.winograd->run(m.data(in), m.stride(in), in.height, in.width, m.data(out), m.stride(out),
                             out.height, out.width, m.pool);
            continue;
        }
        if (op.xnn) {
            // Only XNNPACK's operators report failure; the first one that does ends the run.
            if (xnn_run_operator(op.xnn, m.pool) != xnn_status_success) return false;
            continue;
        }
        if (op.resize) {
            const Tensor& in = m.tensor(op.inputs[0]);
            const Tensor& out = m.tensor(op.output);
            ResizeTask task{m.data(in), m.data(out), op.resize.get(), in.channels,
                            in.width,   out.width,   m.stride(in),    m.stride(out)};
            // Waits until all rows are done, which is why the task may live on the stack.
            pthreadpool_parallelize_1d(m.pool, resizeRow, &task, static_cast<std::size_t>(out.height),
                                       PTHREADPOOL_FLAG_YIELD_WORKERS);
            continue;
        }
        // Of the ops that get this far only Concat is passed over: its parts were written straight
        // into its block by earlier ops.
        if (op.kind != OpKind::Add && op.kind != OpKind::Copy) continue;
        const Tensor& a = m.tensor(op.inputs[0]);
        const Tensor& out = m.tensor(op.output);
        // Starts out as a copy, with a null second input; an addition fills in `b` and its stride
        // below.
        RowTask task{m.data(a), nullptr, m.data(out), a.width, a.channels, m.stride(a), 0, m.stride(out)};
        if (op.kind == OpKind::Add) {
            const Tensor& b = m.tensor(op.inputs[1]);
            task.b = m.data(b);
            task.strideB = m.stride(b);
        }
        pthreadpool_parallelize_1d(m.pool, runRow, &task, static_cast<std::size_t>(a.height),
                                   PTHREADPOOL_FLAG_YIELD_WORKERS);
    }
    const Tensor& out = m.tensor(m.outputName);
    const float* p = m.data(out);
    const std::size_t pixels = static_cast<std::size_t>(out.height) * out.width;
    const int stride = m.stride(out);
    // Takes the first channel of each pixel; any further channels of the output are ignored.
    for (std::size_t i = 0; i < pixels; ++i)
        map[i] = p[i * stride];
    return true;
}

} // namespace platform::ml::opencv
