#include "CanvasFixture.h"

#include "platform/gl/GLContext.h"
#include "platform/gl/GLES.h"
#include "platform/gpu/GlName.h"
#include "selectivecolor/CanvasTexturePool.h"
#include "selectivecolor/OwnedTextureBuffer.h"
#include "selectivecolor/ShaderManager.h"

#include "platform/graphics/Color.h"

namespace sctest {
namespace {

using platform::graphics::Color;

class TNCanvasViewGLTest : public CanvasFixture {};

TEST_F(TNCanvasViewGLTest, FreshCanvasShowsAndCapturesThePhotoInGrey) {
    auto image = photo(24, 20);
    makeCanvas(image);
    auto captured = canvas->captureImageFromCurrentCanvas();
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->pixelWidth(), 24);
    EXPECT_EQ(captured->pixelHeight(), 20);
    EXPECT_EQ(captured->scale(), 1.0);
    EXPECT_EQ(captured->pixels(), greyOf(image));
    auto shown = canvas->glLayer()->lastPresentedImage();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixels(), captured->pixels());
    EXPECT_FALSE(canvas->hasAvailableUndoOperation());
    EXPECT_FALSE(canvas->hasAvailableRedoOperation());
}

TEST_F(TNCanvasViewGLTest, RestoredEditIsCopiedByteForByte) {
    auto image = photo(24, 20);
    auto restore = greyImage(24, 20, [](int x, int y) { return (x * 29 + y * 7) % 256; });
    makeCanvas(image, restore);
    auto captured = canvas->captureImageFromCurrentCanvas();
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->pixels(), restore->pixels());
}

TEST_F(TNCanvasViewGLTest, StampSpacingFollowsTheBrushSide) {
    struct Case {
        Point from, to;
        double size;
        std::vector<Point> expected;
    };
    const std::vector<Case> cases = {
        {{5, 5}, {5, 5}, 3, {{5, 5}}},                     // zero length: one stamp at the start
        {{0, 0}, {3, 0}, 3, {{0, 0}, {1, 0}, {2, 0}}},     // S = 3: spacing 1
        {{0, 0}, {0, 2}, 5, {{0, 0}, {0, 1}}},             // S = 5: spacing 1
        {{0, 0}, {30, 0}, 30, {{0, 0}, {10, 0}, {20, 0}}}, // S = 30: spacing 10
        {{10, 10}, {10, 35}, 30, {{10, 10}, {10, 10 + 25.0f / 3}, {10, 10 + 50.0f / 3}}}, // t = 0, 1/3, 2/3
    };
    for (const auto& c : cases) {
        const auto got = TNCanvasViewGL::stampCentersFromPoint(c.from, c.to, c.size);
        ASSERT_EQ(got.size(), c.expected.size()) << "size " << c.size;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-4);
            EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-4);
        }
    }
}

TEST_F(TNCanvasViewGLTest, BrushSizeRoundsHalfAwayAndResetsTheColourToWhite) {
    makeCanvas(photo(8, 8));
    canvas->setBrushOpacity(0.5);
    canvas->setRecolorModeColor(Color(1, 0.5, 0.25));
    EXPECT_EQ(canvas->drawingMode, 2);
    EXPECT_EQ(canvas->brushColor, (std::array<float, 4>{0.5f, 0.25f, 0.125f, 0.5f}));
    canvas->kBrushScaleChanged(2.5);
    EXPECT_EQ(canvas->getCurrentBrushSize(), 3);
    EXPECT_EQ(canvas->brushColor, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.5f}));
    canvas->kBrushScaleChanged(2.4);
    EXPECT_EQ(canvas->getCurrentBrushSize(), 2);
}

TEST_F(TNCanvasViewGLTest, ZeroLengthMoveStampsOnceCentredOnTheStart) {
    makeCanvas(photo(32, 24));
    canvas->kBrushScaleChanged(9);
    canvas->setBrushOpacity(1);
    canvas->touchesBeganAtPoint({12, 8});
    const auto before = canvas->stampCount();
    canvas->touchesMovedToPoint({12, 8});
    EXPECT_EQ(canvas->stampCount() - before, 1u);
    EXPECT_TRUE(canvas->needSwapCurrentTexture);
    // Coverage centroid of the brush layer, in GL coordinates: (12, 24 - 8).
    const auto layer = readRGBA(canvas->brushDrawnTexture.frameBufferId(), 32, 24);
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            const double a = layer[(static_cast<std::size_t>(y) * 32 + x) * 4 + 3];
            sum += a;
            sx += a * (x + 0.5);
            sy += a * (y + 0.5);
        }
    ASSERT_GT(sum, 0);
    EXPECT_NEAR(sx / sum, 12, 0.6);
    EXPECT_NEAR(sy / sum, 16, 0.6);
}

