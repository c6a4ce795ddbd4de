#pragma once
// The painting surface of the selective-colour editor. It holds the colour photo, the
// working image and the brush layer of the current stroke as GL textures of the photo's size
// (one texel per point), turns finger movements into stamps of a soft brush, blends each
// stroke into the working image under the drawing mode (paint colour back, grey out,
// recolour), keeps eleven states for undo and redo, feeds the loupe and captures the
// committed working image at the photo's size.
//
// Points are in the view's coordinates (origin top left); GL positions have their origin at
// the bottom left. Main thread only; every operation makes the canvas's context current when
// another one (the loupe's) is. The exception: a canvas made without its GL set-up
// (`createWithoutGL`) gets it (`initOpenGLThings`), and the photo and the mask drawn in
// without being shown (`show` false), their picture (`pictureOfCurrentState`) and the
// loupe's context (`prepareLoupeContext`) may be made, on another thread while nothing else
// uses the canvas and its context is current on no other thread; the main thread then shows
// the picture (`showPicture`).

#include "selectivecolor/OwnedTextureBuffer.h"
#include "selectivecolor/ShaderManager.h"
#include "selectivecolor/TNMagnifyingGlassGL.h"
#include "selectivecolor/TextureBufferInfo.h"

#include "platform/gl/GLContext.h"
#include "platform/gl/GLMatrix.h"
#include "platform/gl/views/GLView.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tintora {

class TNCanvasViewGL : public platform::gl::GLView {
public:
    static constexpr std::size_t kUndoSlotCount = 11;

    struct WithoutGL {};
    explicit TNCanvasViewGL(const platform::graphics::Rect& frame) : GLView(frame) {}
    TNCanvasViewGL(const platform::graphics::Rect& frame, WithoutGL) : GLView(frame), m_glLeftToMaker(true) {}
    ~TNCanvasViewGL() override;
    // The canvas with its GL objects set up (`initOpenGLThings`).
    static std::shared_ptr<TNCanvasViewGL> create(const platform::graphics::Rect& frame) {
        return platform::ui::make<TNCanvasViewGL>(frame);
    }
    // The canvas without them: its maker calls `initOpenGLThings` once, on the thread that
    // draws the photo in (making a context and the programs is milliseconds of a software
    // driver's work that a canvas made ahead keeps off the main thread).
    static std::shared_ptr<TNCanvasViewGL> createWithoutGL(const platform::graphics::Rect& frame) {
        return platform::ui::make<TNCanvasViewGL>(frame, WithoutGL{});
    }
    std::string className() const override { return "TNCanvasViewGL"; }
    void didCreate() override;

    void initOpenGLThings();
    void setupRenderBuffer();
    void initializeDrawingShaderUniforms();
    // Once: the photo, and optionally an earlier edit to start from (else the photo in grey).
    // `show` false leaves the screen and the undo base for the mask that follows
    // (`segmentationMask`): the start state would be stored and shown only to be replaced
    // before any frame.
    void initializeTexturesWithImage(const platform::graphics::ImagePtr& image,
                                     const platform::graphics::ImagePtr& restoreImage, bool show = true);
    // The automatic mask (subject dark, background light) painted under the current mode;
    // the result becomes the undo base. A mask without pixels changes nothing (the start
    // state is shown if nothing was yet). `show` false leaves the screen as it was.
    void segmentationMask(const platform::graphics::ImagePtr& mask, bool show = true);
    // Shows the committed state (main thread).
    void showCurrentState();
    // The same in two steps: the committed state drawn into the screen buffer and read back
    // as the view shows it (on the thread that drew it in, see above), then shown (main thread).
    platform::graphics::ImagePtr pictureOfCurrentState();
    void showPicture(platform::graphics::ImagePtr picture);
    // Waits until the GL work asked of the canvas so far is done (another thread's context
    // may read its textures next).
    void finishDrawing();

