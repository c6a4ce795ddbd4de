#include "platform/gpu/GaussianBlur.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Shutdown.h"
#include "platform/foundation/Trace.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Function.h"
#include "platform/gpu/GlName.h"
#include "platform/gpu/GlResources.h"
#include "platform/gpu/Library.h"
#include "platform/gpu/RenderCommandEncoder.h"
#include "platform/gpu/RenderPassDescriptor.h"
#include "platform/gpu/RenderPipelineDescriptor.h"
#include "platform/gpu/RenderPipelineState.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureDescriptor.h"

#include <GLES3/gl31.h>
// The extension header needs the core header above it.
#include <GLES2/gl2ext.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <tuple>

namespace platform::gpu {

namespace {

constexpr int kMaxTaps = 128;
constexpr double kMinReducedSigma = 3.0;
constexpr int kMaxFactor = 32;

// The separable passes' compute kernels take the radius and weights as uniforms: one kernel
// per direction and output format serves every strength. Kernels written out per radius made
// each strength a slider reached for the first time cost two compilations and, worse, the
// driver's code generation at their first dispatch (measured on the software driver: 190-330
// ms per kernel, 400-900 ms per new strength while a blur slider was dragged).
constexpr int kMaxKernelRadius = 64;
// Compiled kernels stay for as long as a blur lives; the cache holds at most
// kDefaultKernelCacheLimit (the least recently used go first), and it is emptied when the last
// blur is destroyed, so a closed screen gives the driver memory back.
constexpr std::size_t kDefaultKernelCacheLimit = 64;

const char* kQuadVertex = R"(
// @vertex gaussianQuad
out vec2 texCoord;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
    texCoord = vec2(p.x, 1.0 - p.y);
}
)";

const char* kShaders = R"(

// @fragment gaussianTaps
// params.xy: one texel along the pass direction in texture coordinates; params.z: tap count.
// taps[i].x: offset in texels, taps[i].y: weight. (One shader for every sigma: a shader per
// tap set would cost a compilation on every new blur strength.)
in vec2 texCoord;
layout(location = 0) out vec4 color;
layout(binding = 0) uniform sampler2D source;
layout(std140, binding = 0) uniform Taps {
    vec4 params;
    vec4 taps[128];
};
void main() {
    int n = int(params.z);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < n; ++i)
        sum += taps[i].y * texture(source, texCoord + taps[i].x * params.xy);
    color = sum;
}

// @fragment gaussianReduce
// params.x: the factor f (even); params.y: the margin in output pixels; params.zw: one
// source texel in texture coordinates. Each output pixel is the mean of its f x f source
// pixels, read as 2 x 2 bilinear means. The margin around the image reads the clamped
// edge, so it holds the reduction of the edge-replicated image (not a copy of the first
// reduced pixel, which would mix the edge row with the rows inside).
layout(location = 0) out vec4 color;
layout(binding = 0) uniform sampler2D source;
layout(std140, binding = 0) uniform Reduce {
    vec4 params;
};
void main() {
    float f = params.x;
    vec2 base = (floor(gl_FragCoord.xy) - params.y) * f;
    int half_ = int(f) / 2;
    vec4 sum = vec4(0.0);
    for (int j = 0; j < half_; ++j)
        for (int i = 0; i < half_; ++i)
            sum += texture(source, (base + vec2(float(2 * i + 1), float(2 * j + 1))) * params.zw);
    color = sum / float(half_ * half_);
}

// @fragment gaussianEnlarge
// reduced texture coordinate = destination texture coordinate * params.xy + params.zw.
in vec2 texCoord;
layout(location = 0) out vec4 color;
layout(binding = 0) uniform sampler2D source;
layout(std140, binding = 0) uniform Enlarge {
    vec4 params;
};
void main() {
    color = texture(source, texCoord * params.xy + params.zw);
}
)";

