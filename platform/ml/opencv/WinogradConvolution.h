#pragma once
// A 3×3 convolution (stride 1, no dilation) by Winograd's minimal filtering F(4×4, 3×3): each 4×4
// block of output pixels comes from its 6×6 window of input through 36 products per channel pair
// instead of 144, the products done as 36 small matrix multiplications over a batch of blocks. On
// interleaved tensors with any pixel stride (so it reads and writes shares of a concatenation), with
// the bias and an optional ReLU folded into the output's transform. It needs AVX2 and FMA, checked
// at run time; elsewhere callers keep XNNPACK's direct convolution.
//
// Its results differ from a direct convolution's by float rounding only (the transforms' constants
// are small powers of two and their sums).

#include <pthreadpool.h>

#include <cstddef>
#include <vector>

namespace platform::ml::opencv {

class WinogradConvolution {
public:
    // Whether this processor runs it, and whether a layer of this shape gains from it.
    static bool available();
    static bool suits(int inChannels, int outChannels);

    // `weights` as ONNX keeps them (out × in × 3 × 3), `bias` (nullptr: none) one per output channel.
    WinogradConvolution(const float* weights, const float* bias, int inChannels, int outChannels, int padTop,
                        int padLeft, bool relu);

    // Input `height` × `width` pixels `inStride` floats apart; output `outHeight` × `outWidth` pixels
    // `outStride` floats apart.
    void run(const float* input, int inStride, int height, int width, float* output, int outStride,
             int outHeight, int outWidth, pthreadpool_t pool) const;

    struct Job;

private:
    int m_in, m_out, m_outPadded, m_padTop, m_padLeft;
    bool m_relu;
    std::vector<float> m_weights; // per position, per 16-channel panel: in × 16
    std::vector<float> m_bias;    // padded to the panels
};

} // namespace platform::ml::opencv