TEST_F(TNCanvasViewGLTest, StrokePaintsColourBackUnderTheBrushOnly) {
    auto image = photo(32, 24);
    makeCanvas(image);
    const auto grey = greyOf(image);
    stroke({{4, 12}, {28, 12}}, 9, 1, 1);
    auto captured = canvas->captureImageFromCurrentCanvas();
    ASSERT_TRUE(captured);
    // The brush's solid core paints the photo's own colour; far from the stroke nothing changes.
    for (int x = 6; x < 26; x += 4) {
        const std::uint8_t* got = captured->pixelAt(x, 12);
        const std::uint8_t* want = image->pixelAt(x, 12);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], want[k], 1) << "x " << x;
    }
    for (int y : {0, 1, 22, 23})
        for (int x = 0; x < 32; ++x)
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(captured->pixelAt(x, y)[k], grey[(static_cast<std::size_t>(y) * 32 + x) * 4 + k]);
}

TEST_F(TNCanvasViewGLTest, UndoRingKeepsElevenStatesAndRedoRestoresThemExactly) {
    makeCanvas(photo(24, 20));
    std::vector<std::vector<std::uint8_t>> states{canvas->captureImageFromCurrentCanvas()->pixels()};
    for (int k = 0; k < 12; ++k) {
        const double y = 1.5 + k * 1.5;
        stroke({{1, y}, {22, y}}, 5, 0.5, 1);
        states.push_back(canvas->captureImageFromCurrentCanvas()->pixels());
        ASSERT_NE(states.back(), states[states.size() - 2]) << "stroke " << k << " changed nothing";
    }
    EXPECT_EQ(canvas->undoTextureBufferIndices.size(), 11u);
    for (int j = 1; j <= 10; ++j) {
        ASSERT_TRUE(canvas->hasAvailableUndoOperation());
        canvas->undoButtonPressed();
        EXPECT_EQ(canvas->captureImageFromCurrentCanvas()->pixels(), states[12 - j]) << "undo " << j;
        EXPECT_EQ(canvas->glLayer()->lastPresentedImage()->pixels(), states[12 - j]);
    }
    // The start state and the first stroke left the ring.
    EXPECT_FALSE(canvas->hasAvailableUndoOperation());
    canvas->undoButtonPressed();
    EXPECT_EQ(canvas->captureImageFromCurrentCanvas()->pixels(), states[2]);
    for (int j = 1; j <= 10; ++j) {
        ASSERT_TRUE(canvas->hasAvailableRedoOperation());
        canvas->redoButtonPressed();
        EXPECT_EQ(canvas->captureImageFromCurrentCanvas()->pixels(), states[2 + j]) << "redo " << j;
    }
    EXPECT_FALSE(canvas->hasAvailableRedoOperation());
    canvas->redoButtonPressed();
    EXPECT_TRUE(logged("Redo size: 0, undo size: 11"));

    // Undo twice, then a new stroke: redo is gone, and one undo returns to the state before it.
    canvas->undoButtonPressed();
    canvas->undoButtonPressed();
    stroke({{3, 3}, {3, 17}}, 5, 0.5, 0);
    EXPECT_FALSE(canvas->hasAvailableRedoOperation());
    canvas->undoButtonPressed();
    EXPECT_EQ(canvas->captureImageFromCurrentCanvas()->pixels(), states[10]);
}

