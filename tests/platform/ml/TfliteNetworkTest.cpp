/*
 * Checks TfliteNetwork by building small models in memory with ModelBuilder, running them and
 * comparing the results with plain loops written for clarity. An OperatorCase pairs a function
 * that adds operators to a model with one that computes the expected image; both read the same
 * static weights, so they have to agree on weight layout, stride and padding. The first test sends
 * one seeded input through the cases and compares the largest absolute difference with 1e-4. The
 * second hands over malformed, unsupported and oversized models and looks for a fragment of the
 * error text, then cuts and alters a good model byte by byte.
 */
#include "platform/ml/TfliteNetwork.h"
#include "tests/platform/ml/TinyTflite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

using platform::ml::TfliteNetwork;
using tinytflite::ModelBuilder;

namespace {

// An NHWC image (batch 1) for the reference operators.
struct RefImage {
    // Values lie row by row with the channels of a pixel side by side. With w = 8 and c = 4, at(1,
    // 2, 3) reads v[(1 * 8 + 2) * 4 + 3] = v[43]. Indices are not checked, so callers stay in
    // range.
    int h = 0, w = 0, c = 0;
    std::vector<float> v;
    RefImage(int h_, int w_, int c_) : h(h_), w(w_), c(c_), v(static_cast<std::size_t>(h_) * w_ * c_, 0.f) {}
    float& at(int y, int x, int k) { return v[(static_cast<std::size_t>(y) * w + x) * c + k]; }
    float at(int y, int x, int k) const { return v[(static_cast<std::size_t>(y) * w + x) * c + k]; }
};

// Seeding a fresh generator on each call makes the values repeatable within one standard library.
// Another library may map the same seed to other floats, which does no harm because model and
// reference share the resulting vector.
std::vector<float> randomValues(std::size_t n, unsigned seed, float lo = -1.f, float hi = 1.f) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(lo, hi);
    std::vector<float> v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}

// TensorFlow's SAME padding: the output is ceil(in / stride), the extra padding goes after.
int samePadBefore(int in, int k, int stride) {
    // For in = 8, k = 3, stride = 2 the output is 4 and the total padding (4 - 1) * 2 + 3 - 8 = 1,
    // so 0 goes before and 1 after. With stride 1 the total is 2, one on each side. The max covers
    // kernels smaller than the stride, where the total would be negative.
    const int out = (in + stride - 1) / stride;
    return std::max(0, (out - 1) * stride + k - in) / 2;
}

// Computes both convolution kinds with square kernels. Ordinary weights are indexed
// [output][ky][kx][input], depthwise weights [ky][kx][output], matching the shapes the cases give
// their constants. b needs one value per output channel.
RefImage refConv(const RefImage& in, const std::vector<float>& w, int cout, int k,
                 const std::vector<float>& b, int stride, bool same, bool depthwise) {
    // SAME rounds in / stride up; VALID counts the positions where the kernel fits entirely, for
    // example (8 - 3) / 1 + 1 = 6.
    const int oh = same ? (in.h + stride - 1) / stride : (in.h - k) / stride + 1;
    const int ow = same ? (in.w + stride - 1) / stride : (in.w - k) / stride + 1;
    const int py = same ? samePadBefore(in.h, k, stride) : 0, px = same ? samePadBefore(in.w, k, stride) : 0;
    RefImage out(oh, ow, cout);
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x)
            for (int o = 0; o < cout; ++o) {
                // Summing in double keeps the reference's own rounding error well below the test's
                // tolerance.
                double sum = b[static_cast<std::size_t>(o)];
                for (int ky = 0; ky < k; ++ky)
                    for (int kx = 0; kx < k; ++kx) {
                        const int sy = y * stride + ky - py, sx = x * stride + kx - px;
                        // Skipping a position outside the image has the same effect as padding
                        // with zeros.
                        if (sy < 0 || sx < 0 || sy >= in.h || sx >= in.w) continue;
                        if (depthwise) {
                            // cout / in.c is the depth multiplier. With 8 outputs and 4 inputs it
                            // is 2, so outputs 0 and 1 read input channel 0, and 6 and 7 read
                            // channel 3. cout must be a multiple of in.c; a smaller cout would
                            // divide by zero.
                            sum += in.at(sy, sx, o / (cout / in.c)) * w[(ky * k + kx) * cout + o];
                        } else {
                            for (int ci = 0; ci < in.c; ++ci)
                                sum += in.at(sy, sx, ci) * w[((o * k + ky) * k + kx) * in.c + ci];
                        }
                    }
                out.at(y, x, o) = static_cast<float>(sum);
            }
    return out;
}

