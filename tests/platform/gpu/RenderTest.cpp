/*
 * Checks command buffers, render passes and pipelines by drawing into small textures and reading
 * the bytes back. Most tests follow the same path: record a pass in a command buffer, commit it,
 * then compare pixels with values worked out by hand. Sizes and colours are chosen so that a flip,
 * a swapped channel or a wrong order changes the result. The last tests cover pipelines built
 * ahead of use, refused requests and the life of a command buffer, where status, counters and
 * logged errors are compared too.
 */
#include "GpuFixture.h"

#include "platform/foundation/Dispatch.h"
#include "platform/gpu/SamplerState.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace gputest {

class RenderTest : public GpuFixture {
protected:
    // Records a pass with no draw: the load action alone does the clearing. The encoder is ended
    // here, but the caller must commit before the texture changes.
    void clear(const std::shared_ptr<CommandBuffer>& cb, const std::shared_ptr<Texture>& t, ClearColor c) {
        RenderPassDescriptor pass;
        pass.colorAttachments[0].texture = t;
        pass.colorAttachments[0].loadAction = LoadAction::Clear;
        pass.colorAttachments[0].clearColor = c;
        auto e = cb->renderCommandEncoder(pass);
        ASSERT_TRUE(e);
        e->endEncoding();
    }
};

TEST_F(RenderTest, ClearTakesEffectOnlyWhenCommitted) {
    auto pixels = opaquePixels(6, 5);
    auto t = texture(6, 5, pixels);
    auto cb = queue->commandBuffer();
    clear(cb, t, {0, 0, 0, 1});
    // The pass is recorded but not committed, so the texture must still hold its uploaded pixels.
    EXPECT_EQ(bytes(t), pixels);
    cb->commit();
    auto after = bytes(t);
    for (std::size_t i = 0; i < after.size(); i += 4)
        ASSERT_EQ((std::vector<std::uint8_t>(after.begin() + i, after.begin() + i + 4)),
                  (std::vector<std::uint8_t>{0, 0, 0, 255}));
    // Clear colours are (r, g, b, a); bytes read back B, G, R, A.
    cb = queue->commandBuffer();
    // Green is 0.5 * 255 = 127.5, which may round either way, so it is compared with a tolerance
    // of 1; the values 0 and 1 must be exact.
    clear(cb, t, {1, 0.5, 0, 1});
    cb->commit();
    auto p = bytes(t);
    EXPECT_EQ(p[0], 0);
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[3], 255);
}

TEST_F(RenderTest, CopyAtValueOneIsExactAndUpright) {
    // Unequal odd sides and random pixels make a swapped width and height, a flip or a shifted row
    // show up as a mismatch.
    const int w = 37, h = 23;
    auto pixels = opaquePixels(w, h);
    auto src = texture(w, h, pixels);
    auto dst = target(w, h);
    auto cb = queue->commandBuffer();
    encodeCopy(cb, src, dst, 1.0f);
    cb->commit();
    EXPECT_TRUE(bytes(dst) == pixels);
}

TEST_F(RenderTest, CopyAtHalfValueHalvesPremultipliedColour) {
    // Premultiplied colour fades by scaling all four channels: 200, 100 and 50 become 100, 50 and
    // 25, and alpha 255 becomes 127.5, within 1 of the expected 128.
    std::vector<std::uint8_t> px = {200, 100, 50, 255};
    auto src = texture(1, 1, px);
    auto dst = target(1, 1);
    auto cb = queue->commandBuffer();
    encodeCopy(cb, src, dst, 0.5f);
    cb->commit();
    auto out = bytes(dst);
    const int expected[4] = {100, 50, 25, 128};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], expected[i], 1) << i;
}

