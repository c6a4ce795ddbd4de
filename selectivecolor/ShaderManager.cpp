/*
 * Loads the three drawing programs with their attribute and uniform locations, and makes, fills,
 * reads back and deletes textures and framebuffers. A GL context must be current for this work,
 * and init has to run before the locations are used. The records returned here own nothing: the
 * caller passes them to deleteTextureBufferInfo or to an owner such as OwnedTextureBuffer, but not
 * to both.
 */
#include "selectivecolor/ShaderManager.h"

#include "selectivecolor/CanvasTexturePool.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/gl/GLES.h"
#include "platform/gl/GLProgramWarmUp.h"
#include "platform/gl/GLReadback.h"
#include "platform/gl/GLTexture.h"
#include "platform/ui/Device.h"

#include <algorithm>
#include <cmath>

namespace tintora {

namespace log = platform::foundation::log;
using platform::gl::GLProgram;
using platform::gl::GLTexture;

void ShaderManager::init() {
    initShaderPrograms();
}

void ShaderManager::initShaderPrograms() {
    initTextureDrawProgram();
    initLineDrawProgram();
    initBlendDrawProgram();
}

// The three program loaders follow one pattern: get the program, make sure it can be used, then
// look up its locations. When use() fails, the early return leaves the locations as they were, and
// the other programs are still tried.
void ShaderManager::initTextureDrawProgram() {
    programTextureDraw = createProgramFromFileName(getShaderProgramFileNameFromBaseName("textureDraw"));
    const GLProgram& p = programTextureDraw;
    if (!p.use()) return;
    textureAttribute_position = p.attributeLocation("position");
    textureAttribute_textureCoordinate = p.attributeLocation("inputTextureCoordinate");
    textureUniform_inputImageTexture = p.uniformLocation("inputImageTexture");
    textureUniform_drawingMode = p.uniformLocation("drawingMode");
}

void ShaderManager::initLineDrawProgram() {
    programLineDraw = createProgramFromFileName(getShaderProgramFileNameFromBaseName("lineDraw"));
    const GLProgram& p = programLineDraw;
    if (!p.use()) return;
    // GL finds a location by name, so these strings have to match the variables in the shader
    // source exactly; renaming one means changing both places.
    lineAttribute_inVertex = p.attributeLocation("inVertex");
    lineAttribute_inCoord = p.attributeLocation("inCoord");
    lineUniform_MVP = p.uniformLocation("MVP");
    lineUniform_vertexColor = p.uniformLocation("vertexColor");
    lineUniform_brushTexture = p.uniformLocation("brushTexture");
}

void ShaderManager::initBlendDrawProgram() {
    programBlendDraw = createProgramFromFileName(getShaderProgramFileNameFromBaseName("blendMode"));
    const GLProgram& p = programBlendDraw;
    if (!p.use()) return;
    blendAttribute_vertexPosition = p.attributeLocation("vertexPosition");
    blendAttribute_textureCoordIn = p.attributeLocation("textureCoordIn");
    blendUniform_originalTexture = p.uniformLocation("originalTexture");
    blendUniform_currentTexture = p.uniformLocation("currentTexture");
    blendUniform_brushDrawnTexture = p.uniformLocation("brushDrawnTexture");
    blendUniform_drawingMode = p.uniformLocation("drawingMode");
    blendUniform_recolorAlgo = p.uniformLocation("recolorAlgo");
    blendUniform_colorSelected = p.uniformLocation("colorSelected");
}

// On a pad "lineDraw" becomes "lineDraw_ipad"; a device that does not report an idiom gets the
// plain name, as the first test keeps the idiom from being asked for.
std::string ShaderManager::getShaderProgramFileNameFromBaseName(const std::string& baseName) const {
    const auto& device = platform::ui::Device::current();
    if (device.respondsToUserInterfaceIdiom() &&
        device.userInterfaceIdiom() == platform::ui::UserInterfaceIdiom::Pad)
        return baseName + "_ipad";
    return baseName;
}

// Assigning a fresh manager resets the programs and their locations together, so no location
// outlives its program here. init has to run again before this manager is used for drawing.
void ShaderManager::cleanupOpenglCreatedPrograms() {
    *this = ShaderManager();
}

GLProgram ShaderManager::createProgramFromFileName(const std::string& fileName) {
    return GLProgram::shared(fileName);
}

// The default manager serves only to reach the suffix rule, a member function. The first three
// names must stay in step with the program loaders above, or a program would be missing from the
// warm-up; "magnifyTexture" has no pad variant here and is not loaded by init.
std::vector<std::string> ShaderManager::programNames() {
    const ShaderManager names;
    return {names.getShaderProgramFileNameFromBaseName("textureDraw"),
            names.getShaderProgramFileNameFromBaseName("lineDraw"),
            names.getShaderProgramFileNameFromBaseName("blendMode"), "magnifyTexture"};
}

// The share group is passed as a function, not a value, so the pool is asked for it only when the
// warm-up calls that function.
std::shared_ptr<platform::gl::GLProgramWarmUp> ShaderManager::warmUpPrograms() {
    return platform::gl::GLProgramWarmUp::start([] { return CanvasTexturePool::shared().sharegroup(); },
                                                programNames());
}

TextureBufferInfo ShaderManager::generateTextureBufferInfoWithSize(const platform::graphics::Size& size) {
    // Truncated to whole texels; a size that is not a finite positive number gives an empty
    // (incomplete, logged) target rather than undefined behaviour.
    const int width =
        std::isfinite(size.width) && size.width > 0 ? static_cast<int>(std::min(size.width, 1e5)) : 0;
    // The limit of 1e5 keeps the conversion to int in range: 300.9 becomes 300, 1e12 becomes
    // 100000, and NaN becomes 0.
    const int height =
        std::isfinite(size.height) && size.height > 0 ? static_cast<int>(std::min(size.height, 1e5)) : 0;
    platform::foundation::trace::Span span("gl.target");
    GLuint framebuffer = 0;
    GLuint texture = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenTextures(1, &texture);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps, and this texture has a single level, so
    // without GL_LINEAR it would be incomplete for sampling. Clamping is likewise what OpenGL ES 2
    // demands of sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // An incomplete target is logged but still returned with both names, so the caller has to
    // delete it like any other. Both objects also stay bound.
    if (status != GL_FRAMEBUFFER_COMPLETE) log::error(log::format("Framebuffer status: %x", status));
    return {texture, framebuffer, width, height};
}

TextureBufferInfo ShaderManager::textureFromUIImage(const platform::graphics::ImagePtr& image,
                                                    const platform::graphics::Size& size) {
    const int width = std::isfinite(size.width) ? static_cast<int>(size.width) : 0;
    const int height = std::isfinite(size.height) ? static_cast<int>(size.height) : 0;
    if (!image || width <= 0 || height <= 0) return {};
    platform::foundation::trace::Span span("gl.upload");
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The alpha format and row order are the same as in OwnedTextureBuffer::fromImage, so a photo
    // looks alike in a new and in a reused texture; change them together.
    if (!GLTexture::uploadImage(image, width, height, platform::gl::GLAlphaFormat::Premultiplied,
                                platform::gl::GLRowOrder::BottomUp)) {
        // The name has not left this function yet, so it would leak if it were not deleted here.
        glDeleteTextures(1, &texture);
        return {};
    }
    return {texture, TextureBufferInfo::kNoFrameBuffer, width, height};
}

platform::graphics::ImagePtr ShaderManager::snapshotFromFrameBuffer(std::uint32_t frameBuffer, int width,
                                                                    int height) {
    // The framebuffer stays bound after the read, so a caller that goes on drawing elsewhere must
    // bind its own target again.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    // Other code may have changed the pack alignment. With four-byte pixels, an alignment of 4
    // adds no padding: a row of 3 pixels is exactly 12 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return platform::gl::GLReadback::readBoundFramebuffer(width, height, 1.0);
}

// Needs the context that made the framebuffer to be current, as its name is valid only there.
void ShaderManager::deleteTextureBufferInfo(TextureBufferInfo& info) {
    if (info.hasFrameBuffer()) {
        const GLuint framebuffer = info.frameBufferId;
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (info.textureId) {
        const GLuint texture = info.textureId;
        glDeleteTextures(1, &texture);
    }
    // GL may give a deleted name to a new object, so clearing the record keeps a second call from
    // deleting that one. Other copies of the record are not cleared and must not be used again.
    info = {};
}

} // namespace tintora