// Works by scattering: each input pixel adds its weighted kernel to the output, where refConv
// gathers for each output pixel. The weights keep the order [output][ky][kx][input].
RefImage refTransposeConv(const RefImage& in, const std::vector<float>& w, int cout, int k,
                          const std::vector<float>& b, int stride) {
    RefImage out(in.h * stride, in.w * stride, cout);
    // The output is exactly in * stride, so this total reduces to k - stride whatever the image
    // size. That is why one pad value serves both axes; for k = 2 and stride 2 it is 0.
    const int pad = std::max(0, (in.h - 1) * stride + k - out.h) / 2;
    // The bias goes in first, once per output value. Adding it in the scatter loop would count it
    // again wherever kernels overlap.
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x)
            for (int o = 0; o < cout; ++o)
                out.at(y, x, o) = b[static_cast<std::size_t>(o)];
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x)
            for (int ky = 0; ky < k; ++ky)
                for (int kx = 0; kx < k; ++kx) {
                    const int oy = y * stride + ky - pad, ox = x * stride + kx - pad;
                    // Kernel parts that fall into the cropped border are dropped.
                    if (oy < 0 || ox < 0 || oy >= out.h || ox >= out.w) continue;
                    for (int o = 0; o < cout; ++o)
                        for (int ci = 0; ci < in.c; ++ci)
                            out.at(oy, ox, o) += in.at(y, x, ci) * w[((o * k + ky) * k + kx) * in.c + ci];
                }
    return out;
}

RefImage refAveragePool(const RefImage& in, int k, int stride) { // VALID
    // Only windows that fit entirely are counted, so the divisor can stay k * k. For an 8 x 8
    // image with k = 2 and stride 2 the result is 4 x 4.
    RefImage out((in.h - k) / stride + 1, (in.w - k) / stride + 1, in.c);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x)
            for (int ci = 0; ci < in.c; ++ci) {
                double s = 0;
                for (int ky = 0; ky < k; ++ky)
                    for (int kx = 0; kx < k; ++kx)
                        s += in.at(y * stride + ky, x * stride + kx, ci);
                out.at(y, x, ci) = static_cast<float>(s / (k * k));
            }
    return out;
}

RefImage refMean(const RefImage& in) {
    // A single window of side in.h covers the image only if it is square, as kH = kW = 8 ensures.
    // A wider image would give several windows along the width instead of one mean.
    return refAveragePool(in, in.h, 1);
}

// TensorFlow's bilinear resize with half-pixel centres.
RefImage refResize(const RefImage& in, int oh, int ow) {
    RefImage out(oh, ow, in.c);
    // Input pixels per output pixel: doubling 8 to 16 gives 0.5.
    const float sy = static_cast<float>(in.h) / oh, sx = static_cast<float>(in.w) / ow;
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            // At scale 0.5, row 0 maps to 0.5 * 0.5 - 0.5 = -0.25, which is raised to 0 so that
            // the edge pixel is repeated and the weights stay within 0 to 1. Row 1 maps to 0.25, a
            // blend of 75% row 0 and 25% row 1.
            const float fy = std::max(0.f, (y + 0.5f) * sy - 0.5f),
                        fx = std::max(0.f, (x + 0.5f) * sx - 0.5f);
            const int y0 = static_cast<int>(fy), x0 = static_cast<int>(fx);
            // The last output row maps to 15.5 * 0.5 - 0.5 = 7.25. Its lower neighbour would be
            // row 8, outside the image, so row 7 is used twice.
            const int y1 = std::min(y0 + 1, in.h - 1), x1 = std::min(x0 + 1, in.w - 1);
            const float dy = fy - y0, dx = fx - x0;
            for (int ci = 0; ci < in.c; ++ci)
                out.at(y, x, ci) = (1 - dy) * ((1 - dx) * in.at(y0, x0, ci) + dx * in.at(y0, x1, ci)) +
                                   dy * ((1 - dx) * in.at(y1, x0, ci) + dx * in.at(y1, x1, ci));
        }
    return out;
}

