#pragma once
// A convolutional network read from an ONNX graph and run on XNNPACK's operators: the runner a
// segmentation network takes when its graph uses only what is built here (convolution with any
// padding, stride and dilation, fused or plain ReLU, max pooling, bilinear resizing, channel
// concatenation, addition and the sigmoid, with the shape arithmetic that sizes the resizes worked
// out once at load), the 3×3 layers by our own Winograd convolution and the resizes, additions and copies
// by our own loops. Tensors are kept interleaved (height ×
// width × channels); a concatenation costs nothing, as the layers that feed it write straight into their
// share of its channels. Every tensor's place in one block of memory is planned at load from when it is first
// written and last read, so a run allocates nothing and holds only the tensors alive at once.
//
// Built for one input size. Only the part of the graph the first output needs is built, and only
// that output's first channel is read. Not thread-safe: callers serialise runs.

#include "platform/ml/opencv/OnnxModel.h"

#include <cstddef>
#include <memory>
#include <string>

namespace platform::ml::opencv {

class XnnpackNetwork {
public:
    // The graph built for an input of `inputHeight` × `inputWidth`, run on `threads` threads (0: as
    // many as this process may use). Its 3×3 layers run by Winograd's method where the processor
    // has AVX2 (WinogradConvolution.h) unless `winograd` is false. nullptr with `error` saying why when the
    // graph uses an operation or a form of one this runner does not build, its shapes do not fit that input,
    // or XNNPACK cannot run on this processor.
    static std::unique_ptr<XnnpackNetwork> build(const OnnxModel& model, int inputHeight, int inputWidth,
                                                 std::string* error, int threads = 0, bool winograd = true);
    ~XnnpackNetwork();
    XnnpackNetwork(const XnnpackNetwork&) = delete;
    XnnpackNetwork& operator=(const XnnpackNetwork&) = delete;

    int inputChannels() const;
    int outputHeight() const;
    int outputWidth() const;
    // The bytes the tensors of one run take (weights and XNNPACK's own tables aside).
    std::size_t tensorBytes() const;

    // Where the caller writes the input: inputHeight × inputWidth pixels of `inputChannels()`
    // interleaved floats, already normalised, in the graph's channel order.
    float* input();
    // Runs the graph on `input()` and answers the first output's first channel, outputHeight ×
    // outputWidth floats (valid until the next run). False when XNNPACK reports a failure.
    bool run(float* map);

    struct Impl;

private:
    explicit XnnpackNetwork(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform::ml::opencv