TEST_F(RenderTest, PassesOfOneQueueRunInCommitOrder) {
    auto a = texture(4, 4, opaquePixels(4, 4, 1));
    auto b = target(4, 4);
    auto c = target(4, 4);
    auto cb1 = queue->commandBuffer();
    encodeCopy(cb1, a, b, 1.0f);
    // Both buffers are recorded before either is committed, and b gets the pixels of a only
    // through cb1, so c matches a only if cb1 runs first.
    auto cb2 = queue->commandBuffer();
    encodeCopy(cb2, b, c, 1.0f);
    cb1->commit();
    cb2->commit();
    cb2->waitUntilCompleted();
    EXPECT_EQ(cb2->status(), CommandBufferStatus::Completed);
    EXPECT_EQ(bytes(c), bytes(a));
}

TEST_F(RenderTest, SourceOverBlendingMatchesTheFormula) {
    RenderPipelineColorAttachmentDescriptor a;
    a.pixelFormat = PixelFormat::BGRA8Unorm;
    a.blendingEnabled = true;
    a.rgbBlendOperation = a.alphaBlendOperation = BlendOperation::Add;
    // Colour and alpha use the same factors, so the source alpha is itself multiplied by the
    // source alpha; the expected values below follow that.
    a.sourceRGBBlendFactor = a.sourceAlphaBlendFactor = BlendFactor::SourceAlpha;
    a.destinationRGBBlendFactor = a.destinationAlphaBlendFactor = BlendFactor::OneMinusSourceAlpha;
    auto blend = pipeline("gpu_test_vertex", "gpu_test_copy", &a);
    // Destination: opaque (b, g, r) = (40, 80, 160); source (premultiplied) white at alpha 0.5.
    auto dst = texture(1, 1, {40, 80, 160, 255});
    auto src = texture(1, 1, {128, 128, 128, 128});
    auto cb = queue->commandBuffer();
    // Load keeps the destination pixel; with a clear there would be nothing of it left to blend
    // with.
    encodeCopy(cb, src, dst, 1.0f, LoadAction::Load, blend);
    cb->commit();
    auto out = bytes(dst);
    // For blue, 128 * 0.502 + 40 * 0.498 is about 84.2; for alpha, 128 * 0.502 + 255 * 0.498 is
    // about 191.3.
    const double sa = 128 / 255.0;
    const double srcv[4] = {128, 128, 128, 128}, dstv[4] = {40, 80, 160, 255};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], srcv[i] * sa + dstv[i] * (1 - sa), 1.0) << i;

    // Blending off (the default) overwrites.
    cb = queue->commandBuffer();
    // With no pipeline given, encodeCopy builds the default one, so the source bytes arrive
    // unchanged.
    encodeCopy(cb, src, dst, 1.0f, LoadAction::Load);
    cb->commit();
    EXPECT_EQ(bytes(dst), (std::vector<std::uint8_t>{128, 128, 128, 128}));
}

TEST_F(RenderTest, VertexAndFragmentIndexTwoAreSeparate) {
    // Vertex bytes 2: a matrix that halves the quad around the centre; fragment bytes 2:
    // a solid colour. Outside the quad the clear colour (opaque black) stays.
    auto p = pipeline("gpu_test_vertex_transform", "gpu_test_solid");
    auto dst = target(8, 8);
    RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = dst;
    pass.colorAttachments[0].loadAction = LoadAction::Clear;
    auto cb = queue->commandBuffer();
    auto e = cb->renderCommandEncoder(pass);
    e->setRenderPipelineState(p);
    e->setVertexBytes(kQuadPositions, sizeof kQuadPositions, 0);
    e->setVertexBytes(kQuadTexCoords, sizeof kQuadTexCoords, 1);
    // The matrix is diagonal, so row or column order makes no difference. Corners at -1 and 1 move
    // to -0.5 and 0.5, which on 8 pixels is the span from 2 to 6.
    const float m[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    e->setVertexBytes(m, sizeof m, 2);
    const float green[4] = {0, 1, 0, 1};
    // This uses the same index as the matrix. If both stages shared one slot, the colour would
    // overwrite the matrix and the quad would be wrong.
    e->setFragmentBytes(green, sizeof green, 2);
    e->drawPrimitives(PrimitiveType::TriangleStrip, 0, 4);
    e->endEncoding();
    cb->commit();
    auto out = bytes(dst);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The edges fall on pixel borders, so pixels 2 to 5 are fully covered and no partly
            // covered pixel has to be allowed for.
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            const std::uint8_t* px = out.data() + (y * 8 + x) * 4;
            EXPECT_EQ(px[1], inside ? 255 : 0) << x << "," << y;
            // Alpha is 255 on both sides of the edge: the green is opaque, and so is the clear
            // colour a pass has when none is set.
            EXPECT_EQ(px[3], 255);
        }
}