// Copying the input first keeps its shape; f then sees each value on its own.
RefImage refMap(const RefImage& in, const std::function<float(float)>& f) {
    RefImage out = in;
    for (auto& x : out.v)
        x = f(x);
    return out;
}

std::uint16_t toHalf(float f) { // exact for the values the tests use (multiples of 1/1024 in ±2)
    // Zero has no leading 1 bit, so the mantissa formula below would give -1024 for it. Negative
    // zero also ends up as plain 0 here.
    if (f == 0.f) return 0;
    const std::uint16_t sign = f < 0 ? 0x8000 : 0;
    int e;
    const float m = std::frexp(std::fabs(f), &e); // f = m · 2^e, m in [0.5, 1)
    // Half precision stores the exponent with a bias of 15 and leaves out the leading 1. For 1.5,
    // frexp gives m = 0.75 and e = 1, so the exponent is 15, the mantissa 512 and the result
    // 0x3E00. The smallest nonzero test value, 1/1024, gives exponent 5, so subnormal halves do
    // not arise.
    const int exponent = e - 1 + 15;
    const auto mantissa = static_cast<std::uint16_t>(std::lround((m * 2 - 1) * 1024));
    return static_cast<std::uint16_t>(sign | (exponent << 10) | mantissa);
}

// Shared by the models and the test input. Keep kH equal to kW, since refMean depends on it, and
// even, since several cases halve them.
constexpr int kH = 8, kW = 8, kC = 4;

// One operator test. The two functions describe the same computation independently, so a change of
// shape, stride or activation in one needs the same change in the other.
struct OperatorCase {
    const char* name;
    // Adds the operator(s) after the input tensor; returns the output tensor.
    std::function<int(ModelBuilder&, int)> build;
    std::function<RefImage(const RefImage&)> reference;
};