    void touchesBeganAtPoint(platform::graphics::Point point);
    void touchesMovedToPoint(platform::graphics::Point point);
    void touchesEndedAtPoint(platform::graphics::Point point);
    void handleTouchesCancelled();

    void setDrawingMode(std::int32_t mode) { drawingMode = mode; }
    void setRecolorModeAlgo(std::uint64_t algo) { recolorAlgo = algo; }
    void setRecolorModeColor(const platform::graphics::Color& color);
    void setBrushColorWithRed(double red, double green, double blue);
    void setBrushOpacity(double opacity);
    void kBrushScaleChanged(double size);
    double getCurrentBrushSize() const { return kBrushSize; }

    bool hasAvailableUndoOperation() const { return undoTextureBufferIndices.size() > 1; }
    bool hasAvailableRedoOperation() const { return !redoTextureBufferIndices.empty(); }
    void undoButtonPressed();
    void redoButtonPressed();
    // Shows the last saved state again and drops the stroke in progress.
    void resetUnexpectedDrawingFromUndoStack();

    void initializeMagnifyingGlassWithRect(const platform::graphics::Rect& rect);
    // Makes the loupe's GL context in the canvas's share group now, for the next
    // `initializeMagnifyingGlassWithRect` to take: the editor sets its loupe up as it opens,
    // and a context is most of that. On any thread, as the drawing in above.
    void prepareLoupeContext();
    bool hasLoupeContextAhead() const { return m_loupeContext != nullptr; }
    std::shared_ptr<TNMagnifyingGlassGL> magnifyingGlass;

    // The committed working image, upright, at the canvas's size and scale 1.
    platform::graphics::ImagePtr captureImageFromCurrentCanvas();
    void cleanupStuff();

    // Stamp centres of one stroke segment from `from` to `to` (GL coordinates) for brush side
    // `brushSize`: spacing max(1, trunc(S / 3)), n = max(1, ceil(distance / spacing)) stamps
    // at t = i / n; `to` itself is left to the next segment.
    static std::vector<platform::graphics::Point>
    stampCentersFromPoint(platform::graphics::Point from, platform::graphics::Point to, double brushSize);

    // Internal passes (public for the editor's tests and the benchmark).
    void renderLogFromPoint(platform::graphics::Point from, platform::graphics::Point to);
    // `toScreen` false: the blended state is made but not shown.
    void renderBlendedOutput(bool toScreen = true);
    void renderingTexture(std::uint32_t texture, std::uint32_t frameBuffer, bool presentBuffer);
    void renderingTexture(std::uint32_t texture, std::uint32_t frameBuffer, std::int32_t mode,
                          bool presentBuffer);
    void fixMaskTexture(std::uint32_t texture, std::uint32_t frameBuffer);
    void swapCurrentTexture();
    void storeCurrentTextureToUndoBufferAndClearRedoBuffer(bool clearRedo);

    // Makes ready, in the canvases' texture pool, the photo-sized stores a canvas of that size
    // takes as it opens (its three targets, the photo and the first undo state), so they can
    // be made while the editor waits for something else (its mask). Any thread.
    static void prepareForSize(const platform::graphics::Size& size);
    static constexpr int kPhotoSizedTexturesAtOpen = 5;
    // The screen buffer is a preview no larger than this many pixels on its long side (the
    // canvas's textures and captures stay at the photo's size). Read when a canvas is made.
    static void setPreviewMaxSide(int pixels);
    static int previewMaxSide();
    double previewScale() const { return glLayer()->contentsScale(); }

    const std::shared_ptr<platform::gl::GLContext>& context() const { return _context; }
    bool isReady() const { return _context && shaderManager.isValid(); }
    // Stamps drawn since creation (a segment's stamps go into the brush layer in one draw).
    std::uint64_t stampCount() const { return m_stampCount; }

