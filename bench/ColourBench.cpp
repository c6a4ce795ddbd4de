// What honouring a photo's colour profile costs when it is opened: a 12-MP phone photo tagged
// Display P3 (the packaged astronaut enlarged to 4032 x 3024, JPEG quality 90, with the P3
// profile of the colour fixtures).
//
//   colour/p3_jpeg_decode_12mp/ours              the tagged file decoded and converted into sRGB
//   colour/p3_jpeg_decode_12mp/peer-untagged     the same file without its profile: decode only
//                                                (goal: ours at most 1.25 x this)
//   colour/p3_to_srgb_12mp/ours                  the conversion alone, in place on the decoded
//                                                pixels (P3 is a matrix-shaper profile: our
//                                                hand conversion)
//   colour/p3_to_srgb_12mp/peer-engine           the colour engine's own 8-bit transform of the
//                                                same profile, as the app used it before
//   colour/p3_to_srgb_12mp/peer-hand-loop        the same maths by hand, one pixel at a time:
//                                                sRGB curve by table, P3 → sRGB matrix in
//                                                floats, sRGB encoding by a 4096-entry table
//
// All cases use every core (the conversion runs in bands on the global pool). Each also
// reports cpu_ms, the CPU time of all the process's threads for one pass: on a machine whose
// cores are busy, the conversion cannot hide beside the decode, and this shows what it costs.

#include "platform/graphics/ColourManagement.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"

#include "bench/ProcessCpu.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace platform::graphics;

namespace {

constexpr int kWidth = 4032, kHeight = 3024;

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ImageCodec::readFile(path, bytes, error)) std::fprintf(stderr, "%s\n", error.c_str());
    return bytes;
}

// Where a JPEG's APP2 "ICC_PROFILE" segment starts, and its length with its marker.
std::pair<std::size_t, std::size_t> iccSegment(const std::vector<std::uint8_t>& jpeg) {
    static const char kTag[] = "ICC_PROFILE";
    auto at = std::search(jpeg.begin(), jpeg.end(), kTag, kTag + 11);
    if (at == jpeg.end() || at - jpeg.begin() < 4) return {0, 0};
    const std::size_t start = static_cast<std::size_t>(at - jpeg.begin()) - 4;
    return {start, 2 + ((std::size_t(jpeg[start + 2]) << 8) | jpeg[start + 3])};
}

struct Photos {
    std::vector<std::uint8_t> tagged, untagged, profile;
    ImagePtr decoded; // the untagged decode: the stored values
};

const Photos& photos() {
    static const Photos p = [] {
        Photos out;
        const std::string resources = TINTORA_RESOURCES_DIR;
        auto astronaut = ImageCodec::decodeFile(resources + "/SamplePhotos/astronaut.png");
        if (!astronaut) return out;
        const auto written = ImageCodec::jpegData(ImageUtils::resize(astronaut.image, kWidth, kHeight), 0.9);
        const auto p3 = readBytes(resources + "/../tests/fixtures/colour/p3.jpg");
        const auto [at, length] = iccSegment(written);
        const auto [p3At, p3Length] = iccSegment(p3);
        if (length == 0 || p3Length == 0) return out;
        out.untagged.assign(written.begin(), written.begin() + static_cast<long>(at));
        out.untagged.insert(out.untagged.end(), written.begin() + static_cast<long>(at + length),
                            written.end());
        out.tagged.assign(written.begin(), written.begin() + static_cast<long>(at));
        out.tagged.insert(out.tagged.end(), p3.begin() + static_cast<long>(p3At),
                          p3.begin() + static_cast<long>(p3At + p3Length));
        out.tagged.insert(out.tagged.end(), written.begin() + static_cast<long>(at + length), written.end());
        // The profile itself: one APP2 piece, after "ICC_PROFILE\0", its number and the count.
        out.profile.assign(p3.begin() + static_cast<long>(p3At + 4 + 14),
                           p3.begin() + static_cast<long>(p3At + p3Length));
        out.decoded = ImageCodec::decode(out.untagged).image;
        return out;
    }();
    return p;
}

using bench::processCpuMs;

// The CPU time of all threads over the timed passes, per pass.
struct CpuTime {
    double start = processCpuMs(), paused = 0;
    void pause() { paused -= processCpuMs(); }
    void resume() { paused += processCpuMs(); }
    void report(benchmark::State& state) const {
        if (state.iterations() > 0)
            state.counters["cpu_ms"] = (processCpuMs() - start - paused) / double(state.iterations());
    }
};

void decodeCase(benchmark::State& state, bool tagged) {
    const auto& bytes = tagged ? photos().tagged : photos().untagged;
    if (bytes.empty()) {
        state.SkipWithError("the test photo could not be made");
        return;
    }
    CpuTime cpu;
    for (auto _ : state) {
        auto r = ImageCodec::decode(bytes);
        if (!r) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r.image->data());
    }
    cpu.report(state);
}

