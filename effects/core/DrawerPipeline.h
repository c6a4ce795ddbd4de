#pragma once
// The one render pipeline of a drawer class, built the first time any instance draws
// (thread-safe, once), and the common encoding of a drawer pass: bind the inputs, draw the
// quad as a 4-vertex triangle strip, present a drawable if given, and commit the command
// buffer only when the pass took its own. A pipeline that failed to build is never retried
// and its draws encode nothing, not even into a caller's command buffer.

#include "effects/core/RenderingResources.h"
#include "platform/gpu/GpuTypes.h"

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::gpu {
class Device;
class Drawable;
class Library;
class RenderPipelineState;
} // namespace platform::gpu

namespace tintora {

class DrawerPipeline {
public:
    struct Pass {
        std::shared_ptr<platform::gpu::Texture> target;
        platform::gpu::LoadAction loadAction = platform::gpu::LoadAction::Clear;
        platform::gpu::ClearColor clearColor{0, 0, 0, 0};
        std::vector<std::pair<int, std::shared_ptr<platform::gpu::Texture>>> textures;
        // Empty: the standard quad. Otherwise at least 8 floats (4 vertices of 2).
        std::vector<float> vertices;
        std::vector<float> texCoords;
        std::optional<Matrix4> matrix; // vertex bytes 2
        std::vector<std::pair<int, std::vector<std::uint8_t>>> fragmentBytes;
        std::vector<std::pair<int, std::vector<std::uint8_t>>> fragmentBuffers; // a new buffer each
        std::shared_ptr<platform::gpu::CommandBuffer> commandBuffer; // none: the pass takes its own
        std::shared_ptr<platform::gpu::Drawable> drawable;
    };

    enum class Blending {
        none,
        // Source over: source alpha, one minus source alpha, colour and alpha alike.
        sourceOver,
        // The per-component maximum of the pass's output and what the target holds.
        max,
    };

    // `transformVertex`: "vertex_func_transform" instead of "vertex_func". `maskBlending`: the
    // source-over blending.
    DrawerPipeline(std::string fragmentName, bool transformVertex, bool maskBlending = false);
    DrawerPipeline(std::string fragmentName, bool transformVertex, Blending blending);

    // A drawer's pipeline as it is built: the fragment, the vertex function, the blending.
    struct Kind {
        std::string fragmentName;
        bool transformVertex = false;
        Blending blending = Blending::none;
        auto operator<=>(const Kind&) const = default;
    };
    explicit DrawerPipeline(const Kind& kind);
    // A pipeline built ahead of its first use, and the formats of the textures its drawer
    // samples (by fragment texture index; BGRA8Unorm where none is given).
    struct Ahead {
        Kind kind;
        std::map<int, platform::gpu::PixelFormat> textureFormats;
        std::shared_ptr<platform::gpu::RenderPipelineState> pipeline;
        // Its drawer samples the editor's photo, whose side may be a power of two (2048).
        bool samplesPhoto = false;
    };
    // In work the device runs ahead (Device::runAhead, or the making of the device in its own
    // context: `inDeviceContext`): builds each kind's pipeline with `library`'s functions and
    // draws with it once (Ahead::textureFormats), so the driver's code generation for it
    // happens there. In the device's own context the kinds that sample the photo are drawn
    // also with sides that are powers of two (a kind of texture of its own to the driver); in
    // another context that code is not the main thread's anyway (only the driver's disk cache
    // shares it, and it does not keep those), so there they cost warm-up time for nothing.
    // Kinds that fail come back without a pipeline.
    static void buildAhead(const std::shared_ptr<platform::gpu::Device>& device,
                           const std::shared_ptr<platform::gpu::Library>& library, std::vector<Ahead>& kinds,
                           bool inDeviceContext);
    // Main thread: keeps the pipelines built ahead for the drawers that have not built theirs
    // yet; a drawer of that kind then takes its pipeline from here instead of building one.
    static void adoptAhead(std::vector<Ahead> built);

    std::shared_ptr<platform::gpu::RenderPipelineState> get();
    // False when nothing was encoded (no pipeline, queue, target or a short coordinate list).
    bool draw(const Pass& pass);

    template <class T> static std::vector<std::uint8_t> bytesOf(const T& value) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        return {p, p + sizeof(T)};
    }

private:
    std::string m_fragmentName;
    bool m_transformVertex;
    Blending m_blending;
    std::once_flag m_once;
    std::shared_ptr<platform::gpu::RenderPipelineState> m_pipeline;
};

} // namespace tintora
