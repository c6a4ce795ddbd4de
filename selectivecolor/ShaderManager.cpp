#include "selectivecolor/ShaderManager.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/gl/GLES.h"
#include "platform/gl/GLReadback.h"
#include "platform/gl/GLTexture.h"
#include "platform/ui/Device.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace tintora {

namespace log = platform::foundation::log;
using platform::gl::GLTexture;

namespace {

// Locations GL reports as -1 are kept as all-ones, which GL ignores like -1.
std::uint32_t location(GLint value) {
    return static_cast<std::uint32_t>(value);
}

std::string infoLog(GLuint object, bool program) {
    char buffer[256] = {0};
    GLsizei length = 0;
    if (program)
        glGetProgramInfoLog(object, 255, &length, buffer);
    else
        glGetShaderInfoLog(object, 255, &length, buffer);
    return std::string(buffer, static_cast<std::size_t>(std::max<GLsizei>(length, 0)));
}

} // namespace

void ShaderManager::init() {
    initShaderPrograms();
}

void ShaderManager::initShaderPrograms() {
    initTextureDrawProgram();
    initLineDrawProgram();
    initBlendDrawProgram();
}

void ShaderManager::initTextureDrawProgram() {
    programTextureDraw = createProgramFromFileName(getShaderProgramFileNameFromBaseName("textureDraw"));
    if (!programTextureDraw) return;
    glUseProgram(programTextureDraw);
    textureAttribute_position = location(glGetAttribLocation(programTextureDraw, "position"));
    textureAttribute_textureCoordinate =
        location(glGetAttribLocation(programTextureDraw, "inputTextureCoordinate"));
    textureUniform_inputImageTexture =
        location(glGetUniformLocation(programTextureDraw, "inputImageTexture"));
    textureUniform_drawingMode = location(glGetUniformLocation(programTextureDraw, "drawingMode"));
}

void ShaderManager::initLineDrawProgram() {
    programLineDraw = createProgramFromFileName(getShaderProgramFileNameFromBaseName("lineDraw"));
    if (!programLineDraw) return;
    glUseProgram(programLineDraw);
    lineAttribute_inVertex = location(glGetAttribLocation(programLineDraw, "inVertex"));
    lineAttribute_inCoord = location(glGetAttribLocation(programLineDraw, "inCoord"));
    lineUniform_MVP = location(glGetUniformLocation(programLineDraw, "MVP"));
    lineUniform_vertexColor = location(glGetUniformLocation(programLineDraw, "vertexColor"));
    lineUniform_brushTexture = location(glGetUniformLocation(programLineDraw, "brushTexture"));
}

void ShaderManager::initBlendDrawProgram() {
    programBlendDraw = createProgramFromFileName(getShaderProgramFileNameFromBaseName("blendMode"));
    if (!programBlendDraw) return;
    glUseProgram(programBlendDraw);
    blendAttribute_vertexPosition = location(glGetAttribLocation(programBlendDraw, "vertexPosition"));
    blendAttribute_textureCoordIn = location(glGetAttribLocation(programBlendDraw, "textureCoordIn"));
    blendUniform_originalTexture = location(glGetUniformLocation(programBlendDraw, "originalTexture"));
    blendUniform_currentTexture = location(glGetUniformLocation(programBlendDraw, "currentTexture"));
    blendUniform_brushDrawnTexture = location(glGetUniformLocation(programBlendDraw, "brushDrawnTexture"));
    blendUniform_drawingMode = location(glGetUniformLocation(programBlendDraw, "drawingMode"));
    blendUniform_recolorAlgo = location(glGetUniformLocation(programBlendDraw, "recolorAlgo"));
    blendUniform_colorSelected = location(glGetUniformLocation(programBlendDraw, "colorSelected"));
}

std::string ShaderManager::getShaderProgramFileNameFromBaseName(const std::string& baseName) const {
    const auto& device = platform::ui::Device::current();
    if (device.respondsToUserInterfaceIdiom() &&
        device.userInterfaceIdiom() == platform::ui::UserInterfaceIdiom::Pad)
        return baseName + "_ipad";
    return baseName;
}

void ShaderManager::cleanupOpenglCreatedPrograms() {
    for (std::uint32_t* program : {&programTextureDraw, &programLineDraw, &programBlendDraw}) {
        if (*program) glDeleteProgram(*program);
        *program = 0;
    }
}

std::uint32_t ShaderManager::compileShader(const std::string& baseName, const std::string& extension,
                                           std::uint32_t type) {
    const std::string path = platform::foundation::Bundle::main().pathForResource(baseName, extension);
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
        log::error(log::format("Error loading shader: %s",
                               ("no readable resource " + baseName + "." + extension).c_str()));
        return 0;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    const GLuint shader = glCreateShader(type);
    if (!shader) return 0;
    const GLchar* bytes = source.data();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &bytes, &length);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        log::error(log::format("%s", infoLog(shader, false).c_str()));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

std::uint32_t ShaderManager::createProgramFromFileName(const std::string& fileName) {
    const GLuint vertex = compileShader(fileName, "vsh", GL_VERTEX_SHADER);
    if (!vertex) return 0;
    const GLuint fragment = compileShader(fileName, "fsh", GL_FRAGMENT_SHADER);
    if (!fragment) {
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    if (status != GL_TRUE) {
        log::error(log::format("%s", infoLog(program, true).c_str()));
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

TextureBufferInfo ShaderManager::generateTextureBufferInfoWithSize(const platform::graphics::Size& size) {
    // Truncated to whole texels; a size that is not a finite positive number gives an empty
    // (incomplete, logged) target rather than undefined behaviour.
    const int width =
        std::isfinite(size.width) && size.width > 0 ? static_cast<int>(std::min(size.width, 1e5)) : 0;
    const int height =
        std::isfinite(size.height) && size.height > 0 ? static_cast<int>(std::min(size.height, 1e5)) : 0;
    GLuint framebuffer = 0;
    GLuint texture = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenTextures(1, &texture);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) log::error(log::format("Framebuffer status: %x", status));
    return {texture, framebuffer, width, height};
}

TextureBufferInfo ShaderManager::textureFromUIImage(const platform::graphics::ImagePtr& image,
                                                    const platform::graphics::Size& size) {
    const int width = std::isfinite(size.width) ? static_cast<int>(size.width) : 0;
    const int height = std::isfinite(size.height) ? static_cast<int>(size.height) : 0;
    if (!image || width <= 0 || height <= 0) return {};
    const auto rgba = GLTexture::rgbaPixels(image, width, height, platform::gl::GLAlphaFormat::Premultiplied,
                                            platform::gl::GLRowOrder::BottomUp);
    if (rgba.empty()) return {};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return {texture, TextureBufferInfo::kNoFrameBuffer, width, height};
}

platform::graphics::ImagePtr ShaderManager::snapshotFromFrameBuffer(std::uint32_t frameBuffer, int width,
                                                                    int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return platform::gl::GLReadback::readBoundFramebuffer(width, height, 1.0);
}

void ShaderManager::deleteTextureBufferInfo(TextureBufferInfo& info) {
    if (info.hasFrameBuffer()) {
        const GLuint framebuffer = info.frameBufferId;
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (info.textureId) {
        const GLuint texture = info.textureId;
        glDeleteTextures(1, &texture);
    }
    info = {};
}

} // namespace tintora
