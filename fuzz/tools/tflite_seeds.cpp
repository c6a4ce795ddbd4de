// Writes the tflite_model target's seed corpus: small models that reach every operator the reader
// builds, made with the same FlatBuffer writer as the reader's tests.
//   build-fuzz/fuzz/fuzz_tflite_seeds fuzz/corpus/tflite_model

#include "tests/platform/ml/TinyTflite.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

using tinytflite::ModelBuilder;

namespace {

// The output shapes below are worked out by hand from these sizes. Height and width must stay
// even, because several seeds halve them with integer division: 4 / 2 gives exactly 2.
constexpr int kSeedH = 4, kSeedW = 4, kSeedC = 2;

// Fills weights with a repeating ramp of seven values from -0.75 to 0.75 in steps of 0.25, so
// index 0 gives -0.75, index 3 gives 0, and index 7 starts again at -0.75. The remainder is cast
// to int before 3 is taken away, since an unsigned 0 - 3 would wrap round.
std::vector<float> seedValues(std::size_t n) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<float>(static_cast<int>(i % 7) - 3) / 4.f;
    return v;
}

struct Seed {
    const char* name;
    std::function<int(ModelBuilder&, int)> build; // operators after the input; the output tensor
};

const Seed kSeeds[] = {
    {"conv-relu6",
     [](ModelBuilder& m, int in) {
         // Three filters of 3 by 3 over 2 input channels take 54 values; the count passed to
         // seedValues must match the shape.
         const int w = m.constant({3, 3, 3, kSeedC}, seedValues(3 * 3 * 3 * kSeedC));
         const int b = m.constant({3}, {0.1f, 0.f, -0.1f});
         const int out = m.tensor({1, kSeedH / 2, kSeedW / 2, 3});
         m.op(3, {in, w, b}, out, tinytflite::convOptions(0, 2, 3, false), 1);
         return out;
     }},
    {"half-weights-depthwise",
     [](ModelBuilder& m, int in) {
         std::vector<std::uint8_t> raw;
         // Each of the 18 values takes two bytes, low byte first. Channels are the last dimension,
         // so even indexes give channel 0 the weight -0.5 and odd ones give channel 1 the weight
         // 1.0.
         for (int i = 0; i < 3 * 3 * kSeedC; ++i) {
             raw.push_back(0x00);
             raw.push_back(i % 2 ? 0x3c : 0xb8); // 1.0 and -0.5 in half precision
         }
         // Only the first tensor carries bytes. The second gets its contents from the next
         // operator, so the convolution's weights are not a plain constant here.
         const int half = m.tensor({1, 3, 3, kSeedC}, 1, raw), w = m.tensor({1, 3, 3, kSeedC});
         m.op(6, {half}, w);
         const int b = m.constant({kSeedC}, {0.f, 0.f}), out = m.tensor({1, kSeedH, kSeedW, kSeedC});
         m.op(4, {in, w, b}, out, tinytflite::convOptions(0, 1, 1, true), 2);
         return out;
     }},
    {"transposed-conv",
     [](ModelBuilder& m, int in) {
         const int w = m.constant({1, 2, 2, kSeedC}, seedValues(2 * 2 * kSeedC)), b = m.constant({1}, {0.f});
         const int out = m.tensor({1, kSeedH * 2, kSeedW * 2, 1});
         // This operator passes no option table; its three 32-bit settings travel as 12 raw bytes
         // instead.
         std::vector<std::uint8_t> params(12);
         const std::int32_t p[3] = {2, 2, 2};
         std::memcpy(params.data(), p, 12);
         m.op(32, {in, w, b}, out, nullptr, 0, "Convolution2DTransposeBias", params);
         return out;
     }},
    {"pool-mean-gate",
     [](ModelBuilder& m, int in) {
         auto o = tinytflite::table();
         tinytflite::scalar<std::int8_t>(o, 0, 1);
         for (int id = 1; id <= 4; ++id)
             tinytflite::scalar<std::int32_t>(o, id, 2);
         const int pooled = m.tensor({1, kSeedH / 2, kSeedW / 2, kSeedC});
         m.op(1, {in}, pooled, o, 5);
         // In the {1, height, width, channels} shape, axes 1 and 2 are height and width, so the
         // result keeps one value per channel.
         const int axes = m.intConstant({2}, {1, 2}), mean = m.tensor({1, 1, 1, kSeedC});
         m.op(40, {pooled, axes}, mean);
         const int gate = m.tensor({1, 1, 1, kSeedC});
         m.op(14, {mean}, gate);
         const int out = m.tensor({1, kSeedH / 2, kSeedW / 2, kSeedC});
         // The inputs differ in shape, {1, 2, 2, 2} against {1, 1, 1, 2}, so the one gate value of
         // each channel has to be spread over the pooled picture.
         m.op(18, {pooled, gate}, out);
         return out;
     }},
    {"activations-add-concat",
     [](ModelBuilder& m, int in) {
         int t = in;
         // Chains three operators, each reading the tensor the one before it wrote, while the
         // untouched input is kept for the sum below.
         for (int code : {117, 19, 21}) {
             const int next = m.tensor({1, kSeedH, kSeedW, kSeedC});
             m.op(code, {t}, next);
             t = next;
         }
         const int sum = m.tensor({1, kSeedH, kSeedW, kSeedC});
         m.op(0, {in, t}, sum);
         const int same = m.tensor({1, kSeedH, kSeedW, kSeedC});
         m.op(22, {sum}, same);
         auto o = tinytflite::table();
         // The value 3 is the index of the last dimension, the one that grows from 2 to 4 channels
         // in the output.
         tinytflite::scalar<std::int32_t>(o, 0, 3);
         const int out = m.tensor({1, kSeedH, kSeedW, kSeedC * 2});
         m.op(2, {in, same}, out, o, 10);
         return out;
     }},
    {"resize-logistic",
     [](ModelBuilder& m, int in) {
         const int size = m.intConstant({2}, {kSeedH * 2, kSeedW * 2});
         const int big = m.tensor({1, kSeedH * 2, kSeedW * 2, kSeedC});
         auto o = tinytflite::table();
         tinytflite::scalar<std::uint8_t>(o, 3, 1);
         m.op(23, {in, size}, big, o, 15);
         const int out = m.tensor({1, kSeedH * 2, kSeedW * 2, kSeedC});
         m.op(14, {big}, out);
         return out;
     }},
    {"float-size-and-axes", // counts and axes may be stored as floats too
     [](ModelBuilder& m, int in) {
         const int size = m.constant({2}, {kSeedH * 2.f, kSeedW * 2.f});
         const int big = m.tensor({1, kSeedH * 2, kSeedW * 2, kSeedC});
         // Unlike the seed above, this resize has no option table, so the reader must cope without
         // one.
         m.op(23, {in, size}, big);
         // The axes are also listed in descending order, which leaves the output shape the same.
         const int axes = m.constant({2}, {2.f, 1.f}), out = m.tensor({1, 1, 1, kSeedC});
         m.op(40, {big, axes}, out);
         return out;
     }},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    for (const auto& seed : kSeeds) {
        // A fresh builder for each seed keeps its tensors and operators out of the next model.
        ModelBuilder m;
        const int in = m.tensor({1, kSeedH, kSeedW, kSeedC});
        const int out = seed.build(m, in);
        const auto bytes = m.finish(in, out);
        // Binary mode keeps the bytes unaltered on every platform. The temporary stream closes at
        // the end of the statement, and an existing file of the same name is replaced.
        std::ofstream(std::filesystem::path(argv[1]) / (std::string(seed.name) + ".tflite"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