TEST_F(TNCanvasViewGLTest, InterruptedStrokeNeverComesBackAfterPinchUndoAndTap) {
    auto image = photo(24, 20);
    makeCanvas(image);
    const auto start = canvas->captureImageFromCurrentCanvas()->pixels();
    stroke({{2, 5}, {20, 5}}, 5, 1, 1);
    const auto afterFirst = canvas->captureImageFromCurrentCanvas()->pixels();
    ASSERT_NE(afterFirst, start);

    // A second stroke moves, then a pinch takes it off the screen.
    canvas->kBrushScaleChanged(5);
    canvas->setBrushOpacity(1);
    canvas->touchesBeganAtPoint({2, 14});
    canvas->touchesMovedToPoint({20, 14});
    ASSERT_NE(canvas->glLayer()->lastPresentedImage()->pixels(), afterFirst);
    canvas->resetUnexpectedDrawingFromUndoStack();
    EXPECT_EQ(canvas->glLayer()->lastPresentedImage()->pixels(), afterFirst);
    EXPECT_TRUE(logged("Reset unexpected drawing!!!!"));

    canvas->undoButtonPressed();
    ASSERT_EQ(canvas->captureImageFromCurrentCanvas()->pixels(), start);
    // A tap: began and the end of the stroke with no move.
    canvas->kBrushScaleChanged(5);
    canvas->touchesBeganAtPoint({10, 10});
    canvas->handleTouchesCancelled();
    EXPECT_EQ(canvas->captureImageFromCurrentCanvas()->pixels(), start);
    EXPECT_EQ(canvas->glLayer()->lastPresentedImage()->pixels(), start);
    EXPECT_FALSE(canvas->hasAvailableUndoOperation());
    EXPECT_TRUE(canvas->hasAvailableRedoOperation()) << "the undo must not be lost";
    canvas->redoButtonPressed();
    EXPECT_EQ(canvas->captureImageFromCurrentCanvas()->pixels(), afterFirst);
}

TEST_F(TNCanvasViewGLTest, UncommittedStrokeVanishesAtTheNextStrokeAndStrokesComposeExactly) {
    auto image = photo(40, 30);
    // Reference: strokes A and C only.
    makeCanvas(image);
    stroke({{2, 4}, {30, 6}}, 7, 0.6, 1);
    stroke({{5, 25}, {35, 12}}, 5, 0.8, 0);
    const auto reference = canvas->captureImageFromCurrentCanvas()->pixels();
    const auto referenceShown = canvas->glLayer()->lastPresentedImage()->pixels();
    canvas.reset();

    // The same with stroke B in between, blended but never committed (touches lost).
    makeCanvas(image);
    stroke({{2, 4}, {30, 6}}, 7, 0.6, 1);
    canvas->kBrushScaleChanged(9);
    canvas->setBrushOpacity(1);
    canvas->touchesBeganAtPoint({20, 20});
    canvas->touchesMovedToPoint({38, 2});
    stroke({{5, 25}, {35, 12}}, 5, 0.8, 0);
    EXPECT_EQ(canvas->captureImageFromCurrentCanvas()->pixels(), reference);
    EXPECT_EQ(canvas->glLayer()->lastPresentedImage()->pixels(), referenceShown);
}

TEST_F(TNCanvasViewGLTest, LargeCanvasShowsAPreviewAndCapturesAtFullSize) {
    const int previous = TNCanvasViewGL::previewMaxSide();
    TNCanvasViewGL::setPreviewMaxSide(50);
    auto image = photo(100, 60);
    makeCanvas(image);
    TNCanvasViewGL::setPreviewMaxSide(previous);
    auto shown = canvas->glLayer()->lastPresentedImage();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixelWidth(), 50);
    EXPECT_EQ(shown->pixelHeight(), 30);
    EXPECT_EQ(canvas->previewScale(), 0.5);
    auto captured = canvas->captureImageFromCurrentCanvas();
    EXPECT_EQ(captured->pixelWidth(), 100);
    EXPECT_EQ(captured->pixels(), greyOf(image));
    // The preview pixel (10, 10) averages the full-size pixels (20..21, 20..21).
    const auto grey = greyOf(image);
    int sum = 0;
    for (int y = 20; y < 22; ++y)
        for (int x = 20; x < 22; ++x)
            sum += grey[(static_cast<std::size_t>(y) * 100 + x) * 4];
    EXPECT_NEAR(shown->pixelAt(10, 10)[0], sum / 4.0, 1.0);
}