std::vector<OperatorCase> operatorCases() {
    // Being static, these can be used in the lambdas without a capture and outlive this call,
    // which matters because the lambdas run after it has returned.
    static const auto w3 = randomValues(6 * 3 * 3 * kC, 11), b6 = randomValues(6, 12);
    static const auto dw = randomValues(3 * 3 * kC * 2, 13), db = randomValues(kC * 2, 14);
    static const auto tw = randomValues(3 * 2 * 2 * kC, 15), tb = randomValues(3, 16);
    static const auto se = randomValues(kC, 17);
    return {
        {"conv 3x3 stride 2 SAME, fused ReLU",
         [](ModelBuilder& m, int in) {
             const int w = m.constant({6, 3, 3, kC}, w3), b = m.constant({6}, b6);
             const int out = m.tensor({1, kH / 2, kW / 2, 6});
             // The final 1 in convOptions fuses a ReLU into the convolution, so the reference
             // applies max(0, x) after refConv.
             m.op(3, {in, w, b}, out, tinytflite::convOptions(0, 2, 1, false), 1);
             return out;
         },
         [](const RefImage& in) {
             return refMap(refConv(in, w3, 6, 3, b6, 2, true, false),
                           [](float x) { return std::max(0.f, x); });
         }},
        {"conv 3x3 VALID from half-precision weights",
         [](ModelBuilder& m, int in) {
             // Each half is stored low byte first, the order a TensorFlow Lite buffer uses.
             std::vector<std::uint8_t> raw;
             for (float f : w3) {
                 const std::uint16_t h = toHalf(std::round(f * 1024) / 1024);
                 raw.push_back(static_cast<std::uint8_t>(h & 0xff));
                 raw.push_back(static_cast<std::uint8_t>(h >> 8));
             }
             const int half = m.tensor({6, 3, 3, kC}, 1, raw);
             // This tensor has no data of its own. Operator 6 fills it from the half-precision
             // constant, so the convolution gets its weights from another operator rather than
             // straight from a float buffer.
             const int w = m.tensor({6, 3, 3, kC});
             m.op(6, {half}, w);
             const int b = m.constant({6}, b6), out = m.tensor({1, kH - 2, kW - 2, 6});
             m.op(3, {in, w, b}, out, tinytflite::convOptions(1, 1, 0, false), 1);
             return out;
         },
         [](const RefImage& in) {
             // The same rounding as in the model. Without it a weight could differ by up to
             // 1/2048, and with inputs up to 4 the outputs could differ by more than 1e-4.
             std::vector<float> rounded = w3;
             for (auto& f : rounded)
                 f = std::round(f * 1024) / 1024;
             return refConv(in, rounded, 6, 3, b6, 1, false, false);
         }},
        {"depthwise 3x3 stride 2 SAME, multiplier 2",
         [](ModelBuilder& m, int in) {
             const int w = m.constant({1, 3, 3, kC * 2}, dw), b = m.constant({kC * 2}, db);
             const int out = m.tensor({1, kH / 2, kW / 2, kC * 2});
             auto o = tinytflite::convOptions(0, 2, 0, true);
             // convOptions has already stored a multiplier of 1 in field 3. This second entry
             // takes effect because FbWriter writes scalars in order and the field's vtable slot
             // keeps the last offset.
             tinytflite::scalar<std::int32_t>(o, 3, 2);
             m.op(4, {in, w, b}, out, o, 2);
             return out;
         },
         [](const RefImage& in) { return refConv(in, dw, kC * 2, 3, db, 2, true, true); }},
        {"transposed convolution with bias",
         [](ModelBuilder& m, int in) {
             const int w = m.constant({3, 2, 2, kC}, tw), b = m.constant({3}, tb);
             const int out = m.tensor({1, kH * 2, kW * 2, 3});
             std::vector<std::uint8_t> params(12);
             // With kernel and stride both 2, neighbouring kernels touch without overlapping, and
             // 8 x 8 becomes 16 x 16 with nothing cropped.
             const std::int32_t p[3] = {2, 2, 2}; // VALID, stride 2 × 2
             std::memcpy(params.data(), p, 12);
             m.op(32, {in, w, b}, out, nullptr, 0, "Convolution2DTransposeBias", params);
             return out;
         },
         [](const RefImage& in) { return refTransposeConv(in, tw, 3, 2, tb, 2); }},
        {"average pool 2x2 stride 2",
         [](ModelBuilder& m, int in) {
             auto o = tinytflite::table();
             tinytflite::scalar<std::int8_t>(o, 0, 1);
             // Fields 1 to 4 hold the strides and the filter size, which are all 2 here.
             for (int id = 1; id <= 4; ++id)
                 tinytflite::scalar<std::int32_t>(o, id, 2);
             const int out = m.tensor({1, kH / 2, kW / 2, kC});
             m.op(1, {in}, out, o, 5);
             return out;
         },
         [](const RefImage& in) { return refAveragePool(in, 2, 2); }},
        {"mean over height and width",
         [](ModelBuilder& m, int in) {
             // Axes 1 and 2 are height and width in NHWC. The output keeps them with length 1, so
             // its shape has four dimensions.
             const int axes = m.intConstant({2}, {1, 2}), out = m.tensor({1, 1, 1, kC});
             m.op(40, {in, axes}, out);
             return out;
         },
         [](const RefImage& in) { return refMean(in); }},
        {"squeeze-excite: mean, logistic, multiply by channel",
         [](ModelBuilder& m, int in) {
             const int axes = m.intConstant({2}, {1, 2}), mean = m.tensor({1, 1, 1, kC});
             m.op(40, {in, axes}, mean);
             // The gate has one value per channel, so the multiplication has to repeat it over the
             // 8 x 8 positions.
             const int gate = m.tensor({1, 1, 1, kC});
             m.op(14, {mean}, gate);
             const int out = m.tensor({1, kH, kW, kC});
             m.op(18, {in, gate}, out);
             return out;
         },
         [](const RefImage& in) {
             RefImage gate = refMap(refMean(in), [](float x) { return 1.f / (1.f + std::exp(-x)); });
             RefImage out = in;
             for (int y = 0; y < in.h; ++y)
                 for (int x = 0; x < in.w; ++x)
                     for (int k = 0; k < in.c; ++k)
                         out.at(y, x, k) *= gate.at(0, 0, k);
             return out;
         }},
        {"add and multiply of equal shapes",
         [](ModelBuilder& m, int in) {
             const int hs = m.tensor({1, kH, kW, kC});
             m.op(117, {in}, hs);
             const int sum = m.tensor({1, kH, kW, kC});
             m.op(0, {in, hs}, sum);
             const int out = m.tensor({1, kH, kW, kC});
             m.op(18, {sum, in}, out);
             return out;
         },
         [](const RefImage& in) {
             RefImage out = in;
             for (std::size_t i = 0; i < in.v.size(); ++i) {
                 // Hard-swish is x * clamp(x + 3, 0, 6) / 6. For x = 1 it gives 4/6, about 0.667,
                 // and the output is (1 + 0.667) * 1 = 1.667.
                 const float x = in.v[i], hs = x * std::clamp(x + 3.f, 0.f, 6.f) / 6.f;
                 out.v[i] = (x + hs) * x;
             }
             return out;
         }},
        {"bilinear resize ×2 with half-pixel centres",
         [](ModelBuilder& m, int in) {
             const int size = m.intConstant({2}, {kH * 2, kW * 2}), out = m.tensor({1, kH * 2, kW * 2, kC});
             auto o = tinytflite::table();
             // Field 3 switches on half-pixel centres, the sampling rule refResize follows.
             tinytflite::scalar<std::uint8_t>(o, 3, 1);
             m.op(23, {in, size}, out, o, 15);
             return out;
         },
         [](const RefImage& in) { return refResize(in, kH * 2, kW * 2); }},
        {"hard-swish, ReLU, ReLU6, logistic",
         [](ModelBuilder& m, int in) {
             int t = in;
             // Each operator reads the tensor written by the one before, so the order must match
             // the reference. For x = 2, hard-swish gives 1.667, both ReLUs leave it alone and the
             // logistic gives about 0.841.
             for (int code : {117, 19, 21, 14}) {
                 const int next = m.tensor({1, kH, kW, kC});
                 m.op(code, {t}, next);
                 t = next;
             }
             return t;
         },
         [](const RefImage& in) {
             return refMap(in, [](float x) {
                 x = x * std::clamp(x + 3.f, 0.f, 6.f) / 6.f;
                 x = std::max(0.f, x);
                 x = std::min(6.f, x);
                 return 1.f / (1.f + std::exp(-x));
             });
         }},
        {"concatenation along channels",
         [](ModelBuilder& m, int in) {
             const int relu = m.tensor({1, kH, kW, kC});
             m.op(19, {in}, relu);
             const int out = m.tensor({1, kH, kW, kC * 2});
             auto o = tinytflite::table();
             // The axis: 3 is the channel dimension of NHWC.
             tinytflite::scalar<std::int32_t>(o, 0, 3);
             m.op(2, {in, relu}, out, o, 10);
             return out;
         },
         [](const RefImage& in) {
             RefImage out(in.h, in.w, in.c * 2);
             for (int y = 0; y < in.h; ++y)
                 for (int x = 0; x < in.w; ++x)
                     for (int k = 0; k < in.c; ++k) {
                         // Channels 0 to 3 hold the input and 4 to 7 its ReLU, the order in which
                         // the operator lists its inputs.
                         out.at(y, x, k) = in.at(y, x, k);
                         out.at(y, x, k + in.c) = std::max(0.f, in.at(y, x, k));
                     }
             return out;
         }},
    };
}

} // namespace