TEST_F(RenderTest, PositionsAreYUpAndViewportIsTopLeft) {
    // A quad covering the upper half in NDC (y from 0 to 1) lands in the top rows.
    auto p = pipeline("gpu_test_vertex", "gpu_test_solid");
    auto dst = target(4, 4);
    // In a target 4 pixels high, y from 0 to 1 covers rows 0 and 1 when y points up; if it pointed
    // down, rows 2 and 3 would be white instead.
    const float upper[8] = {-1, 0, 1, 0, -1, 1, 1, 1};
    const float white[4] = {1, 1, 1, 1};
    RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = dst;
    pass.colorAttachments[0].loadAction = LoadAction::Clear;
    auto cb = queue->commandBuffer();
    auto e = cb->renderCommandEncoder(pass);
    e->setRenderPipelineState(p);
    e->setVertexBytes(upper, sizeof upper, 0);
    e->setFragmentBytes(white, sizeof white, 2);
    e->drawPrimitives(PrimitiveType::TriangleStrip, 0, 4);
    // The full quad into a 1x1 viewport at (3, 3): the bottom-right pixel.
    e->setVertexBytes(kQuadPositions, sizeof kQuadPositions, 0);
    // The viewport applies to the draws after it, so the first quad keeps the full target. Counted
    // from the bottom, y = 3 would hit the top row, which is already white, and pixel (3, 3) would
    // stay black.
    e->setViewport({3, 3, 1, 1, 0, 1});
    e->drawPrimitives(PrimitiveType::TriangleStrip, 0, 4);
    e->endEncoding();
    cb->commit();
    auto out = bytes(dst);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(out[(y * 4 + x) * 4], (y < 2 || (x == 3 && y == 3)) ? 255 : 0) << x << "," << y;
}