// Compute kernels for the separable passes. A fragment pass reads every tap from the texture
// for every pixel; on a software rasteriser that read is the whole cost. A kernel invocation
// instead produces a run of neighbouring outputs along the pass direction and reads the window
// they share (the run plus the radius on each side) once, texel by texel, adding each texel
// to every output of the run with that output's weight for it. The weights are a uniform table
// padded with zeros, indexed by the texel's place in the window less the output's, so the
// loop over the window is the same for every radius. Horizontal passes give each invocation a
// run of a row (neighbouring invocations continue the row); vertical passes give neighbouring
// invocations neighbouring columns, each walking down its own column, which keeps their reads
// side by side.
// A work group is 64 invocations across by 8 down (8 rows of a horizontal pass, 8 runs down the
// columns of a vertical one). The software driver allocates memory for every work group it
// runs, and with the process's one malloc arena (MallocPolicy.cpp) its threads wait for one
// another on that arena's lock: with groups of 64, half the CPU time of a blur went there
// (2048 x 1536, sigma 2: 100 ms of CPU and 40-45 ms against 50-56 and 30 ms with groups of
// 512, which allocate an eighth as often; larger ones measured no faster). Measured not to pay
// besides: runs of 1 to 32 outputs (shorter runs read more, longer ones spill registers), rows
// given to neighbouring invocations in the horizontal pass, and the intermediate packed one
// pixel per 32-bit unsigned texel.
constexpr int kRunAlongRows = 8;
constexpr int kRunDownColumns = 16;
constexpr int kGroup = 64;
constexpr int kGroupRows = 8;

enum class KernelOutput { Rgba8, Rgba8Swapped, Rgba16F };

int kernelRun(bool horizontal) {
    return horizontal ? kRunAlongRows : kRunDownColumns;
}

// The padded table: entry j + run - 1 weighs a window texel j places past an output's own
// start of window (j in 0..2 radius), every other entry is 0.
// `fixedRadius`: the radius a small-radius kernel is written for (0: the uniform's).
std::size_t paddedWeightCount(bool horizontal, int fixedRadius = 0) {
    const int radius = fixedRadius > 0 ? fixedRadius : kMaxKernelRadius;
    return static_cast<std::size_t>(2 * radius + 2 * kernelRun(horizontal) - 1);
}

// Full-size blurs (radius up to 18, sigma under 6) have kernels of their own beside the one
// for every radius: written for a fixed radius, the window is read texel by texel with no
// loop, each output adds only the texels of its own window, and the weights are read at fixed
// places. The loop over a uniform radius reads them at computed places and cannot skip the
// padding, which made the small blurs two to three times slower (measured on the software
// driver at 2048 x 1536: sigma 2 31 ms against 62-69, sigma 4 42-50 against 84-157). One
// kernel serves every radius up to its own, its weights padded with zeros, so the whole
// slider's range at full size needs three kernels per direction, not one per strength.
// Reduced blurs keep the uniform kernel: there it measured no faster.
constexpr int kFixedRadii[] = {6, 12, 18};

std::string kernelSource(bool horizontal, KernelOutput output, int fixedRadius = 0) {
    const int run = kernelRun(horizontal);
    const std::string runText = std::to_string(run);
    std::string s = "#version 310 es\nprecision highp float;\nprecision highp int;\n";
    s += "layout(local_size_x = " + std::to_string(kGroup) +
         ", local_size_y = " + std::to_string(kGroupRows) + ") in;\n";
    s += "layout(binding = 0) uniform highp sampler2D source;\n";
    s += std::string("layout(") + (output == KernelOutput::Rgba16F ? "rgba16f" : "rgba8") +
         ", binding = 0) writeonly uniform highp image2D target;\n";
    s += fixedRadius > 0 ? "const int radius = " + std::to_string(fixedRadius) + ";\n"
                         : "uniform int radius;\n";
    s += "uniform float weights[" + std::to_string(paddedWeightCount(horizontal, fixedRadius)) + "];\n";
    s += "void main() {\n    ivec2 size = textureSize(source, 0);\n";
    if (horizontal) {
        s += "    int y = int(gl_GlobalInvocationID.y);\n";
        s += "    int start = int(gl_GlobalInvocationID.x) * " + runText + ";\n";
        s += "    if (start >= size.x || y >= size.y) return;\n    int last = size.x - 1;\n";
    } else {
        s += "    int x = int(gl_GlobalInvocationID.x);\n";
        s += "    int start = int(gl_GlobalInvocationID.y) * " + runText + ";\n";
        s += "    if (x >= size.x || start >= size.y) return;\n    int last = size.y - 1;\n";
    }
    for (int p = 0; p < run; ++p)
        s += "    vec4 s" + std::to_string(p) + " = vec4(0.0);\n";
    if (fixedRadius > 0) {
        // Written out texel by texel: each output adds only the texels of its own window.
        const int window = run + 2 * fixedRadius;
        for (int i = 0; i < window; ++i) {
            const std::string at = "clamp(start - " + std::to_string(fixedRadius - i) + ", 0, last)";
            s += std::string("    { vec4 t = texelFetch(source, ") +
                 (horizontal ? "ivec2(" + at + ", y)" : "ivec2(x, " + at + ")") + ", 0);";
            for (int p = 0; p < run; ++p)
                if (i - p >= 0 && i - p <= 2 * fixedRadius)
                    s += " s" + std::to_string(p) + " += weights[" + std::to_string(i + run - 1 - p) +
                         "] * t;";
            s += " }\n";
        }
    } else {
        s += "    int window = " + runText + " + 2 * radius;\n";
        s += "    for (int i = 0; i < window; ++i) {\n";
        s += std::string("        vec4 t = texelFetch(source, ") +
             (horizontal ? "ivec2(clamp(start - radius + i, 0, last), y)"
                         : "ivec2(x, clamp(start - radius + i, 0, last))") +
             ", 0);\n";
        for (int p = 0; p < run; ++p)
            s += "        s" + std::to_string(p) + " += weights[i + " + std::to_string(run - 1 - p) +
                 "] * t;\n";
        s += "    }\n";
    }
    const std::string swizzle = output == KernelOutput::Rgba8Swapped ? ".bgra" : "";
    for (int p = 0; p < run; ++p) {
        const std::string pos = "start + " + std::to_string(p);
        s += "    if (" + pos + " <= last) imageStore(target, " +
             (horizontal ? "ivec2(" + pos + ", y)" : "ivec2(x, " + pos + ")") + ", s" + std::to_string(p) +
             swizzle + ");\n";
    }
    s += "}\n";
    return s;
}