// A stroke segment redraws only the screen over the texels it changed; after strokes,
// commits, an undo and an interrupted stroke the screen must still equal a full redraw of
// the working image (checked on a scaled preview, where the redrawn area is widened).
TEST_F(TNCanvasViewGLTest, PartialScreenUpdatesMatchAFullRedraw) {
    const int previous = TNCanvasViewGL::previewMaxSide();
    TNCanvasViewGL::setPreviewMaxSide(61);
    makeCanvas(photo(97, 71));
    TNCanvasViewGL::setPreviewMaxSide(previous);
    auto checkScreen = [&](const char* step) {
        SCOPED_TRACE(step);
        const auto shown = canvas->glLayer()->lastPresentedImage()->pixels();
        canvas->renderingTexture(canvas->currentTexture1.textureId(), canvas->_frameBuffer.get(), true);
        EXPECT_EQ(canvas->glLayer()->lastPresentedImage()->pixels(), shown);
    };
    canvas->kBrushScaleChanged(7);
    canvas->touchesBeganAtPoint({5, 5});
    canvas->touchesMovedToPoint({40, 30});
    checkScreen("first segment");
    canvas->touchesMovedToPoint({90, 60});
    checkScreen("second segment");
    canvas->handleTouchesCancelled();
    stroke({{10, 60}, {60, 10}}, 11, 0.5, 0);
    canvas->undoButtonPressed();
    canvas->kBrushScaleChanged(9);
    canvas->setBrushOpacity(1);
    canvas->setDrawingMode(1);
    canvas->touchesBeganAtPoint({80, 8});
    canvas->touchesMovedToPoint({30, 66});
    checkScreen("after an undo");
    // The previous stroke was never committed: all of it, well inside the canvas, vanishes.
    canvas->touchesBeganAtPoint({70, 40});
    canvas->touchesMovedToPoint({90, 45});
    checkScreen("after an interrupted stroke");
}

// A stroke is blended a segment at a time, each over the texels its own stamps reached: the
// working image then equals the whole stroke blended at once, where the stroke crosses itself
// and where the blend's settings change in its middle.
TEST_F(TNCanvasViewGLTest, AStrokeBlendedSegmentBySegmentEqualsItBlendedWhole) {
    for (bool settingsChange : {false, true}) {
        SCOPED_TRACE(settingsChange ? "mode changed mid-stroke" : "a zig-zag crossing itself");
        makeCanvas(photo(60, 40));
        canvas->kBrushScaleChanged(9);
        canvas->setBrushOpacity(0.5);
        canvas->setDrawingMode(0);
        canvas->touchesBeganAtPoint({5, 5});
        for (const Point& p : {Point{50, 30}, Point{10, 30}, Point{45, 8}, Point{30, 35}}) {
            canvas->touchesMovedToPoint(p);
            if (settingsChange) canvas->setRecolorModeColor(Color(0.2, 0.9, 0.1, 1));
        }
        const auto bySegments = readRGBA(canvas->currentTexture1.frameBufferId(), W, H);
        canvas->renderBlendedOutput();
        EXPECT_EQ(readRGBA(canvas->currentTexture1.frameBufferId(), W, H), bySegments);
        canvas.reset();
    }
}

TEST_F(TNCanvasViewGLTest, AutomaticMaskShowsColourWhereTheSubjectIsDarkAndBecomesTheUndoBase) {
    auto image = photo(24, 20);
    makeCanvas(image);
    const auto grey = greyOf(image);
    // Subject (dark) on the left half, background (light) on the right.
    canvas->segmentationMask(greyImage(24, 20, [](int x, int) { return x < 12 ? 0 : 255; }));
    auto masked = canvas->captureImageFromCurrentCanvas();
    ASSERT_TRUE(masked);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * 24 + x) * 4;
            const std::uint8_t* want = x < 12 ? image->pixelAt(x, y) : &grey[i];
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(masked->pixelAt(x, y)[k], want[k]) << x << "," << y;
        }
    EXPECT_FALSE(canvas->hasAvailableUndoOperation());
    stroke({{14, 10}, {22, 10}}, 5, 1, 1);
    EXPECT_TRUE(canvas->hasAvailableUndoOperation());
    canvas->undoButtonPressed();
    EXPECT_EQ(canvas->captureImageFromCurrentCanvas()->pixels(), masked->pixels());
}

