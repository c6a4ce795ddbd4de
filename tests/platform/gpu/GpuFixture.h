/*
 * Gives the tests one round trip: make a texture from known bytes, draw it into another with a
 * pipeline from the test library, commit, and read the bytes back to compare. SetUp makes the
 * device first, since the queue, the library and the textures all come from it. encodeCopy records
 * a whole pass but leaves the commit to the caller, so a test can look at the state before it or
 * choose the order of commits. LogCapture is separate from the fixture and collects the error
 * lines of requests that are meant to be refused.
 */
#pragma once
// Shared set-up of the GPU tests: the device, its queue, the test shaders and small helpers
// to make textures of known bytes and read them back. Tests skip when no GL context exists.

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gpu/Buffer.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/CommandQueue.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Function.h"
#include "platform/gpu/Library.h"
#include "platform/gpu/RenderCommandEncoder.h"
#include "platform/gpu/RenderPassDescriptor.h"
#include "platform/gpu/RenderPipelineDescriptor.h"
#include "platform/gpu/RenderPipelineState.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureDescriptor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace gputest {

using namespace platform::gpu;

class GpuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The main run loop is shared by the whole process, so it is reset before anything of this
        // test is made.
        platform::foundation::RunLoop::main().reset();
        device = Device::createSystemDefault();
        // Skipping in SetUp also keeps the test body from running, so tests may use the device
        // without a null check.
        if (!device) GTEST_SKIP() << "no OpenGL ES 3.1 context on this machine";
        queue = device->newCommandQueue();
        // The tests' own shaders (the app ships only its own).
        library = device->newLibraryWithFile(SHADER_FIXTURES_DIR "/gpu_test.glsl");
        ASSERT_TRUE(library);
        ASSERT_TRUE(library->newFunction("gpu_test_copy")) << "test shaders missing";
    }

    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    static std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed = 7) {
        std::mt19937 rng(seed);
        std::vector<std::uint8_t> v(n);
        for (auto& b : v)
            b = static_cast<std::uint8_t>(rng() & 0xFF);
        return v;
    }
    // Opaque premultiplied BGRA with distinct channels.
    static std::vector<std::uint8_t> opaquePixels(int w, int h, unsigned seed = 3) {
        // With alpha at 255 any colour byte is a valid premultiplied value, since none can exceed
        // its alpha.
        auto v = randomBytes(static_cast<std::size_t>(w) * h * 4, seed);
        for (std::size_t i = 3; i < v.size(); i += 4)
            v[i] = 255;
        return v;
    }

    std::shared_ptr<Texture> texture(int w, int h, const std::vector<std::uint8_t>& bgra,
                                     unsigned usage = TextureUsageShaderRead | TextureUsageShaderWrite |
                                                      TextureUsageRenderTarget) {
        // A non-empty vector must hold w * h * 4 bytes in tight rows; an empty one skips the
        // upload.
        auto t = device->newTexture(TextureDescriptor::texture2D(PixelFormat::BGRA8Unorm, w, h, usage));
        if (t && !bgra.empty())
            t->replaceRegion(Region::make2D(0, 0, w, h), 0, bgra.data(), static_cast<std::size_t>(w) * 4);
        return t;
    }
    std::shared_ptr<Texture> target(int w, int h) { return texture(w, h, {}); }

    static std::vector<std::uint8_t> bytes(const std::shared_ptr<Texture>& t) {
        std::vector<std::uint8_t> out(static_cast<std::size_t>(t->width()) * t->height() *
                                      bytesPerPixel(t->pixelFormat()));
        t->getBytes(out.data(), static_cast<std::size_t>(t->width()) * bytesPerPixel(t->pixelFormat()),
                    Region::make2D(0, 0, t->width(), t->height()), 0);
        return out;
    }

    std::shared_ptr<RenderPipelineState>
    pipeline(const std::string& vertex, const std::string& fragment,
             const RenderPipelineColorAttachmentDescriptor* attachment = nullptr) {
        RenderPipelineDescriptor d;
        d.vertexFunction = library->newFunction(vertex);
        d.fragmentFunction = library->newFunction(fragment);
        if (attachment)
            d.colorAttachments[0] = *attachment;
        else
            d.colorAttachments[0].pixelFormat = PixelFormat::BGRA8Unorm;
        std::string error;
        auto p = device->newRenderPipelineState(d, &error);
        // ASSERT_TRUE needs a function returning void, so a failure here is recorded and the null
        // pipeline is still returned.
        EXPECT_TRUE(p) << error;
        return p;
    }

    // The standard quad: NDC positions with y up, texture coordinates with v down.
    static constexpr float kQuadPositions[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // Bottom-left (-1, -1) pairs with (0, 1) and top-left (-1, 1) with (0, 0), so the first source
    // row lands at the top.
    static constexpr float kQuadTexCoords[8] = {0, 1, 1, 1, 0, 0, 1, 0};

    // Draws `source` into `dst` with the copy shader at opacity `value`.
    void encodeCopy(const std::shared_ptr<CommandBuffer>& cb, const std::shared_ptr<Texture>& source,
                    const std::shared_ptr<Texture>& dst, float value, LoadAction load = LoadAction::Clear,
                    const std::shared_ptr<RenderPipelineState>& p = nullptr) {
        RenderPassDescriptor pass;
        pass.colorAttachments[0].texture = dst;
        pass.colorAttachments[0].loadAction = load;
        pass.colorAttachments[0].clearColor = {0, 0, 0, 0};
        auto e = cb->renderCommandEncoder(pass);
        // A failed assertion leaves this helper, not the test that called it.
        ASSERT_TRUE(e);
        e->setRenderPipelineState(p ? p : pipeline("gpu_test_vertex", "gpu_test_copy"));
        e->setVertexBytes(kQuadPositions, sizeof kQuadPositions, 0);
        e->setVertexBytes(kQuadTexCoords, sizeof kQuadTexCoords, 1);
        e->setFragmentTexture(source, 0);
        e->setFragmentBytes(&value, sizeof value, 0);
        e->drawPrimitives(PrimitiveType::TriangleStrip, 0, 4);
        e->endEncoding();
    }

    // Members are destroyed in reverse order, so the fixture lets go of the library and queue
    // before the device.
    std::shared_ptr<Device> device;
    std::shared_ptr<CommandQueue> queue;
    std::shared_ptr<Library> library;
};

// Captures error lines while alive.
class LogCapture {
public:
    LogCapture() {
        // The sink holds this object's address, so the destructor has to replace it before errors
        // is destroyed.
        platform::foundation::log::setSink(
            [this](platform::foundation::log::Level level, const std::string& line) {
                if (level == platform::foundation::log::Level::Error) errors.push_back(line);
            });
    }
    ~LogCapture() { platform::foundation::log::setSink({}); }
    std::vector<std::string> errors;
};

} // namespace gputest
