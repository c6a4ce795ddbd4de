#pragma once
// The three GL programs of the painting canvas ("textureDraw", "lineDraw", "blendMode") with
// their attribute and uniform locations, and the class helpers the canvas and the loupe
// share: programs from packaged sources, render-target textures, image uploads and
// framebuffer read-back.
//
// The programs are owned: `cleanupOpenglCreatedPrograms` and the destructor delete them (in
// their share group, whatever context is current then). A location the program does not
// have stays -1, which GL ignores for uniforms and the canvas skips for attributes; it is
// logged once when the program is built.
//
// Main thread, with the owner's GL context current. A missing or broken shader source is
// logged and leaves that program invalid (`isValid()` false): the editor cannot paint, but
// the app keeps running and the user's photo is untouched.

#include "selectivecolor/TextureBufferInfo.h"

#include "platform/gl/GLProgram.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::gl {
class GLProgramWarmUp;
}

namespace tintora {

class ShaderManager {
public:
    ShaderManager() = default;
    ShaderManager(const ShaderManager&) = delete;
    ShaderManager& operator=(const ShaderManager&) = delete;
    ShaderManager(ShaderManager&&) = default;
    ShaderManager& operator=(ShaderManager&&) = default;

    // Builds the three programs in the current context.
    void init();
    void initShaderPrograms();
    void initTextureDrawProgram();
    void initLineDrawProgram();
    void initBlendDrawProgram();
    // `baseName`, or "<baseName>_ipad" on a device whose idiom is the pad.
    std::string getShaderProgramFileNameFromBaseName(const std::string& baseName) const;
    // Deletes the three programs now; their locations go back to -1.
    void cleanupOpenglCreatedPrograms();
    // All three programs were built.
    bool isValid() const {
        return programTextureDraw.isValid() && programLineDraw.isValid() && programBlendDraw.isValid();
    }

    // Compiles "<fileName>.vsh" and "<fileName>.fsh" of the main bundle and links them; an
    // invalid program on failure (logged). In the canvases' share group, once warmed up, the
    // program built before (the canvases and the loupe share one of each).
    static platform::gl::GLProgram createProgramFromFileName(const std::string& fileName);
    // The programs of the painting canvas and its loupe on this device.
    static std::vector<std::string> programNames();
    // Builds them in the canvases' share group on a queue of its own, so that the first
    // canvas of the run builds none (see GLProgramWarmUp); the handle cancels it.
    static std::shared_ptr<platform::gl::GLProgramWarmUp> warmUpPrograms();
    // A texture of the size (truncated) with a framebuffer of its own, left bound. The caller
    // owns both names (see OwnedTextureBuffer).
    static TextureBufferInfo generateTextureBufferInfoWithSize(const platform::graphics::Size& size);
    // The image stretched to the size, premultiplied RGBA, row 0 = the image's bottom row.
    // {0, no framebuffer, 0, 0} for an image without pixels or an empty size. The caller owns
    // the texture.
    static TextureBufferInfo textureFromUIImage(const platform::graphics::ImagePtr& image,
                                                const platform::graphics::Size& size);
    // The framebuffer's width x height pixels as an upright image at scale 1.
    static platform::graphics::ImagePtr snapshotFromFrameBuffer(std::uint32_t frameBuffer, int width,
                                                                int height);
    // Deletes the texture, and its framebuffer when it has one, in the current context;
    // resets the record.
    static void deleteTextureBufferInfo(TextureBufferInfo& info);

    platform::gl::GLProgram programTextureDraw;
    std::int32_t textureAttribute_position = -1;
    std::int32_t textureAttribute_textureCoordinate = -1;
    std::int32_t textureUniform_inputImageTexture = -1;
    std::int32_t textureUniform_drawingMode = -1;

    platform::gl::GLProgram programLineDraw;
    std::int32_t lineAttribute_inVertex = -1;
    std::int32_t lineAttribute_inCoord = -1;
    std::int32_t lineUniform_MVP = -1;
    std::int32_t lineUniform_vertexColor = -1;
    std::int32_t lineUniform_brushTexture = -1;

    platform::gl::GLProgram programBlendDraw;
    std::int32_t blendAttribute_vertexPosition = -1;
    std::int32_t blendAttribute_textureCoordIn = -1;
    std::int32_t blendUniform_originalTexture = -1;
    std::int32_t blendUniform_currentTexture = -1;
    std::int32_t blendUniform_brushDrawnTexture = -1;
    std::int32_t blendUniform_drawingMode = -1;
    std::int32_t blendUniform_recolorAlgo = -1;
    std::int32_t blendUniform_colorSelected = -1;
};

} // namespace tintora