// An editor opening with a mask leaves the screen to the mask: the start state is not shown
// first only to be replaced, and a mask without pixels still leaves the start state shown.
TEST_F(TNCanvasViewGLTest, CanvasOpenedForAMaskIsShownOnceWithWhatTheMaskLeaves) {
    struct Case {
        const char* name;
        bool withPixels;
    };
    for (const Case c : {Case{"mask", true}, Case{"mask without pixels", false}}) {
        SCOPED_TRACE(c.name);
        auto image = photo(24, 20);
        W = 24;
        H = 20;
        canvas = TNCanvasViewGL::create(Rect(0, 0, W, H));
        ASSERT_TRUE(canvas->isReady());
        canvas->initializeTexturesWithImage(image, nullptr, false);
        EXPECT_EQ(canvas->glLayer()->presentedCount(), 0);
        canvas->segmentationMask(c.withPixels ? greyImage(24, 20, [](int x, int) { return x < 12 ? 0 : 255; })
                                              : nullptr);
        EXPECT_EQ(canvas->glLayer()->presentedCount(), 1);
        auto shown = canvas->glLayer()->lastPresentedImage();
        ASSERT_TRUE(shown);
        const auto state = canvas->captureImageFromCurrentCanvas()->pixels();
        EXPECT_EQ(shown->pixels(), state);
        // The grey start state, or the mask's colour over the subject.
        EXPECT_EQ(state == greyOf(image), !c.withPixels);
        // And that state is the undo base.
        EXPECT_FALSE(canvas->hasAvailableUndoOperation());
        stroke({{14, 10}, {22, 10}}, 5, 1, 1);
        ASSERT_NE(canvas->captureImageFromCurrentCanvas()->pixels(), state);
        canvas->undoButtonPressed();
        EXPECT_EQ(canvas->captureImageFromCurrentCanvas()->pixels(), state);
    }
}

TEST_F(TNCanvasViewGLTest, EmptyPhotoOrMaskLeavesTheCanvasUsable) {
    makeCanvas(photo(16, 12));
    const auto start = canvas->captureImageFromCurrentCanvas()->pixels();
    canvas->segmentationMask(nullptr);
    EXPECT_TRUE(logged("automatic mask has no pixels"));
    EXPECT_EQ(canvas->captureImageFromCurrentCanvas()->pixels(), start);
    EXPECT_EQ(canvas->undoTextureBufferIndices, (std::vector<std::size_t>{0}));
}

// Each mode's blend against its CPU reference, with graded coverage from an imported mask:
// coverage = 1 - mask level, stored in 8 bits in the brush layer.
TEST_F(TNCanvasViewGLTest, BlendModesMatchTheirCpuReference) {
    struct Case {
        const char* name;
        int mode;
        int algo;
        Color colour;
        bool startFromColour;
    };
    const Color tint(0.9, 0.35, 0.2);
    const std::vector<Case> cases = {
        {"paint colour back", 1, 0, Color::white(), false},
        {"grey out", 0, 0, Color::white(), true},
        {"Multiply", 2, 0, tint, false},
        {"Replace", 2, 1, tint, false},
        {"Replace with a light colour", 2, 1, Color(0.95, 0.9, 0.3), false},
    };
    auto image = photo(24, 20);
    auto mask = greyImage(24, 20, [](int x, int y) { return (x * 37 + y * 11) % 256; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeCanvas(image, c.startFromColour ? image : nullptr);
        const auto before = canvas->captureImageFromCurrentCanvas();
        if (c.mode == 2) {
            canvas->setRecolorModeColor(c.colour);
            canvas->setRecolorModeAlgo(static_cast<std::uint64_t>(c.algo));
        } else {
            canvas->setDrawingMode(c.mode);
        }
        canvas->segmentationMask(mask);
        const auto after = canvas->captureImageFromCurrentCanvas();
        int worst = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 24; ++x) {
                const Rgba p = rgbaOf(image, x, y);
                const Rgba cur = rgbaOf(before, x, y);
                const float coverage = (255 - mask->pixelAt(x, y)[0]) / 255.0f;
                Rgba t = p;
                if (c.mode == 0) {
                    const std::uint8_t* b = image->pixelAt(x, y);
                    const float l = greyByte(b[2], b[1], b[0]) / 255.0f;
                    t = {l, l, l, p.a};
                } else if (c.mode == 2 && c.algo == 0) {
                    t = {p.r * float(c.colour.red), p.g * float(c.colour.green), p.b * float(c.colour.blue),
                         p.a};
                } else if (c.mode == 2) {
                    const float cr = float(c.colour.red), cg = float(c.colour.green),
                                cb = float(c.colour.blue);
                    const float d = luma(p.r, p.g, p.b) - luma(cr, cg, cb);
                    float v[3] = {cr + d, cg + d, cb + d};
                    const float l = luma(v[0], v[1], v[2]);
                    const float n = std::min({v[0], v[1], v[2]});
                    const float m = std::max({v[0], v[1], v[2]});
                    for (float& e : v) {
                        if (n < 0) e = l + (e - l) * (l / std::max(l - n, 1e-6f));
                    }
                    for (float& e : v) {
                        if (m > 1) e = l + (e - l) * ((1 - l) / std::max(m - l, 1e-6f));
                        e = std::clamp(e, 0.0f, 1.0f);
                    }
                    t = {v[0], v[1], v[2], p.a};
                }
                auto mix = [&](float a, float b) { return toByte(a + (b - a) * coverage); };
                const std::uint8_t want[4] = {mix(cur.b, t.b), mix(cur.g, t.g), mix(cur.r, t.r),
                                              mix(cur.a, t.a)};
                for (int k = 0; k < 4; ++k)
                    worst = std::max(worst, std::abs(after->pixelAt(x, y)[k] - want[k]));
            }
        EXPECT_LE(worst, 2);
        canvas.reset();
    }
}