// Kernels compiled in this process, where they are used and ahead of use.
std::atomic<std::size_t> g_kernelsCompiledInUse{0};
std::atomic<std::size_t> g_kernelsCompiledAhead{0};

GLuint compileKernel(const std::string& source) {
    const GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
    if (!shader) return 0;
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {0};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        platform::foundation::log::error(std::string("GPU: Gaussian blur kernel: ") + log);
        glDeleteShader(shader);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    glDeleteShader(shader);
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        platform::foundation::log::error("GPU: Gaussian blur kernel does not link");
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Guards making, counting and dropping the pipelines and kernels the blurs share: a blur may
// be destroyed (emptying the cache) on another thread than the one rendering with another.
std::mutex& gaussianSharedMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

struct GaussianBlur::Pipelines {
    std::weak_ptr<Device> device;
    std::shared_ptr<Library> library;
    std::map<std::pair<std::string, PixelFormat>, std::shared_ptr<RenderPipelineState>> states;
    bool failed = false;

    // A fragment pass of the blur into `format` storage, with this library's functions.
    RenderPipelineDescriptor passDescriptor(const std::string& fragment, PixelFormat format) const {
        RenderPipelineDescriptor desc;
        desc.label = "GaussianBlur " + fragment;
        desc.vertexFunction = library ? library->newFunction("gaussianQuad") : nullptr;
        desc.fragmentFunction = library ? library->newFunction(fragment) : nullptr;
        desc.colorAttachments[0].pixelFormat = format;
        return desc;
    }

    std::shared_ptr<RenderPipelineState> get(const std::shared_ptr<Device>& d, const std::string& fragment,
                                             PixelFormat format) {
        auto key = std::make_pair(fragment, format);
        auto it = states.find(key);
        if (it != states.end()) return it->second;
        std::string error;
        auto state = d->newRenderPipelineState(passDescriptor(fragment, format), &error);
        if (!state) platform::foundation::log::error("GPU: Gaussian blur pipeline: " + error);
        states[key] = state;
        return state;
    }

    // Compute kernels by (horizontal, output); a name of 0 marks a kernel that failed.
    // A command buffer that recorded a kernel holds it until its steps have run, so a kernel
    // dropped from here in the meantime is deleted only after its last use.
    // (horizontal, output, fixed radius or 0)
    using KernelKey = std::tuple<bool, KernelOutput, int>;
    struct CachedKernel {
        std::shared_ptr<GlName> program;
        std::uint64_t lastUse = 0;
    };
    std::map<KernelKey, CachedKernel> kernels;
    std::uint64_t useClock = 0;
    std::size_t kernelLimit = kDefaultKernelCacheLimit;
    int liveBlurs = 0;

    std::shared_ptr<GlName> kernel(const std::shared_ptr<Device>& d, bool horizontal, KernelOutput output,
                                   int fixedRadius) {
        std::lock_guard lock(gaussianSharedMutex());
        auto key = std::make_tuple(horizontal, output, fixedRadius);
        auto it = kernels.find(key);
        if (it == kernels.end()) {
            GLuint program = 0;
            if (d->makeCurrent()) {
                platform::foundation::trace::Span span("gpu.blur.kernel");
                program = compileKernel(kernelSource(horizontal, output, fixedRadius));
                ++g_kernelsCompiledInUse;
            }
            it = kernels
                     .emplace(key, Pipelines::CachedKernel{std::make_shared<GlName>(
                                       program, GlResources::deleteProgram)})
                     .first;
        }
        it->second.lastUse = ++useClock;
        auto program = it->second.program;
        trimKernels(d, kernelLimit);
        return program;
    }

    // Drops the least recently used kernels until at most `limit` remain.
    void trimKernels(const std::shared_ptr<Device>& d, std::size_t limit) {
        if (kernels.size() <= limit) return;
        // Programs are deleted in the context current on this thread: the device's.
        if (!d || !d->makeCurrent()) return;
        while (kernels.size() > limit) {
            auto oldest = kernels.begin();
            for (auto k = kernels.begin(); k != kernels.end(); ++k)
                if (k->second.lastUse < oldest->second.lastUse) oldest = k;
            kernels.erase(oldest);
        }
    }
};

// The buffer a kernel's result is copied through into BGRA storage (byte for byte). Each blur
// has its own, freed with it: one shared by every blur would keep a full-size picture's worth
// of driver memory for the rest of the process once any editor had blurred.
struct GaussianBlur::Staging {
    GlName buffer;
    std::size_t size = 0;
};

std::vector<double> GaussianBlur::kernelWeights(double sigma) {
    if (!(sigma > 0) || !std::isfinite(sigma)) return {1.0};
    const int radius = static_cast<int>(std::ceil(3.0 * sigma));
    std::vector<double> w(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        w[static_cast<std::size_t>(i + radius)] = std::exp(-0.5 * i * i / (sigma * sigma));
        sum += w[static_cast<std::size_t>(i + radius)];
    }
    for (double& v : w)
        v /= sum;
    return w;
}

void GaussianBlur::setSigma(float sigma) {
    m_sigma = std::isfinite(sigma) && sigma > 0 ? sigma : 0.0f;
    m_reducedSigma = m_sigma;
    m_factor = 1;
    while (m_factor < kMaxFactor && m_sigma / (m_factor * 2) >= kMinReducedSigma)
        m_factor *= 2;
    if (m_factor > 1) {
        const double f = m_factor;
        m_reducedSigma = std::sqrt(std::max(0.0, double(m_sigma) * m_sigma - f * f / 4.0)) / f;
    }
}

std::shared_ptr<GaussianBlur::Pipelines>& GaussianBlur::sharedPipelines() {
    static std::shared_ptr<Pipelines> shared;
    return shared;
}

GaussianBlur::GaussianBlur(std::shared_ptr<Device> device, float sigma) : m_device(std::move(device)) {
    setSigma(sigma);
    if (!m_device) return;
    std::lock_guard lock(gaussianSharedMutex());
    auto& shared = sharedPipelines();
    if (!shared || shared->device.lock() != m_device) {
        shared = std::make_shared<Pipelines>();
        shared->device = m_device;
        std::string error;
        shared->library =
            m_device->newLibraryWithSource(std::string(kQuadVertex) + kShaders, &error, "GaussianBlur");
    }
    m_pipelines = shared;
    ++m_pipelines->liveBlurs;
}

GaussianBlur::~GaussianBlur() {
    if (!m_pipelines) return;
    std::lock_guard lock(gaussianSharedMutex());
    if (--m_pipelines->liveBlurs == 0) m_pipelines->trimKernels(m_device, 0);
}

namespace {

// A texture as the device makes it (Texture::create): its storage, one level, linear filters.
GLuint aheadTexture(PixelFormat format, bool bgraStorage, int size) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    allocateTextureStorage(format, bgraStorage, size, size);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}

// One texture the kernels read (its format and whether BGRA is stored as such).
struct AheadSource {
    PixelFormat format;
    bool bgraStorage;
};

} // namespace

