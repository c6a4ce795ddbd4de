#pragma once
// The loupe of the selective-colour editor: a small GL view that shows the square of the
// working image around the finger. Its context shares the painting canvas's share group, so
// it samples the canvas's textures directly. The canvas creates, feeds and owns it.
//
// Two passes per finger move: in the canvas's context the square around the touch is copied
// into `magnifyTexture` (one texel per canvas point, cropped at the canvas edges, the rest
// left in the fill colour); in the loupe's context that texture is stretched over the loupe
// and presented. Main thread only.

#include "selectivecolor/OwnedTextureBuffer.h"
#include "selectivecolor/TextureBufferInfo.h"

#include "platform/gl/GLContext.h"
#include "platform/gl/GLMatrix.h"
#include "platform/gl/GLProgram.h"
#include "platform/gl/views/GLView.h"
#include "platform/graphics/Color.h"

#include <array>
#include <cstdint>
#include <memory>

namespace tintora {

class TNMagnifyingGlassGL : public platform::gl::GLView {
public:
    explicit TNMagnifyingGlassGL(const platform::graphics::Rect& frame) : GLView(frame) {}
    ~TNMagnifyingGlassGL() override;
    static std::shared_ptr<TNMagnifyingGlassGL> create(const platform::graphics::Rect& frame) {
        return platform::ui::make<TNMagnifyingGlassGL>(frame);
    }
    std::string className() const override { return "TNMagnifyingGlassGL"; }

    // Context in `sharegroup`, screen buffer, program; leaves the loupe's context current.
    // `madeAhead`, a context of that group made beforehand (on any thread), is taken instead
    // of making one here: making it is most of the set-up's time.
    void initOpenGLThingsWithShareGroup(const std::shared_ptr<platform::gl::GLShareGroup>& sharegroup,
                                        std::shared_ptr<platform::gl::GLContext> madeAhead = nullptr);
    void setupRenderBuffer();
    void createShaderPrograms();
    // After the frame changed: new screen buffer, viewport and projection.
    void updateUniformsForNewFrame();
    // Side = trunc(ceil(width) x 1.5); a new side renews the magnify texture before its next use.
    void setBrushSize(double width);
    platform::graphics::Size getMagnifyTextureSize() const { return magnifyTextureSize; }
    void setBackgroundFillColor(const platform::graphics::Color& color);
    const platform::graphics::Color& backgroundFillColor() const { return m_backgroundFillColor; }

    // First pass, with the canvas's context current (its viewport is the canvas size); then
    // the second pass. `touchLocation` is in canvas GL coordinates; `scale` is not used.
    void drawCurrentTexture(const TextureBufferInfo& texture, platform::graphics::Point touchLocation,
                            double scale);
    void drawMagnifiedTexture(const TextureBufferInfo& texture);
    void updateMagnifyTextureAndUniforms();
    void cleanupOpenglTextureAndFrameBuffers();

    // The corners of the first pass for a touch: destination corners in magnify-texture
    // texels (before the viewport scaling) and source corners in canvas points, strip order.
    struct CropGeometry {
        std::array<platform::graphics::Point, 4> destination;
        std::array<platform::graphics::Point, 4> source;
    };
    static CropGeometry cropGeometry(platform::graphics::Point touch, double side, double canvasWidth,
                                     double canvasHeight);

    const std::shared_ptr<platform::gl::GLContext>& context() const { return _context; }

    // Every GL object the loupe makes is owned: `cleanupOpenglTextureAndFrameBuffers` and
    // the destructor free them, each in the context or share group it lives in.
    std::shared_ptr<platform::gl::GLContext> _context;
    platform::gpu::GlName _viewBuffer;
    platform::gpu::GlName _frameBuffer;
    platform::gl::GLProgram programMagnifyTexture;
    std::int32_t magnifyAttribute_inputVertex = -1;
    std::int32_t magnifyAttribute_inputCoordinate = -1;
    std::int32_t magnifyUniform_MVP = -1;
    std::int32_t magnifyUniform_inputTexture = -1;
    std::int32_t magnifyUniform_shouldUseMVP = -1;
    // Made in whatever context is current when the canvas calls (the canvas's): its
    // framebuffer is deleted in that context.
    OwnedTextureBuffer magnifyTexture;
    platform::graphics::Size magnifyTextureSize;
    std::int32_t renderBufferWidth = 0;
    std::int32_t renderBufferHeight = 0;
    platform::gl::GLMatrix4 MVPMatrixTexture = platform::gl::GLMatrix::identity();
    platform::gl::GLMatrix4 MVPMatrixRender = platform::gl::GLMatrix::identity();
    std::array<double, 4> fillColor = {0, 0, 0, 0};
    double previousBrushWidth = -1;
    bool needUpdateMagnifyTexture = true;

private:
    void makeCurrent() const;
    platform::graphics::Color m_backgroundFillColor = platform::graphics::Color::clear();
};

} // namespace tintora