TEST_F(RenderTest, BuffersAndSamplerStatesAtIndices) {
    // The quad and the value come from Buffer objects; a 2x1 source stretched over 8x1
    // shows nearest sampling as two flat halves and linear sampling as a ramp.
    auto positions = device->newBuffer(kQuadPositions, sizeof kQuadPositions);
    auto texCoords = device->newBuffer(kQuadTexCoords, sizeof kQuadTexCoords);
    const float one = 1.0f;
    auto value = device->newBuffer(&one, sizeof one);
    ASSERT_TRUE(positions && texCoords && value);
    // Eight floats of 4 bytes make 32. A buffer of length zero is refused with null.
    EXPECT_EQ(positions->length(), 32u);
    EXPECT_FALSE(device->newBuffer(0));
    // One black pixel, then one white, both opaque.
    auto src = texture(2, 1, {0, 0, 0, 255, 255, 255, 255, 255});
    auto p = pipeline("gpu_test_vertex", "gpu_test_copy");
    // Draws the source into a new 8x1 target with the given filter and returns the blue byte of
    // each pixel, enough for a grey image.
    auto draw = [&](SamplerFilter filter) {
        SamplerDescriptor sd;
        sd.minFilter = sd.magFilter = filter;
        auto dst = target(8, 1);
        RenderPassDescriptor pass;
        pass.colorAttachments[0].texture = dst;
        pass.colorAttachments[0].loadAction = LoadAction::Clear;
        auto cb = queue->commandBuffer();
        auto e = cb->renderCommandEncoder(pass);
        e->setRenderPipelineState(p);
        e->setVertexBuffer(positions, 0, 0);
        e->setVertexBuffer(texCoords, 0, 1);
        e->setFragmentBuffer(value, 0, 0);
        e->setFragmentTexture(src, 0);
        // The sampler is bound at the same index as the texture it is used with.
        e->setFragmentSamplerState(device->newSamplerState(sd), 0);
        e->drawPrimitives(PrimitiveType::TriangleStrip, 0, 4);
        e->endEncoding();
        cb->commit();
        std::vector<int> row;
        auto out = bytes(dst);
        for (int x = 0; x < 8; ++x)
            row.push_back(out[x * 4]);
        return row;
    };
    // Pixel centres lie at (x + 0.5) / 8, so x = 3 gives 0.4375, in the black texel, and x = 4
    // gives 0.5625, in the white one.
    EXPECT_EQ(draw(SamplerFilter::Nearest), (std::vector<int>{0, 0, 0, 0, 255, 255, 255, 255}));
    auto linear = draw(SamplerFilter::Linear);
    // The texel centres are at 0.25 and 0.75. The first pixel, at 0.0625, and the last, at 0.9375,
    // lie beyond them and keep the pure end colours; those between rise from one to the other.
    EXPECT_EQ(linear.front(), 0);
    EXPECT_EQ(linear.back(), 255);
    EXPECT_TRUE(std::is_sorted(linear.begin(), linear.end()));
    EXPECT_GT(linear[4], 0);
    EXPECT_LT(linear[3], 255);
}

// A pipeline built in work the device runs ahead, and drawn with there once, draws on the main
// thread as one built there; it builds nothing on the main thread, and outside that work
// another thread builds nothing at all.
TEST_F(RenderTest, APipelineBuiltAheadDrawsOnTheMainThread) {
    // The counters are static and SetUp may already have built programs, so the test compares with
    // this snapshot and not with zero.
    const auto before = Device::programBuilds();
    std::shared_ptr<RenderPipelineState> ahead;
    bool drewAhead = false, ran = false;
    device->runAhead(
        [&] {
            // The library is loaded again inside the work, so its shaders are compiled there as
            // well and nothing made on the main thread is borrowed.
            auto made = device->newLibraryWithFile(SHADER_FIXTURES_DIR "/gpu_test.glsl");
            // A failed assertion only leaves the lambda; ahead then stays null and is caught after
            // settle.
            ASSERT_TRUE(made);
            RenderPipelineDescriptor d;
            d.vertexFunction = made->newFunction("gpu_test_vertex");
            d.fragmentFunction = made->newFunction("gpu_test_copy");
            d.colorAttachments[0].pixelFormat = PixelFormat::BGRA8Unorm;
            ahead = device->newRenderPipelineState(d);
            drewAhead = ahead && ahead->drawOnceAhead();
        },
        [&](bool r) { ran = r; });
    // The work and its completion write to locals captured by reference, so both must have
    // finished before those are read.
    platform::foundation::dispatch::settle();
    ASSERT_TRUE(ran);
    ASSERT_TRUE(ahead);
    EXPECT_TRUE(drewAhead);
    EXPECT_GT(Device::programBuilds().ahead, before.ahead);
    EXPECT_EQ(Device::programBuilds().onDeviceThread, before.onDeviceThread);

    const int w = 9, h = 7;
    const auto pixels = opaquePixels(w, h);
    auto src = texture(w, h, pixels);
    auto dst = target(w, h);
    auto cb = queue->commandBuffer();
    // The pipeline is passed in because encodeCopy would otherwise build its own here and the one
    // made ahead would not be drawn with.
    encodeCopy(cb, src, dst, 1.0f, LoadAction::Clear, ahead);
    cb->commit();
    EXPECT_TRUE(bytes(dst) == pixels);
    EXPECT_FALSE(ahead->drawOnceAhead()); // only in work run ahead

    LogCapture log;
    // It starts as true, so a false afterwards can only have come from the call on the other
    // thread.
    bool builds = true;
    // Joining at once makes it valid to read builds on the next line.
    std::thread([&] { builds = device->makeCurrentForPrograms(); }).join();
    EXPECT_FALSE(builds);
}