namespace {

// The reduced blur's fragment passes into the editors' targets: the reduction reads the picture
// (BGRA) into half floats; the enlargement reads those into the editors' RGBA blur targets.
struct AheadPass {
    const char* fragment;
    PixelFormat target, source;
    bool readsPicture; // whose sides may be powers of two (the editors' 2048)
};
constexpr AheadPass kAheadPasses[] = {
    {"gaussianReduce", PixelFormat::RGBA16Float, PixelFormat::BGRA8Unorm, true},
    {"gaussianEnlarge", PixelFormat::RGBA8Unorm, PixelFormat::RGBA16Float, false}};

} // namespace

void GaussianBlur::runKernelsAhead(const std::shared_ptr<Pipelines>& pipelines, bool bgra) {
    // What each kernel reads in `separableCompute`: the first pass the picture (BGRA
    // or RGBA storage) at full size and the half-float reduction otherwise; the second
    // pass the first's output. The driver generates code per kind of texture read. The
    // kernels of the blurs into RGBA targets (the editors'): a blur into BGRA or
    // half-float storage at full size builds its last pass's kernel at its first use.
    const AheadSource picture{PixelFormat::BGRA8Unorm, bgra}, rgba{PixelFormat::RGBA8Unorm, false},
        half{PixelFormat::RGBA16Float, false};
    struct Ahead {
        bool horizontal;
        KernelOutput output;
        int fixedRadius;
        std::vector<AheadSource> reads;
    };
    // The reduced blur's first: an editor opens at a strength that reduces.
    std::vector<Ahead> kernels{{true, KernelOutput::Rgba16F, 0, {half}},
                               {false, KernelOutput::Rgba16F, 0, {half}}};
    for (int r : kFixedRadii) {
        kernels.push_back({true, KernelOutput::Rgba8, r, {picture, rgba}});
        kernels.push_back({false, KernelOutput::Rgba8, r, {rgba}});
    }
    constexpr int kSize = 3;
    const GLuint rgbaImage = aheadTexture(PixelFormat::RGBA8Unorm, false, kSize);
    const GLuint halfImage = aheadTexture(PixelFormat::RGBA16Float, false, kSize);
    std::map<std::pair<PixelFormat, bool>, GLuint> sources;
    const std::vector<float> zeros(paddedWeightCount(false), 0.0f);
    for (const auto& k : kernels) {
        {
            std::lock_guard lock(gaussianSharedMutex());
            if (pipelines->liveBlurs == 0) break; // let go of already
            if (pipelines->kernels.count({k.horizontal, k.output, k.fixedRadius})) continue;
        }
        const GLuint program = compileKernel(kernelSource(k.horizontal, k.output, k.fixedRadius));
        if (!program) continue;
        ++g_kernelsCompiledAhead;
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "radius"), 1);
        glUniform1fv(glGetUniformLocation(program, "weights"),
                     static_cast<GLsizei>(paddedWeightCount(k.horizontal, k.fixedRadius)), zeros.data());
        const bool halfOutput = k.output == KernelOutput::Rgba16F;
        glBindImageTexture(0, halfOutput ? halfImage : rgbaImage, 0, GL_FALSE, 0, GL_WRITE_ONLY,
                           halfOutput ? GL_RGBA16F : GL_RGBA8);
        for (const auto& read : k.reads) {
            auto& source = sources[{read.format, read.bgraStorage}];
            if (!source) source = aheadTexture(read.format, read.bgraStorage, kSize);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, source);
            glBindSampler(0, 0);
            glDispatchCompute(1, 1, 1);
            glMemoryBarrier(GL_ALL_BARRIER_BITS);
        }
        glUseProgram(0);
        std::lock_guard lock(gaussianSharedMutex());
        auto key = std::make_tuple(k.horizontal, k.output, k.fixedRadius);
        if (pipelines->liveBlurs > 0 && !pipelines->kernels.count(key) &&
            pipelines->kernels.size() < pipelines->kernelLimit)
            pipelines->kernels.emplace(
                key, Pipelines::CachedKernel{std::make_shared<GlName>(program, GlResources::deleteProgram),
                                             ++pipelines->useClock});
        else
            glDeleteProgram(program);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    for (const auto& [format, name] : sources)
        glDeleteTextures(1, &name);
    glDeleteTextures(1, &rgbaImage);
    glDeleteTextures(1, &halfImage);
}

