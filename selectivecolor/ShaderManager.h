#pragma once
// The three GL programs of the painting canvas ("textureDraw", "lineDraw", "blendMode") with
// their attribute and uniform locations, and the class helpers the canvas and the loupe
// share: programs from packaged sources, render-target textures, image uploads and
// framebuffer read-back.
//
// Main thread, with the owner's GL context current. A missing or broken shader source is
// logged and leaves that program 0 (`isValid()` false): the editor cannot paint, but the app
// keeps running and the user's photo is untouched.

#include "selectivecolor/TextureBufferInfo.h"

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <string>

namespace tintora {

class ShaderManager {
public:
    ShaderManager() = default;
    ~ShaderManager() = default;
    ShaderManager(const ShaderManager&) = delete;
    ShaderManager& operator=(const ShaderManager&) = delete;

    // Builds the three programs in the current context.
    void init();
    void initShaderPrograms();
    void initTextureDrawProgram();
    void initLineDrawProgram();
    void initBlendDrawProgram();
    // `baseName`, or "<baseName>_ipad" on a device whose idiom is the pad.
    std::string getShaderProgramFileNameFromBaseName(const std::string& baseName) const;
    void cleanupOpenglCreatedPrograms();
    // All three programs were built.
    bool isValid() const { return programTextureDraw && programLineDraw && programBlendDraw; }

    // Compiles "<fileName>.vsh" and "<fileName>.fsh" of the main bundle and links them; 0 on
    // failure (logged).
    static std::uint32_t createProgramFromFileName(const std::string& fileName);
    // The shader name, or 0 when the source cannot be read or does not compile (logged).
    static std::uint32_t compileShader(const std::string& baseName, const std::string& extension,
                                       std::uint32_t type);
    // A texture of the size (truncated) with a framebuffer of its own, left bound.
    static TextureBufferInfo generateTextureBufferInfoWithSize(const platform::graphics::Size& size);
    // The image stretched to the size, premultiplied RGBA, row 0 = the image's bottom row.
    // {0, no framebuffer, 0, 0} for an image without pixels or an empty size.
    static TextureBufferInfo textureFromUIImage(const platform::graphics::ImagePtr& image,
                                                const platform::graphics::Size& size);
    // The framebuffer's width x height pixels as an upright image at scale 1.
    static platform::graphics::ImagePtr snapshotFromFrameBuffer(std::uint32_t frameBuffer, int width,
                                                                int height);
    // Deletes the texture, and its framebuffer when it has one; resets the record.
    static void deleteTextureBufferInfo(TextureBufferInfo& info);

    std::uint32_t programTextureDraw = 0;
    std::uint32_t textureAttribute_position = 0;
    std::uint32_t textureAttribute_textureCoordinate = 0;
    std::uint32_t textureUniform_inputImageTexture = 0;
    std::uint32_t textureUniform_drawingMode = 0;

    std::uint32_t programLineDraw = 0;
    std::uint32_t lineAttribute_inVertex = 0;
    std::uint32_t lineAttribute_inCoord = 0;
    std::uint32_t lineUniform_MVP = 0;
    std::uint32_t lineUniform_vertexColor = 0;
    std::uint32_t lineUniform_brushTexture = 0;

    std::uint32_t programBlendDraw = 0;
    std::uint32_t blendAttribute_vertexPosition = 0;
    std::uint32_t blendAttribute_textureCoordIn = 0;
    std::uint32_t blendUniform_originalTexture = 0;
    std::uint32_t blendUniform_currentTexture = 0;
    std::uint32_t blendUniform_brushDrawnTexture = 0;
    std::uint32_t blendUniform_drawingMode = 0;
    std::uint32_t blendUniform_recolorAlgo = 0;
    std::uint32_t blendUniform_colorSelected = 0;
};

} // namespace tintora