// Builds, loads and runs a model for each case. A failed ASSERT leaves the whole test, so later
// cases are not run, while a failed EXPECT lets the loop go on.
TEST(TfliteNetworkTest, EachOperatorMatchesItsReference) {
    RefImage input(kH, kW, kC);
    // The range -4 to 4 goes past the bends of hard-swish at -3 and 3 and gives ReLU both signs.
    input.v = randomValues(input.v.size(), 7, -4.f, 4.f);
    for (const auto& c : operatorCases()) {
        SCOPED_TRACE(c.name);
        // A new builder per case restarts the tensor numbering, so the input is tensor 0 each
        // time.
        ModelBuilder m;
        const int in = m.tensor({1, kH, kW, kC});
        const int out = c.build(m, in);
        std::string error;
        auto net = TfliteNetwork::loadBytes(m.finish(in, out), &error);
        ASSERT_TRUE(net) << error;
        EXPECT_EQ(net->inputHeight(), kH);
        EXPECT_EQ(net->inputChannels(), kC);
        std::vector<int> shape;
        const auto got = net->run(input.v, &shape);
        const RefImage want = c.reference(input);
        ASSERT_EQ(shape, (std::vector<int>{1, want.h, want.w, want.c}));
        // Has to stop the test on a mismatch, because the loop below indexes want.v with got's
        // length.
        ASSERT_EQ(got.size(), want.v.size());
        float worst = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
            worst = std::max(worst, std::fabs(got[i] - want.v[i]));
        EXPECT_LE(worst, 1e-4f);
    }
}