std::shared_ptr<void> GaussianBlur::buildAheadInDeviceContext(const std::shared_ptr<Device>& device) {
    if (!device || !device->isRunningAhead()) return nullptr;
    auto keeper = std::make_shared<GaussianBlur>(device, 0.0f);
    if (!keeper->m_pipelines) return nullptr;
    platform::foundation::trace::Span span("gpu.blur.ahead.device");
    // The reduction reads the picture, whose sides may be powers of two (the editors' 2048):
    // each is a kind of texture of its own to the driver.
    for (const auto& p : kAheadPasses) {
        // The app is ending: nothing more is compiled for it.
        if (platform::foundation::Shutdown::requested()) return nullptr;
        if (auto state = keeper->m_pipelines->get(device, p.fragment, p.target)) {
            state->drawOnceAhead({{0, p.source}});
            if (p.readsPicture)
                for (const auto& [w, h] : {std::pair{4, 3}, std::pair{3, 4}, std::pair{4, 4}})
                    state->drawOnceAhead({{0, p.source}}, w, h);
        }
    }
    runKernelsAhead(keeper->m_pipelines, device->gl().bgraTextures);
    return keeper;
}

std::shared_ptr<void> GaussianBlur::buildKernelsAhead(const std::shared_ptr<Device>& device,
                                                      std::function<void()> done) {
    auto finish = [done = std::move(done)](bool) {
        if (done) done();
    };
    if (!device || !device->makeCurrent()) {
        platform::foundation::dispatch::main().async([finish] { finish(false); });
        return nullptr;
    }
    auto keeper = std::make_shared<GaussianBlur>(device, 0.0f);
    std::shared_ptr<Pipelines> pipelines = keeper->m_pipelines;
    const bool bgra = device->gl().bgraTextures;
    // The reduced blur's fragment passes not built yet (buildAheadInDeviceContext), built ahead in the
    // background context and handed to the blurs on the main queue (the blurs' pipelines are
    // the main thread's).
    using PassKey = std::pair<std::string, PixelFormat>;
    std::vector<AheadPass> missing;
    for (const auto& p : kAheadPasses)
        if (!pipelines->states.count({p.fragment, p.target})) missing.push_back(p);
    auto passes = std::make_shared<std::vector<std::pair<PassKey, std::shared_ptr<RenderPipelineState>>>>();
    auto handOver = [finish, passes, weak = std::weak_ptr<Pipelines>(pipelines)](bool ran) {
        if (auto shared = weak.lock())
            for (auto& [key, state] : *passes)
                if (state) shared->states.emplace(key, std::move(state));
        passes->clear();
        finish(ran);
    };
    device->runAhead(
        [pipelines, bgra, passes, missing] {
            platform::foundation::trace::Span span("gpu.blur.kernels.ahead");
            if (auto d = pipelines->device.lock())
                for (const auto& p : missing) {
                    if (platform::foundation::Shutdown::requested()) return;
                    auto state = d->newRenderPipelineState(pipelines->passDescriptor(p.fragment, p.target));
                    if (state) state->drawOnceAhead({{0, p.source}});
                    passes->emplace_back(PassKey{p.fragment, p.target}, std::move(state));
                }
            runKernelsAhead(pipelines, bgra);
        },
        handOver);
    return keeper;
}

