#include "platform/gpu/GaussianBlur.h"

#include "platform/foundation/Log.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Function.h"
#include "platform/gpu/Library.h"
#include "platform/gpu/RenderCommandEncoder.h"
#include "platform/gpu/RenderPassDescriptor.h"
#include "platform/gpu/RenderPipelineDescriptor.h"
#include "platform/gpu/RenderPipelineState.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureDescriptor.h"

#include <cmath>
#include <mutex>

namespace platform::gpu {

namespace {

constexpr int kMaxTaps = 128;
constexpr double kMinReducedSigma = 4.0;
constexpr int kMaxFactor = 32;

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

} // namespace

struct GaussianBlur::Pipelines {
    std::weak_ptr<Device> device;
    std::shared_ptr<Library> library;
    std::map<std::pair<std::string, PixelFormat>, std::shared_ptr<RenderPipelineState>> states;
    bool failed = false;

    std::shared_ptr<RenderPipelineState> get(const std::shared_ptr<Device>& d, const std::string& fragment, PixelFormat format) {
        auto key = std::make_pair(fragment, format);
        auto it = states.find(key);
        if (it != states.end())
            return it->second;
        RenderPipelineDescriptor desc;
        desc.label = "GaussianBlur " + fragment;
        desc.vertexFunction = library ? library->newFunction("gaussianQuad") : nullptr;
        desc.fragmentFunction = library ? library->newFunction(fragment) : nullptr;
        desc.colorAttachments[0].pixelFormat = format;
        std::string error;
        auto state = d->newRenderPipelineState(desc, &error);
        if (!state)
            platform::foundation::log::error("GPU: Gaussian blur pipeline: " + error);
        states[key] = state;
        return state;
    }
};

std::vector<double> GaussianBlur::kernelWeights(double sigma) {
    if (!(sigma > 0) || !std::isfinite(sigma))
        return {1.0};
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

GaussianBlur::GaussianBlur(std::shared_ptr<Device> device, float sigma)
    : m_device(std::move(device)), m_sigma(std::isfinite(sigma) && sigma > 0 ? sigma : 0.0f) {
    m_reducedSigma = m_sigma;
    while (m_factor < kMaxFactor && m_sigma / (m_factor * 2) >= kMinReducedSigma)
        m_factor *= 2;
    if (m_factor > 1) {
        const double f = m_factor;
        m_reducedSigma = std::sqrt(std::max(0.0, double(m_sigma) * m_sigma - f * f / 4.0)) / f;
    }
    if (!m_device)
        return;
    static std::mutex mutex;
    static std::shared_ptr<Pipelines> shared;
    std::lock_guard lock(mutex);
    if (!shared || shared->device.lock() != m_device) {
        shared = std::make_shared<Pipelines>();
        shared->device = m_device;
        std::string error;
        shared->library = m_device->newLibraryWithSource(std::string(kQuadVertex) + kShaders, &error, "GaussianBlur");
    }
    m_pipelines = shared;
}

std::shared_ptr<Texture> GaussianBlur::scratch(int slot, int width, int height, PixelFormat format) {
    auto& t = m_scratch[slot];
    if (!t || t->width() != width || t->height() != height || t->pixelFormat() != format)
        t = m_device->newTexture(TextureDescriptor::texture2D(format, width, height,
                                                              TextureUsageShaderRead | TextureUsageRenderTarget));
    return t;
}

void GaussianBlur::pass(const std::shared_ptr<CommandBuffer>& cb, const std::shared_ptr<RenderPipelineState>& pipeline,
                        const std::shared_ptr<Texture>& source, const std::shared_ptr<Texture>& target,
                        const std::vector<float>& uniforms) {
    if (!pipeline || !source || !target)
        return;
    RenderPassDescriptor rp;
    rp.colorAttachments[0].texture = target;
    rp.colorAttachments[0].loadAction = LoadAction::DontCare;
    auto encoder = cb->renderCommandEncoder(rp);
    if (!encoder)
        return;
    encoder->setRenderPipelineState(pipeline);
    encoder->setFragmentTexture(source, 0);
    encoder->setFragmentBytes(uniforms.data(), uniforms.size() * sizeof(float), 0);
    encoder->drawPrimitives(PrimitiveType::TriangleStrip, 0, 4);
    encoder->endEncoding();
}

void GaussianBlur::separable(const std::shared_ptr<CommandBuffer>& cb, const std::shared_ptr<Texture>& source,
                             const std::shared_ptr<Texture>& target, double sigma) {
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
    pass(cb, m_pipelines->get(m_device, "gaussianTaps", middleFormat), source, middle, uniforms(1.0 / source->width(), 0.0));
    pass(cb, m_pipelines->get(m_device, "gaussianTaps", target->pixelFormat()), middle, target,
         uniforms(0.0, 1.0 / source->height()));
}

void GaussianBlur::encode(const std::shared_ptr<CommandBuffer>& cb, const std::shared_ptr<Texture>& source,
                          const std::shared_ptr<Texture>& destination) {
    if (!m_device || !m_pipelines || !cb || !source || !destination || cb->isCommitted())
        return;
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
