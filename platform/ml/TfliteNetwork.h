#pragma once
// A TensorFlow Lite network run by OpenCV's DNN module. The file's FlatBuffer is read with our own
// bounds-checked table reader (the file is untrusted input) and turned into an OpenCV network layer by
// layer; tensors move from NHWC to NCHW and weights to OpenCV's layouts once, at load.
//
// Operators read: 2-D, depthwise and transposed (with bias, a custom operator) convolution, add,
// multiply, average pooling, spatial mean, bilinear resize, concatenation, reshape of a flat tail,
// hard-swish, ReLU, ReLU6, logistic, and dequantisation of half-precision constants. Anything else is
// a load error naming the operator.
//
// One network runs one input at a time: `run` is serialised internally, so sharing is safe.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::ml {

class TfliteNetwork {
public:
    // nullptr with `error` set ("<path>: <reason>") when the file is missing, malformed or uses an
    // operator we do not read.
    static std::shared_ptr<TfliteNetwork> loadFile(const std::string& path, std::string* error = nullptr);
    static std::shared_ptr<TfliteNetwork> loadBytes(const std::vector<std::uint8_t>& bytes,
                                                    std::string* error = nullptr);

    ~TfliteNetwork();
    TfliteNetwork(const TfliteNetwork&) = delete;
    TfliteNetwork& operator=(const TfliteNetwork&) = delete;

    // The single input's NHWC shape.
    int inputHeight() const { return m_inH; }
    int inputWidth() const { return m_inW; }
    int inputChannels() const { return m_inC; }

    // Runs the network on one NHWC float input of the input's shape; the first output, NHWC, with its
    // shape in `shape` (N, H, W, C). Empty when the input has the wrong size or the run fails (logged).
    std::vector<float> run(const std::vector<float>& nhwc, std::vector<int>* shape = nullptr) const;

    // Runs only the forward pass again on the input of the last `run` (for timing the bare network).
    void forwardAgain() const;

    struct Impl;

private:
    explicit TfliteNetwork(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> m_impl; // made and destroyed by the OpenCV module (MlModule.h)
    int m_inH = 0, m_inW = 0, m_inC = 0;
};

} // namespace platform::ml
