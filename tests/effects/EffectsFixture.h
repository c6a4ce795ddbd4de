/*
 * Gives render tests a route from bytes to the GPU and back: a generator makes the bytes,
 * `texture` wraps them in an image and uploads it, and `read` turns a finished target into bytes
 * again. The generators depend only on their arguments, so a test can rebuild its input when
 * computing the expected output.
 */
#pragma once
// Shared set-up of the effect render tests: the shared GPU resources (skipping without a GPU),
// images of known bytes and read-back helpers.

#include "effects/core/RenderingResources.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/CommandQueue.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace effectstest {

using namespace tintora;
using platform::graphics::Image;
using platform::graphics::ImagePtr;
using TexturePtr = std::shared_ptr<platform::gpu::Texture>;
using Bytes = std::vector<std::uint8_t>;

class EffectsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::foundation::RunLoop::main().useVirtualClock();
        // The skip returns from this SetUp only; a derived SetUp that calls it must check
        // IsSkipped() before going on.
        if (!RenderingResources::shared().device) GTEST_SKIP() << "no GPU context on this machine";
        ASSERT_TRUE(res().standardVertexFunction);
        ASSERT_TRUE(res().standardTransformVertexFunction);
    }
    static RenderingResources& res() { return RenderingResources::shared(); }

    // Opaque BGRA bytes with distinct channels.
    static Bytes opaque(int w, int h, unsigned seed = 5) {
        // A fixed seed repeats the same bytes on each run, and different seeds give unrelated
        // pictures.
        std::mt19937 rng(seed);
        Bytes v(static_cast<std::size_t>(w) * h * 4);
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>(rng() & 0xFF);
        return v;
    }
    static Bytes solid(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
        Bytes v;
        v.reserve(static_cast<std::size_t>(w) * h * 4);
        for (int i = 0; i < w * h; ++i)
            v.insert(v.end(), {b, g, r, a});
        return v;
    }
    static ImagePtr image(int w, int h, Bytes bytes) { return Image::create(w, h, std::move(bytes)); }
    TexturePtr texture(int w, int h, Bytes bytes) { return res().makeTexture(image(w, h, std::move(bytes))); }
    // A failed read-back gives an empty vector, which size and equality checks report as a
    // mismatch.
    Bytes read(const TexturePtr& t) {
        auto img = res().makeImage(t, true);
        return img ? img->pixels() : Bytes{};
    }
    // Points into `b` without a bounds check, so the vector must outlive the pointer.
    static const std::uint8_t* px(const Bytes& b, int w, int x, int y) {
        return b.data() + (static_cast<std::size_t>(y) * w + x) * 4;
    }
};

} // namespace effectstest