enum class Converter { Ours, Engine, HandLoop };

// A fresh copy of the stored pixels for every pass (copied outside the timing).
void convertCase(benchmark::State& state, Converter converter) {
    const auto& p = photos();
    if (!p.decoded) {
        state.SkipWithError("the test photo could not be made");
        return;
    }
    ColourDescription description;
    description.icc = p.profile;
    auto conversion = ColourConversion::prepare(description, ColourSource::Rgb, "bench");
    if (!conversion) {
        state.SkipWithError("the P3 profile was not taken");
        return;
    }
    // The hand loop's tables and matrix: P3 and sRGB share D65 white, so linear P3 goes to
    // linear sRGB by one matrix.
    float toLinear[256];
    for (int i = 0; i < 256; ++i) {
        const double v = i / 255.0;
        toLinear[i] = static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    std::uint8_t toEncoded[4096];
    for (int i = 0; i < 4096; ++i) {
        const double v = i / 4095.0;
        const double e = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
        toEncoded[i] = static_cast<std::uint8_t>(std::lround(std::clamp(e, 0.0, 1.0) * 255));
    }
    const float m[3][3] = {
        {1.2249f, -0.2247f, 0.0f}, {-0.0420f, 1.0419f, 0.0f}, {-0.0197f, -0.0786f, 1.0979f}};
    // The engine's transform as the app made it for every profile before the hand path.
    cmsHPROFILE profile =
        cmsOpenProfileFromMem(p.profile.data(), static_cast<cmsUInt32Number>(p.profile.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM engine = cmsCreateTransform(profile, TYPE_BGRA_8, srgb, TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                              cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE);
    cmsCloseProfile(profile);
    cmsCloseProfile(srgb);
    if (!engine) {
        state.SkipWithError("the colour engine refused the P3 profile");
        return;
    }
    std::vector<std::uint8_t> pixels(p.decoded->byteCount());
    const std::size_t stride = std::size_t(kWidth) * 4;
    CpuTime cpu;
    for (auto _ : state) {
        state.PauseTiming();
        cpu.pause();
        std::memcpy(pixels.data(), p.decoded->data(), pixels.size());
        cpu.resume();
        state.ResumeTiming();
        if (converter == Converter::Ours) {
            conversion->convertRows(pixels.data(), kWidth, kHeight, stride);
        } else if (converter == Converter::Engine) {
            ImageUtils::parallelRows(
                kHeight,
                [&](int y0, int y1) {
                    std::uint8_t* rows = pixels.data() + std::size_t(y0) * stride;
                    const auto s = static_cast<cmsUInt32Number>(stride);
                    cmsDoTransformLineStride(engine, rows, rows, kWidth,
                                             static_cast<cmsUInt32Number>(y1 - y0), s, s, 0, 0);
                },
                std::max(16, (1 << 17) / kWidth));
        } else {
            ImageUtils::parallelRows(
                kHeight,
                [&](int y0, int y1) {
                    for (int y = y0; y < y1; ++y) {
                        std::uint8_t* px = pixels.data() + std::size_t(y) * stride;
                        for (int x = 0; x < kWidth; ++x, px += 4) {
                            const float b = toLinear[px[0]], g = toLinear[px[1]], r = toLinear[px[2]];
                            const float out[3] = {m[0][0] * r + m[0][1] * g + m[0][2] * b,
                                                  m[1][0] * r + m[1][1] * g + m[1][2] * b,
                                                  m[2][0] * r + m[2][1] * g + m[2][2] * b};
                            for (int c = 0; c < 3; ++c) {
                                const int i =
                                    static_cast<int>(std::clamp(out[c], 0.0f, 1.0f) * 4095.0f + 0.5f);
                                px[2 - c] = toEncoded[i];
                            }
                        }
                    }
                },
                std::max(16, (1 << 17) / kWidth));
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    cpu.report(state);
    cmsDeleteTransform(engine);
}

template <typename Arg> void add(const std::string& name, void (*fn)(benchmark::State&, Arg), Arg arg) {
    benchmark::RegisterBenchmark(name.c_str(), fn, arg)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
}

} // namespace

int main(int argc, char** argv) {
    // As in the other codec benches: keep freed memory, so page faults do not swamp the times.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    add("colour/p3_jpeg_decode_12mp/ours", decodeCase, true);
    add("colour/p3_jpeg_decode_12mp/peer-untagged", decodeCase, false);
    add("colour/p3_to_srgb_12mp/ours", convertCase, Converter::Ours);
    add("colour/p3_to_srgb_12mp/peer-engine", convertCase, Converter::Engine);
    add("colour/p3_to_srgb_12mp/peer-hand-loop", convertCase, Converter::HandLoop);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