TEST_F(RenderTest, PipelineErrorsAreReported) {
    std::string error;
    RenderPipelineDescriptor d;
    d.vertexFunction = library->newFunction("gpu_test_vertex");
    // An unknown name gives a null function, and the pipeline error must say which stage lacks
    // one.
    d.fragmentFunction = library->newFunction("no_such_function");
    d.colorAttachments[0].pixelFormat = PixelFormat::BGRA8Unorm;
    EXPECT_FALSE(device->newRenderPipelineState(d, &error));
    EXPECT_NE(error.find("fragment"), std::string::npos);

    d.fragmentFunction = library->newFunction("gpu_test_vertex"); // a vertex function as fragment
    EXPECT_FALSE(device->newRenderPipelineState(d, &error));

    d.fragmentFunction = library->newFunction("gpu_test_copy");
    // Both functions are valid again here, so the pixel format is the one thing left to refuse.
    d.colorAttachments[0].pixelFormat = PixelFormat::Invalid;
    EXPECT_FALSE(device->newRenderPipelineState(d, &error));
    EXPECT_NE(error.find("pixel format"), std::string::npos);

    // A draw whose pipeline format differs from the target is refused and encodes nothing.
    LogCapture log;
    // This pipeline is valid by itself; it only fails to match the BGRA target it is used with
    // below.
    d.colorAttachments[0].pixelFormat = PixelFormat::RGBA8Unorm;
    auto rgba = device->newRenderPipelineState(d, &error);
    ASSERT_TRUE(rgba);
    auto pixels = opaquePixels(2, 2);
    auto dst = texture(2, 2, pixels);
    auto cb = queue->commandBuffer();
    // Load matters here: a clear would change the pixels even with the draw refused.
    encodeCopy(cb, dst, dst, 1.0f, LoadAction::Load, rgba);
    cb->commit();
    EXPECT_EQ(bytes(dst), pixels);
    // encodeCopy returns nothing, so the refusal shows up as a logged error.
    EXPECT_FALSE(log.errors.empty());
}

TEST_F(RenderTest, CommandBufferLifecycle) {
    auto cb = queue->commandBuffer();
    cb->setLabel("ClearColor CommandBuffer");
    EXPECT_EQ(cb->label(), "ClearColor CommandBuffer");
    EXPECT_EQ(cb->status(), CommandBufferStatus::NotEnqueued);
    int calls = 0;
    cb->addCompletedHandler([&](CommandBuffer& done) {
        ++calls;
        EXPECT_EQ(done.status(), CommandBufferStatus::Completed);
    });
    cb->commit();
    EXPECT_EQ(calls, 0); // handlers run on a later turn of the main run loop
    // Running the due work by hand delivers the completion handler, so the test does not depend on
    // timing.
    platform::foundation::RunLoop::main().runDue();
    EXPECT_EQ(calls, 1);

    LogCapture log;
    cb->commit(); // twice: refused
    RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = target(1, 1);
    // A committed buffer takes no more passes, even with a valid target.
    EXPECT_FALSE(cb->renderCommandEncoder(pass));
    EXPECT_FALSE(queue->commandBuffer()->renderCommandEncoder(RenderPassDescriptor{})); // no texture
    // The refused second commit must not queue the handler again, so another turn of the loop
    // leaves the count at 1.
    platform::foundation::RunLoop::main().runDue();
    EXPECT_EQ(calls, 1);
    // One line for each refusal: the second commit, the pass on a committed buffer and the pass
    // without a texture.
    EXPECT_EQ(log.errors.size(), 3u);
}

} // namespace gputest