    std::shared_ptr<platform::gl::GLContext> _context;
    // The screen: a renderbuffer holding the layer's storage and the framebuffer drawing
    // into it. Every GL object the canvas makes is owned and freed by `cleanupStuff` or the
    // destructor.
    platform::gpu::GlName _viewBuffer;
    platform::gpu::GlName _frameBuffer;
    ShaderManager shaderManager;
    platform::graphics::Size textureSize;
    OwnedTextureBuffer originalTexture;
    OwnedTextureBuffer brushTexture;
    OwnedTextureBuffer brushDrawnTexture;
    OwnedTextureBuffer currentTexture0;
    OwnedTextureBuffer currentTexture1;
    std::array<float, 4> brushColor = {0.25f, 0.25f, 0.25f, 0.25f};
    std::array<float, 4> colorSelected = {1, 1, 1, 1};
    platform::graphics::Point location;
    platform::graphics::Point previousLocation;
    double kBrushOpacity = 0.25;
    double kBrushSize = 3;
    std::int32_t drawingMode = 1;
    std::uint64_t recolorAlgo = 0;
    bool needSwapCurrentTexture = false;
    std::array<OwnedTextureBuffer, kUndoSlotCount> undoTextureBuffers;
    std::vector<std::size_t> undoTextureBufferIndices;
    std::vector<std::size_t> redoTextureBufferIndices;
    std::uint64_t iUndoBufferIndex = 0;
    platform::graphics::ImagePtr imgBackground;

private:
    // A rectangle of texels, GL coordinates, half open; empty when x0 >= x1 or y0 >= y1.
    struct TexelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
        void unite(const TexelRect& o);
    };
    TexelRect fullRect() const;
    // The framebuffer of an undo slot, its render target made on first use.
    std::uint32_t undoSlotFrameBuffer(std::size_t slot);
    // The blend pass only recomputes where `currentTexture1` can differ from the committed
    // state plus the stroke: the texels the stroke's stamps touched, and those where
    // `currentTexture1` still differs from `currentTexture0` (after a commit, an undo, ...).
    // Everywhere else the result would be `currentTexture0` unchanged, which it already is.
    TexelRect m_strokeRect;
    TexelRect m_staleRect;
    // The blend pass over `region` and the stale texels, then shown unless `toScreen` is false.
    void blendRegion(TexelRect region, bool toScreen);
    struct BlendSettings {
        std::int32_t mode = -1;
        std::uint64_t algo = 0;
        std::array<float, 4> colour = {};
        bool operator==(const BlendSettings&) const = default;
    };
    BlendSettings m_lastBlend; // of the last blend pass

    void makeCurrent() const;
    bool blitBetweenCanvasTextures(std::uint32_t texture, std::uint32_t frameBuffer);
    // Whether the current viewport spans the whole of the canvas's target `frameBuffer`
    // (false for a framebuffer the canvas does not know).
    bool viewportCoversTarget(std::uint32_t frameBuffer) const;
    void clearFrameBuffer(std::uint32_t frameBuffer);
    void deleteOpenglTexturesAndBuffers();
    platform::graphics::Point glPoint(platform::graphics::Point viewPoint) const;
    static platform::graphics::ImagePtr brushImage();

    platform::gl::GLMatrix4 m_mvp = platform::gl::GLMatrix::identity();
    std::recursive_mutex m_lock;
    std::uint64_t m_stampCount = 0;
    // The texture whose content the screen buffer (retained) shows, or 0 when unknown. A
    // blend pass then redraws only the part of the screen over the texels it recomputed.
    std::uint32_t m_screenTexture = 0;
    // The start state is made but neither stored as the undo base nor shown yet (the mask
    // that follows does both).
    bool m_startStatePending = false;
    void finishStartState(bool show = true);
    std::shared_ptr<platform::gl::GLContext> m_loupeContext; // made ahead, not taken yet
    bool m_glLeftToMaker = false;                            // made by createWithoutGL
};

} // namespace tintora