GaussianBlur::KernelCompilations GaussianBlur::kernelCompilations() {
    return {g_kernelsCompiledInUse.load(), g_kernelsCompiledAhead.load()};
}

std::size_t GaussianBlur::cachedKernelCount(const std::shared_ptr<Device>& device) {
    std::lock_guard lock(gaussianSharedMutex());
    const auto& shared = sharedPipelines();
    return shared && device && shared->device.lock() == device ? shared->kernels.size() : 0;
}

void GaussianBlur::setKernelCacheLimit(const std::shared_ptr<Device>& device, std::size_t limit) {
    GaussianBlur holder(device, 0); // makes the device's shared pipelines if none exist yet
    std::lock_guard lock(gaussianSharedMutex());
    if (!holder.m_pipelines) return;
    holder.m_pipelines->kernelLimit = limit;
    holder.m_pipelines->trimKernels(device, limit);
}

std::shared_ptr<Texture> GaussianBlur::scratch(int slot, int width, int height, PixelFormat format,
                                               unsigned usage) {
    auto& t = m_scratch[std::make_tuple(slot, width, height)];
    if (!t || t->width() != width || t->height() != height || t->pixelFormat() != format ||
        t->usage() != usage)
        t = m_device->newTexture(TextureDescriptor::texture2D(format, width, height, usage));
    return t;
}

void GaussianBlur::pass(const std::shared_ptr<CommandBuffer>& cb,
                        const std::shared_ptr<RenderPipelineState>& pipeline,
                        const std::shared_ptr<Texture>& source, const std::shared_ptr<Texture>& target,
                        const std::vector<float>& uniforms) {
    if (!pipeline || !source || !target) return;
    RenderPassDescriptor rp;
    rp.colorAttachments[0].texture = target;
    rp.colorAttachments[0].loadAction = LoadAction::DontCare;
    auto encoder = cb->renderCommandEncoder(rp);
    if (!encoder) return;
    encoder->setRenderPipelineState(pipeline);
    encoder->setFragmentTexture(source, 0);
    encoder->setFragmentBytes(uniforms.data(), uniforms.size() * sizeof(float), 0);
    encoder->drawPrimitives(PrimitiveType::TriangleStrip, 0, 4);
    encoder->endEncoding();
}