TEST_F(TNCanvasViewGLTest, CleanupReleasesEverythingAndLaterCallsDoNothing) {
    makeCanvas(photo(16, 12));
    canvas->initializeMagnifyingGlassWithRect(Rect(0, 0, 50, 50));
    canvas->cleanupStuff();
    EXPECT_FALSE(canvas->context());
    EXPECT_FALSE(canvas->magnifyingGlass->context());
    stroke({{1, 1}, {10, 10}});
    canvas->undoButtonPressed();
    EXPECT_FALSE(canvas->captureImageFromCurrentCanvas());
}

// A canvas opened on a photo the size of the last one takes over the render targets and the
// photo texture it let go: it starts exactly as a fresh canvas (nothing of the last one's
// photo or strokes shows, in the targets or in a new stroke's blend; the photo written into a
// kept texture in place reads back as the new photo, a restored edit byte for byte), and
// canvases opened again and again leave the GL object count where the second one left it.
TEST_F(TNCanvasViewGLTest, ACanvasReopenedTakesOverTheLastOnesTargetsCleared) {
    CanvasTexturePool::shared().purge();
    {
        // A target let go and taken again: the same texture, cleared.
        auto context = platform::gl::GLContext::create(platform::gl::GLRenderingAPI::OpenGLES2,
                                                       CanvasTexturePool::shared().sharegroup());
        ASSERT_TRUE(context && platform::gl::GLContext::setCurrentContext(context));
        auto first = OwnedTextureBuffer::renderTarget({8, 6});
        const auto name = first.textureId();
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        first.reset();
        EXPECT_EQ(CanvasTexturePool::shared().count(), 1u);
        auto again = OwnedTextureBuffer::renderTarget({8, 6});
        EXPECT_EQ(again.textureId(), name);
        auto read = ShaderManager::snapshotFromFrameBuffer(again.frameBufferId(), 8, 6);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->pixels(), std::vector<std::uint8_t>(8 * 6 * 4, 0));
        again.reset();
        platform::gl::GLContext::setCurrentContext(nullptr);
    }
    // Two photos of one size with different pixels, taken in turn, so a kept photo texture
    // that was not rewritten shows the other one.
    auto swapped = photo(32, 24)->pixels();
    for (std::size_t i = 0; i < swapped.size(); i += 4)
        std::swap(swapped[i], swapped[i + 2]);
    const ImagePtr photos[] = {photo(32, 24), Image::create(32, 24, std::move(swapped))};
    const auto restore = greyImage(32, 24, [](int x, int y) { return (x * 29 + y * 3) % 256; });
    std::size_t names = 0;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round == 4) {
            // A reopened project: its stored edit goes through a kept texture as well.
            makeCanvas(photos[0], restore);
            auto captured = canvas->captureImageFromCurrentCanvas();
            ASSERT_TRUE(captured);
            EXPECT_EQ(captured->pixels(), restore->pixels());
            canvas->cleanupStuff();
            canvas.reset();
            EXPECT_EQ(platform::gpu::GlName::liveCount(), names);
            break;
        }
        const auto& image = photos[round % 2];
        const auto grey = greyOf(image);
        makeCanvas(image);
        auto captured = canvas->captureImageFromCurrentCanvas();
        ASSERT_TRUE(captured);
        EXPECT_EQ(captured->pixels(), grey);
        // Each round paints another row; the rows painted before stay grey.
        const double y = 3 + 5 * round;
        stroke({{4, y}, {28, y}}, 5, 1, 1);
        captured = canvas->captureImageFromCurrentCanvas();
        ASSERT_TRUE(captured);
        for (int earlier = 0; earlier < round; ++earlier)
            for (int x = 6; x < 26; x += 4)
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(captured->pixelAt(x, 3 + 5 * earlier)[k],
                              grey[(static_cast<std::size_t>(3 + 5 * earlier) * 32 + x) * 4 + k]);
        canvas->cleanupStuff();
        canvas.reset();
        EXPECT_GT(CanvasTexturePool::shared().count(), 0u);
        if (round == 1) names = platform::gpu::GlName::liveCount();
        if (round > 1) {
            EXPECT_EQ(platform::gpu::GlName::liveCount(), names);
        }
    }
}