namespace {

// A 1 x 1 convolution with two filters and zero biases. Passing another operator code keeps the
// rest of the model intact, so the code is what the loader has to object to.
std::vector<std::uint8_t> tinyConvModel(int builtin = 3) {
    ModelBuilder m;
    const int in = m.tensor({1, kH, kW, kC});
    const int w = m.constant({2, 1, 1, kC}, randomValues(2 * kC, 3)), b = m.constant({2}, {0.f, 0.f});
    const int out = m.tensor({1, kH, kW, 2});
    m.op(builtin, {in, w, b}, out, tinytflite::convOptions(0, 1, 0, false), 1);
    return m.finish(in, out);
}

} // namespace

// The models are built first, then listed with the text expected in their error. The loops at the
// end work on the bytes of a model that is known to load.
TEST(TfliteNetworkTest, BrokenFilesGiveNamedErrors) {
    const auto good = tinyConvModel();
    auto wrongMagic = good;
    // Bytes 4 to 7 hold the identifier written by FbWriter::finish.
    wrongMagic[4] = 'X';
    ModelBuilder custom;
    const int in = custom.tensor({1, kH, kW, kC}), out = custom.tensor({1, kH, kW, kC});
    custom.op(32, {in}, out, nullptr, 0, "MaxPoolingWithArgmax2D", {1, 2, 3});
    // Sizes and axes held as floats that no int can hold.
    ModelBuilder nanResize;
    const int rIn = nanResize.tensor({1, kH, kW, kC}), rOut = nanResize.tensor({1, kH * 2, kW * 2, kC});
    // constant() stores float32 where the working resize case uses intConstant(), so the loader
    // meets NaN as a size.
    nanResize.op(23, {rIn, nanResize.constant({2}, {NAN, NAN})}, rOut);
    ModelBuilder hugeAxes;
    const int mIn = hugeAxes.tensor({1, kH, kW, kC}), mOut = hugeAxes.tensor({1, 1, 1, kC});
    // 1e20 is beyond the range of int, and converting such a float to int is undefined in C++, so
    // it has to be refused before any conversion.
    hugeAxes.op(40, {mIn, hugeAxes.constant({2}, {1e20f, 2.f})}, mOut);
    // Files of a few kilobytes whose shapes alone ask for gigabytes of tensors or hours of work.
    auto costlyConv = [](int side, int channels, int outChannels, int kernel) {
        // The convolution has no bias. costlyConv(4096, 4, 64, 1) asks for 4096 * 4096 * 64
        // floats, 4 GiB, from 256 weights. costlyConv(1024, 16, 16, 32) needs 16384 products for
        // each of 16.8 million outputs, about 2.7e11.
        ModelBuilder m;
        const int in = m.tensor({1, side, side, channels});
        const int w =
            m.constant({outChannels, kernel, kernel, channels},
                       std::vector<float>(std::size_t(outChannels) * kernel * kernel * channels, 0.5f));
        const int out = m.tensor({1, side, side, outChannels});
        m.op(3, {in, w}, out, tinytflite::convOptions(0, 1, 0, false), 1);
        return m.finish(in, out);
    };
    // Cheap to compute, costly to copy: a run copies its input in and its output out.
    ModelBuilder wideInput;
    // 2048 * 2048 * 2 floats are 32 MiB of input for an output of two values.
    const int wIn = wideInput.tensor({1, 2048, 2048, 2}), wOut = wideInput.tensor({1, 1, 1, 2});
    wideInput.op(40, {wIn, wideInput.intConstant({2}, {1, 2})}, wOut);
    ModelBuilder wideOutput;
    // The reverse: 256 input values grow to 2048 * 2048 * 4 floats, 64 MiB.
    const int oIn = wideOutput.tensor({1, kH, kW, kC}), oOut = wideOutput.tensor({1, 2048, 2048, kC});
    wideOutput.op(23, {oIn, wideOutput.intConstant({2}, {2048, 2048})}, oOut);
    struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // A fragment to be found anywhere in the message, so the loader may add details around it.
        const char* error;
    } cases[] = {
        {"empty", {}, "wrong magic"},
        {"wrong magic", wrongMagic, "wrong magic"},
        {"unsupported operator", tinyConvModel(25), "unsupported operator #25"},
        {"unsupported custom operator", custom.finish(in, out),
         "unsupported custom operator 'MaxPoolingWithArgmax2D'"},
        {"resize to a NaN size", nanResize.finish(rIn, rOut),
         "RESIZE_BILINEAR size holds a value that is not"},
        {"mean over axis 1e20", hugeAxes.finish(mIn, mOut),
         "MEAN axes holds a value that is not a whole number"},
        {"4 GB of output from a 4096 x 4096 input", costlyConv(4096, 4, 64, 1), "needs too much memory"},
        {"a 32 x 32 kernel over a 1024 x 1024 input", costlyConv(1024, 16, 16, 32), "needs too much work"},
        {"the mean of a 2048 x 2048 x 2 input", wideInput.finish(wIn, wOut), "input or output is too large"},
        {"an 8 x 8 input resized to 2048 x 2048", wideOutput.finish(oIn, oOut),
         "input or output is too large"},
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2),
         "out of bounds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(TfliteNetwork::loadBytes(c.bytes, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Confirms the starting point: if the unaltered model failed to load, the refusals in the loop
    // below would prove nothing.
    ASSERT_TRUE(TfliteNetwork::loadBytes(good));

    // Every cut and every flipped byte of a good file is refused or loads; none may crash.
    for (std::size_t n = 0; n < good.size(); ++n) {
        // Declared inside the loop so that a message left from an earlier cut cannot satisfy the
        // check. The cuts run from 0 bytes to one byte short of the whole.
        std::string error;
        EXPECT_FALSE(
            TfliteNetwork::loadBytes(std::vector<std::uint8_t>(good.begin(), good.begin() + n), &error));
        EXPECT_FALSE(error.empty());
        auto flipped = good;
        // XOR with a nonzero constant changes the byte whatever its value. The load result is
        // ignored because some changes, such as one in a weight, can leave a valid model.
        flipped[n] ^= 0xA5;
        TfliteNetwork::loadBytes(flipped);
    }

    std::string error;
    EXPECT_FALSE(TfliteNetwork::loadFile("/nonexistent/model.tflite", &error));
    // Compares the whole message, so the path prefix and the wording are both fixed by this test.
    EXPECT_EQ(error, "/nonexistent/model.tflite: cannot be read");
}