bool GaussianBlur::separableCompute(const std::shared_ptr<CommandBuffer>& cb,
                                    const std::shared_ptr<Texture>& source,
                                    const std::shared_ptr<Texture>& target, double sigma) {
    const PixelFormat format = target->pixelFormat();
    if (format != PixelFormat::BGRA8Unorm && format != PixelFormat::RGBA8Unorm &&
        format != PixelFormat::RGBA16Float)
        return false;
    const std::vector<double> w = kernelWeights(sigma);
    const int radius = static_cast<int>(w.size() / 2);
    if (radius > kMaxKernelRadius) return false;
    // Full size: an 8-bit intermediate (rounding there moves the result by at most half a
    // level). Reduced sizes keep half floats: their rounding would be enlarged with the image.
    const bool half = m_factor > 1;
    const KernelOutput middleOutput = half ? KernelOutput::Rgba16F : KernelOutput::Rgba8;
    // BGRA storage cannot be a kernel's image: the last pass writes the colour swapped into an
    // RGBA8 texture whose bytes are then copied as they are into the target.
    const bool viaStaging = target->needsImageShadow();
    const KernelOutput lastOutput = viaStaging                           ? KernelOutput::Rgba8Swapped
                                    : format == PixelFormat::RGBA16Float ? KernelOutput::Rgba16F
                                                                         : KernelOutput::Rgba8;
    // Full size: the kernel written for the smallest fixed radius that covers this one.
    int fixedRadius = 0;
    for (int r : kFixedRadii)
        if (!half && !fixedRadius && radius <= r) fixedRadius = r;
    const auto horizontal = m_pipelines->kernel(m_device, true, middleOutput, fixedRadius);
    const auto vertical = m_pipelines->kernel(m_device, false, lastOutput, fixedRadius);
    if (!horizontal || !*horizontal || !vertical || !*vertical) return false;
    const int width = source->width(), height = source->height();
    const unsigned usage = TextureUsageShaderRead | TextureUsageShaderWrite | TextureUsageRenderTarget;
    auto middle = scratch(1, width, height, half ? PixelFormat::RGBA16Float : PixelFormat::RGBA8Unorm, usage);
    auto out = viaStaging ? scratch(4, width, height, PixelFormat::RGBA8Unorm, usage) : target;
    if (!middle || !out) return false;
    // The padded tables of both passes (see kernelSource).
    auto padded = [&](bool horizontal) {
        // A fixed-radius kernel's window is wider than this radius's by the difference on each
        // side: the weights start that much further in.
        std::vector<float> table(paddedWeightCount(horizontal, fixedRadius), 0.0f);
        const std::size_t offset = static_cast<std::size_t>(kernelRun(horizontal) - 1 +
                                                            (fixedRadius > 0 ? fixedRadius - radius : 0));
        for (std::size_t j = 0; j < w.size(); ++j)
            table[offset + j] = static_cast<float>(w[j]);
        return table;
    };
    const std::vector<float> rowWeights = padded(true), columnWeights = padded(false);
    if (viaStaging && !m_staging) m_staging = std::make_shared<Staging>();
    auto staging = m_staging;
    cb->record([=] {
        auto pass = [&](const std::shared_ptr<GlName>& kernel, const std::vector<float>& weights,
                        const std::shared_ptr<Texture>& from, const std::shared_ptr<Texture>& to,
                        GLuint groupsX, GLuint groupsY) {
            const GLuint program = kernel->get();
            glUseProgram(program);
            glUniform1i(glGetUniformLocation(program, "radius"), radius);
            glUniform1fv(glGetUniformLocation(program, "weights"), static_cast<GLsizei>(weights.size()),
                         weights.data());
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, from->glName());
            glBindSampler(0, 0);
            glBindImageTexture(0, to->imageName(), 0, GL_FALSE, 0, GL_WRITE_ONLY, to->imageFormat());
            glDispatchCompute(groupsX, groupsY, 1);
            glMemoryBarrier(GL_ALL_BARRIER_BITS);
        };
        const auto runs = [](int n, int run) { return static_cast<GLuint>((n + run - 1) / run); };
        const auto groups = [](GLuint n, int size) { return (n + static_cast<GLuint>(size) - 1) / size; };
        pass(horizontal, rowWeights, source, middle, groups(runs(width, kRunAlongRows), kGroup),
             groups(static_cast<GLuint>(height), kGroupRows));
        pass(vertical, columnWeights, middle, out, groups(static_cast<GLuint>(width), kGroup),
             groups(runs(height, kRunDownColumns), kGroupRows));
        if (out == target) return;
        const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
        if (!staging->buffer) {
            GLuint name = 0;
            glGenBuffers(1, &name);
            staging->buffer = GlName(name, GlResources::deleteBuffer);
            staging->size = 0;
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, staging->buffer.get());
        if (staging->size < bytes) {
            glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_COPY);
            staging->size = bytes;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, out->framebuffer());
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, staging->buffer.get());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glBindTexture(GL_TEXTURE_2D, target->glName());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    });
    return true;
}