// The stores made while the editor waits for its mask are the ones its canvas takes: the
// canvas opens without making a photo-sized texture, shows the photo, and gives them back;
// preparing again for the same size makes nothing.
TEST_F(TNCanvasViewGLTest, StoresPreparedAheadAreTheOnesTheCanvasTakes) {
    auto& pool = CanvasTexturePool::shared();
    pool.purge();
    auto image = photo(40, 30);
    TNCanvasViewGL::prepareForSize({40, 30});
    EXPECT_EQ(pool.countOf(40, 30), TNCanvasViewGL::kPhotoSizedTexturesAtOpen);
    EXPECT_FALSE(platform::gl::GLContext::currentContext()); // nothing left current
    makeCanvas(image);
    EXPECT_EQ(pool.countOf(40, 30), 0);
    auto captured = canvas->captureImageFromCurrentCanvas();
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->pixels(), greyOf(image));
    canvas->cleanupStuff();
    canvas.reset();
    EXPECT_EQ(pool.countOf(40, 30), TNCanvasViewGL::kPhotoSizedTexturesAtOpen);
    const auto names = platform::gpu::GlName::liveCount();
    TNCanvasViewGL::prepareForSize({40, 30});
    EXPECT_EQ(platform::gpu::GlName::liveCount(), names);
    pool.purge();
}

TEST_F(TNCanvasViewGLTest, CanvasesWithLoupesMadeAndDestroyedLeaveNoGLObjectBehind) {
    // Some with a loupe and a stroke (the loupe's magnify target lives in the canvas's
    // context), some dropped without `cleanupStuff`, some cleaned up first. The render
    // targets' textures a canvas lets go are kept for the next canvas (their own test below),
    // so the pool is emptied before each count.
    CanvasTexturePool::shared().purge();
    const std::size_t before = platform::gpu::GlName::liveCount();
    for (int round = 0; round < 4; ++round) {
        makeCanvas(photo(16, 12));
        if (round % 2 == 0) {
            canvas->initializeMagnifyingGlassWithRect(Rect(0, 0, 20, 20));
            stroke({{2, 2}, {12, 9}});
        }
        EXPECT_GT(platform::gpu::GlName::liveCount(), before);
        if (round >= 2) canvas->cleanupStuff();
        std::weak_ptr<TNCanvasViewGL> gone = canvas;
        canvas.reset();
        EXPECT_TRUE(gone.expired()) << "round " << round;
        EXPECT_GT(CanvasTexturePool::shared().count(), 0u) << "round " << round;
        CanvasTexturePool::shared().purge();
        EXPECT_EQ(platform::gpu::GlName::liveCount(), before) << "round " << round;
    }
    EXPECT_FALSE(logged("has no active"));
}

} // namespace
} // namespace sctest
