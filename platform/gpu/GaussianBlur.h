#pragma once
// A Gaussian blur image filter with clamp edges (pixels outside the source repeat the edge,
// so edges do not darken). Support is ±ceil(3 sigma), weights normalised.
//
// Small sigmas run as two separable passes at full size (compute kernels in which each
// invocation reads the window of its run of outputs once, one kernel per direction whatever
// the strength, 8-bit intermediate; where compute is unavailable, fragment passes with paired
// taps read through bilinear filtering). From sigma 6 on, the blur runs on a
// reduced copy: a box reduction by f (a power of two keeping at least 3 reduced pixels of
// sigma), the separable blur at sqrt(sigma^2 - f^2/4) / f (the reduction and the bilinear
// enlargement add f^2/4 of variance), and a bilinear enlargement to the destination. The
// reduced copy has a one-pixel margin holding the reduction of the edge-replicated image,
// so clamp edges match the full-size blur even where single edge pixels differ a lot. On
// 8-bit images this stays within 2 levels of the exact blur (PSNR over 45 dB).

#include "platform/gpu/GpuTypes.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace platform::gpu {

class CommandBuffer;
class Device;
class RenderPipelineState;
class Texture;

class GaussianBlur {
public:
    enum class EdgeMode { Clamp };

    GaussianBlur(std::shared_ptr<Device> device, float sigma);
    // The last blur of a device to go empties the kernel cache its blurs shared.
    ~GaussianBlur();
    GaussianBlur(const GaussianBlur&) = delete;
    GaussianBlur& operator=(const GaussianBlur&) = delete;
    float sigma() const { return m_sigma; }
    // Changes the strength; the scratch textures made so far stay for reuse (one set per
    // working size), so a run of new strengths allocates nothing once each size has been seen.
    void setSigma(float sigma);
    EdgeMode edgeMode() const { return EdgeMode::Clamp; }
    // The reduction factor used for this sigma (1 = full size).
    int reductionFactor() const { return m_factor; }

    // Encodes the blur of `source` into `destination` (the same size; any colour format the
    // device renders to). Nothing is encoded without a device, textures or matching sizes.
    void encode(const std::shared_ptr<CommandBuffer>& commandBuffer, const std::shared_ptr<Texture>& source,
                const std::shared_ptr<Texture>& destination);

    // Normalised weights of taps -radius..radius (radius = ceil(3 sigma)); {1} for sigma <= 0.
    static std::vector<double> kernelWeights(double sigma);

    // Builds every kernel the blurs run (and the reduced blur's fragment passes into the
    // editors' targets) ahead of their first use, on the device's background
    // thread (Device::runAhead): each is compiled there and run once on a few pixels of each
    // kind of texture the blurs read with it, so that the driver's code generation for it
    // happens there as well, not in the first frame of a blur. The kernels go into the cache
    // the blurs share and stay there while the returned handle is held (the last blur to go
    // does not empty the cache meanwhile). Main thread; returns at once; `done` runs on the
    // main queue afterwards (also when nothing could be built).
    static std::shared_ptr<void> buildKernelsAhead(const std::shared_ptr<Device>& device,
                                                   std::function<void()> done = {});
    // The same kernels and passes, built and run once in the device's own context before the
    // main thread has the device
    // (Device::prepareSystemDefault's `prepared`): a driver generates a program's code per
    // context, so the main thread's first blur then generates none. What it built stays while
    // the returned handle is held (hand it to the main thread). Nothing elsewhere.
    static std::shared_ptr<void> buildAheadInDeviceContext(const std::shared_ptr<Device>& device);
    // Kernels compiled so far in this process: on the thread using them (the device's), and
    // ahead of use on the background thread.
    struct KernelCompilations {
        std::size_t inUse = 0;
        std::size_t ahead = 0;
    };
    static KernelCompilations kernelCompilations();

    // The compiled kernels the blurs of `device` share right now (0 for another device).
    static std::size_t cachedKernelCount(const std::shared_ptr<Device>& device);
    // How many kernels that cache keeps at most (the least recently used go first); the
    // default holds every kernel a blur reaches (one per direction and output format).
    static void setKernelCacheLimit(const std::shared_ptr<Device>& device, std::size_t limit);

private:
    struct Pipelines;
    struct Staging;
    static std::shared_ptr<Pipelines>& sharedPipelines();
    // The kernels' build and one run each, in the context current on the calling thread.
    static void runKernelsAhead(const std::shared_ptr<Pipelines>& pipelines, bool bgra);
    std::shared_ptr<Texture> scratch(int slot, int width, int height, PixelFormat format,
                                     unsigned usage = TextureUsageShaderRead | TextureUsageRenderTarget);
    void pass(const std::shared_ptr<CommandBuffer>& cb, const std::shared_ptr<RenderPipelineState>& pipeline,
              const std::shared_ptr<Texture>& source, const std::shared_ptr<Texture>& target,
              const std::vector<float>& uniforms);
    void separable(const std::shared_ptr<CommandBuffer>& cb, const std::shared_ptr<Texture>& source,
                   const std::shared_ptr<Texture>& target, double sigma);
    // The two passes as compute kernels; false when they cannot run (nothing encoded then).
    bool separableCompute(const std::shared_ptr<CommandBuffer>& cb, const std::shared_ptr<Texture>& source,
                          const std::shared_ptr<Texture>& target, double sigma);

    std::shared_ptr<Device> m_device;
    float m_sigma = 0;
    int m_factor = 1;
    double m_reducedSigma = 0;
    std::shared_ptr<Pipelines> m_pipelines;
    std::shared_ptr<Staging> m_staging;
    // By slot and size.
    std::map<std::tuple<int, int, int>, std::shared_ptr<Texture>> m_scratch;
};

} // namespace platform::gpu