void GaussianBlur::separable(const std::shared_ptr<CommandBuffer>& cb, const std::shared_ptr<Texture>& source,
                             const std::shared_ptr<Texture>& target, double sigma) {
    if (separableCompute(cb, source, target, sigma)) return;
    // Adjacent taps are paired into one bilinear read at their weighted position.
    const std::vector<double> w = kernelWeights(sigma);
    const int radius = static_cast<int>(w.size() / 2);
    std::vector<std::pair<double, double>> taps; // offset, weight
    taps.emplace_back(0.0, w[static_cast<std::size_t>(radius)]);
    for (int k = 1; k <= radius; k += 2) {
        const double a = w[static_cast<std::size_t>(radius + k)];
        const double b = k + 1 <= radius ? w[static_cast<std::size_t>(radius + k + 1)] : 0.0;
        const double offset = (k * a + (k + 1) * b) / (a + b);
        taps.emplace_back(offset, a + b);
        taps.emplace_back(-offset, a + b);
    }
    if (static_cast<int>(taps.size()) > kMaxTaps) {
        platform::foundation::log::error("GPU: Gaussian blur kernel too wide");
        return;
    }
    // Full size: an 8-bit intermediate (the rasteriser's fast path; rounding there moves the
    // result by at most half a level). Reduced sizes keep half floats: their rounding would
    // be enlarged with the image.
    const PixelFormat middleFormat = m_factor == 1 ? PixelFormat::BGRA8Unorm : PixelFormat::RGBA16Float;
    auto middle = scratch(1, source->width(), source->height(), middleFormat);
    auto uniforms = [&](double stepX, double stepY) {
        std::vector<float> u(4 + 4 * taps.size(), 0.0f);
        u[0] = static_cast<float>(stepX);
        u[1] = static_cast<float>(stepY);
        u[2] = static_cast<float>(taps.size());
        for (std::size_t i = 0; i < taps.size(); ++i) {
            u[4 + 4 * i] = static_cast<float>(taps[i].first);
            u[4 + 4 * i + 1] = static_cast<float>(taps[i].second);
        }
        return u;
    };
    pass(cb, m_pipelines->get(m_device, "gaussianTaps", middleFormat), source, middle,
         uniforms(1.0 / source->width(), 0.0));
    pass(cb, m_pipelines->get(m_device, "gaussianTaps", target->pixelFormat()), middle, target,
         uniforms(0.0, 1.0 / source->height()));
}

void GaussianBlur::encode(const std::shared_ptr<CommandBuffer>& cb, const std::shared_ptr<Texture>& source,
                          const std::shared_ptr<Texture>& destination) {
    if (!m_device || !m_pipelines || !cb || !source || !destination || cb->isCommitted()) return;
    if (source->width() != destination->width() || source->height() != destination->height()) {
        platform::foundation::log::error("GPU: Gaussian blur needs a destination of the source's size");
        return;
    }
    if (m_factor == 1) {
        separable(cb, source, destination, m_sigma);
        return;
    }
    const int f = m_factor;
    const int w = source->width(), h = source->height();
    const int margin = 1;
    const int rw = (w + f - 1) / f + 2 * margin, rh = (h + f - 1) / f + 2 * margin;
    auto reduced = scratch(2, rw, rh, PixelFormat::RGBA16Float);
    auto blurred = scratch(3, rw, rh, PixelFormat::RGBA16Float);
    pass(cb, m_pipelines->get(m_device, "gaussianReduce", PixelFormat::RGBA16Float), source, reduced,
         {static_cast<float>(f), static_cast<float>(margin), 1.0f / w, 1.0f / h});
    separable(cb, reduced, blurred, m_reducedSigma);
    pass(cb, m_pipelines->get(m_device, "gaussianEnlarge", destination->pixelFormat()), blurred, destination,
         {static_cast<float>(double(w) / (double(f) * rw)), static_cast<float>(double(h) / (double(f) * rh)),
          static_cast<float>(double(margin) / rw), static_cast<float>(double(margin) / rh)});
}

} // namespace platform::gpu
