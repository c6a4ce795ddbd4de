/*
 * Draws the square of canvas around a touch into an off-screen texture, then stretches that
 * texture over the loupe's own screen buffer and presents it. initOpenGLThingsWithShareGroup has
 * to run first; without a context the drawing methods return at once. The setters only record a
 * size or a colour, which the next drawCurrentTexture picks up before it runs both passes. One
 * shader program serves two contexts through the share group, so each pass uploads its own matrix
 * and vertex data.
 */
#include "selectivecolor/TNMagnifyingGlassGL.h"

#include "selectivecolor/ShaderManager.h"

#include "platform/foundation/Log.h"
#include "platform/gl/GLES.h"

#include <cmath>

namespace tintora {

namespace log = platform::foundation::log;
using platform::gl::GLContext;
using platform::gl::GLMatrix;
using platform::graphics::Point;

namespace {

// GlName takes a plain function of one name, while GL wants a count and an array; these two
// helpers bridge that.
void deleteLoupeRenderbuffer(unsigned name) {
    glDeleteRenderbuffers(1, &name);
}

void deleteLoupeFramebuffer(unsigned name) {
    glDeleteFramebuffers(1, &name);
}

// An attribute the program lacks (-1, logged when it was built) is left alone.
void loupeVertexAttribute(GLint location, const GLfloat* data) {
    if (location < 0) return;
    // With no array buffer bound, GL keeps the pointer itself and reads it at the draw call, so
    // `data` must stay alive until glDrawArrays.
    glVertexAttribPointer(static_cast<GLuint>(location), 2, GL_FLOAT, GL_FALSE, 0, data);
    glEnableVertexAttribArray(static_cast<GLuint>(location));
}

} // namespace

// Does nothing more if the cleanup was already called by hand, since that drops the context.
TNMagnifyingGlassGL::~TNMagnifyingGlassGL() {
    cleanupOpenglTextureAndFrameBuffers();
}

void TNMagnifyingGlassGL::makeCurrent() const {
    if (_context && !_context->isCurrent()) GLContext::setCurrentContext(_context);
}

// On failure `_context` stays null, which is what the other methods test. The screen buffer comes
// before the program because createShaderPrograms builds its projection from the buffer's size.
void TNMagnifyingGlassGL::initOpenGLThingsWithShareGroup(
    const std::shared_ptr<platform::gl::GLShareGroup>& sharegroup, std::shared_ptr<GLContext> madeAhead) {
    auto layer = glLayer();
    layer->setOpaque(false);
    layer->setDrawableProperties({true, platform::gl::GLColorFormat::RGBA8});
    std::string error;
    // A context from another group is dropped: the canvas's texture names would mean nothing in
    // it.
    if (madeAhead && madeAhead->sharegroup() == sharegroup)
        _context = std::move(madeAhead);
    else
        _context = GLContext::create(platform::gl::GLRenderingAPI::OpenGLES2, sharegroup, &error);
    if (!_context) {
        log::error("The loupe has no GL context: " + error);
        return;
    }
    GLContext::setCurrentContext(_context);
    setupRenderBuffer();
    createShaderPrograms();
    glViewport(0, 0, static_cast<GLsizei>(frame().size.width), static_cast<GLsizei>(frame().size.height));
    // No real side equals -1, so the next setBrushSize counts as a change even when the width is
    // the same as before.
    previousBrushWidth = -1;
    needUpdateMagnifyTexture = true;
}

// Safe to repeat: the old pair is released first, with the loupe's context current. An incomplete
// framebuffer is only logged, and the set-up goes on.
void TNMagnifyingGlassGL::setupRenderBuffer() {
    if (!_context) return;
    makeCurrent();
    _frameBuffer.reset();
    _viewBuffer.reset();
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    _viewBuffer = platform::gpu::GlName(renderbuffer, deleteLoupeRenderbuffer, _context->sharegroup());
    // The storage call below names no renderbuffer, so the new one has to be bound before it.
    glBindRenderbuffer(GL_RENDERBUFFER, _viewBuffer.get());
    _context->renderbufferStorageFromLayer(glLayer());
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    // Framebuffers are not shared between contexts, unlike renderbuffers, so this name belongs to
    // the context's own scope and the one above to the share group.
    _frameBuffer = platform::gpu::GlName(framebuffer, deleteLoupeFramebuffer, _context->ownObjectScope());
    glBindFramebuffer(GL_FRAMEBUFFER, _frameBuffer.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _viewBuffer.get());
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        log::error(log::format("failed to make complete framebuffer object %x", status));
    renderBufferWidth = static_cast<std::int32_t>(frame().size.width);
    renderBufferHeight = static_cast<std::int32_t>(frame().size.height);
}

void TNMagnifyingGlassGL::createShaderPrograms() {
    programMagnifyTexture = ShaderManager::createProgramFromFileName("magnifyTexture");
    const platform::gl::GLProgram& p = programMagnifyTexture;
    // If the program can't be used the locations keep their old values, -1 at first; GL ignores a
    // uniform set at -1.
    if (p.use()) {
        magnifyAttribute_inputVertex = p.attributeLocation("inputVertex");
        magnifyAttribute_inputCoordinate = p.attributeLocation("inputCoordinate");
        magnifyUniform_MVP = p.uniformLocation("MVP");
        magnifyUniform_inputTexture = p.uniformLocation("inputTexture");
        magnifyUniform_shouldUseMVP = p.uniformLocation("shouldUseMVP");
    }
    MVPMatrixRender = GLMatrix::ortho(0, static_cast<float>(renderBufferWidth), 0,
                                      static_cast<float>(renderBufferHeight), -1, 1);
}

// The order matters: setupRenderBuffer makes the loupe's context current, so the viewport lands
// there, and refreshes the sizes that the viewport and projection read.
void TNMagnifyingGlassGL::updateUniformsForNewFrame() {
    if (!_context) return;
    setupRenderBuffer();
    glViewport(0, 0, renderBufferWidth, renderBufferHeight);
    programMagnifyTexture.use();
    MVPMatrixRender = GLMatrix::ortho(0, static_cast<float>(renderBufferWidth), 0,
                                      static_cast<float>(renderBufferHeight), -1, 1);
}

void TNMagnifyingGlassGL::setBrushSize(double width) {
    // A width of 20.2 gives 21, then 31.5, then 31. Whole sides let small slider moves end in the
    // same value and keep the texture.
    const double side = static_cast<double>(static_cast<long long>(std::ceil(width) * 1.5));
    if (side == previousBrushWidth) return;
    previousBrushWidth = side;
    magnifyTextureSize = {side, side};
    needUpdateMagnifyTexture = true;
}

void TNMagnifyingGlassGL::setBackgroundFillColor(const platform::graphics::Color& color) {
    m_backgroundFillColor = color;
    fillColor = {color.red, color.green, color.blue, color.alpha};
}

void TNMagnifyingGlassGL::updateMagnifyTextureAndUniforms() {
    if (!needUpdateMagnifyTexture) return;
    needUpdateMagnifyTexture = false;
    // The old target goes before the new one is made, so the two don't take up memory together.
    magnifyTexture.reset();
    const auto side = static_cast<float>(magnifyTextureSize.width);
    MVPMatrixTexture = GLMatrix::ortho(0, side, 0, side, -1, 1);
    magnifyTexture = OwnedTextureBuffer::renderTarget(magnifyTextureSize);
}

// Moves each corner that falls outside the canvas back to the edge and shifts its destination by
// the same amount, so the image is cropped, not squeezed. With side 60, touch x 10 and canvas
// width 200, source x runs -20 to 40; the left corner becomes 0 and its destination 20, leaving 40
// points on 40 texels. At touch x 190 the right corner goes from 220 to 200 and its destination
// from 60 to 40.
TNMagnifyingGlassGL::CropGeometry TNMagnifyingGlassGL::cropGeometry(Point touch, double side,
                                                                    double canvasWidth, double canvasHeight) {
    const double h = side / 2;
    CropGeometry g;
    g.source = {Point{touch.x - h, touch.y - h}, Point{touch.x + h, touch.y - h},
                Point{touch.x - h, touch.y + h}, Point{touch.x + h, touch.y + h}};
    g.destination = {Point{0, 0}, Point{side, 0}, Point{0, side}, Point{side, side}};
    for (std::size_t i = 0; i < 4; ++i) {
        Point& s = g.source[i];
        Point& d = g.destination[i];
        if (s.x < 0) {
            d.x -= s.x;
            s.x = 0;
        } else if (s.x > canvasWidth) {
            d.x -= s.x - canvasWidth;
            s.x = canvasWidth;
        }
        if (s.y < 0) {
            d.y -= s.y;
            s.y = 0;
        } else if (s.y > canvasHeight) {
            d.y -= s.y - canvasHeight;
            s.y = canvasHeight;
        }
    }
    return g;
}

// Never switches context for the first pass, so the caller's must be current. On return the
// loupe's context is current, and the canvas's still has the magnify framebuffer bound and
// blending on.
void TNMagnifyingGlassGL::drawCurrentTexture(const TextureBufferInfo& texture, Point touchLocation, double) {
    if (!_context || !programMagnifyTexture.isValid() || texture.width <= 0 || texture.height <= 0) return;
    updateMagnifyTextureAndUniforms();
    const double side = magnifyTextureSize.width;
    const double W = texture.width;
    const double H = texture.height;
    const CropGeometry g = cropGeometry(touchLocation, side, W, H);
    GLfloat vertices[8];
    GLfloat coordinates[8];
    for (std::size_t i = 0; i < 4; ++i) {
        // The projection spans `side` but the viewport spans the canvas, so a corner is shrunk by
        // side / W to land on its own texel. With side 60 and W 600, destination 30 becomes 3, a
        // twentieth of the projection, and a twentieth of 600 pixels is 30 again.
        vertices[2 * i] = static_cast<GLfloat>(g.destination[i].x * (side / W));
        vertices[2 * i + 1] = static_cast<GLfloat>(g.destination[i].y * (side / H));
        coordinates[2 * i] = static_cast<GLfloat>(g.source[i].x / W);
        coordinates[2 * i + 1] = static_cast<GLfloat>(g.source[i].y / H);
    }
    programMagnifyTexture.use();
    glBindFramebuffer(GL_FRAMEBUFFER, magnifyTexture.frameBufferId());
    glClearColor(static_cast<float>(fillColor[0]), static_cast<float>(fillColor[1]),
                 static_cast<float>(fillColor[2]), static_cast<float>(fillColor[3]));
    glClear(GL_COLOR_BUFFER_BIT);
    // Transparent parts of the working image let the fill colour through.
    glEnable(GL_BLEND);
    // This factor pair suits colours already multiplied by their alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture.textureId);
    glUniform1i(magnifyUniform_inputTexture, 0);
    glUniform1i(magnifyUniform_shouldUseMVP, 1);
    glUniformMatrix4fv(magnifyUniform_MVP, 1, GL_FALSE, MVPMatrixTexture.data());
    loupeVertexAttribute(magnifyAttribute_inputVertex, vertices);
    loupeVertexAttribute(magnifyAttribute_inputCoordinate, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    drawMagnifiedTexture(magnifyTexture.info());
}

// The viewport is not set here: it is context state, kept from the set-up or the last frame
// change.
void TNMagnifyingGlassGL::drawMagnifiedTexture(const TextureBufferInfo& texture) {
    if (!_context || !programMagnifyTexture.isValid()) return;
    makeCurrent();
    programMagnifyTexture.use();
    glBindFramebuffer(GL_FRAMEBUFFER, _frameBuffer.get());
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The quad covers the whole buffer and replaces the green clear colour; with blending left on,
    // translucent texels would mix with it.
    glDisable(GL_BLEND);
    const auto w = static_cast<GLfloat>(renderBufferWidth);
    const auto h = static_cast<GLfloat>(renderBufferHeight);
    const GLfloat vertices[] = {0, 0, w, 0, 0, h, w, h};
    static const GLfloat coordinates[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture.textureId);
    glUniform1i(magnifyUniform_inputTexture, 0);
    glUniform1i(magnifyUniform_shouldUseMVP, 1);
    glUniformMatrix4fv(magnifyUniform_MVP, 1, GL_FALSE, MVPMatrixRender.data());
    loupeVertexAttribute(magnifyAttribute_inputVertex, vertices);
    loupeVertexAttribute(magnifyAttribute_inputCoordinate, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Presenting takes no buffer argument, so the screen buffer is bound just before it.
    glBindRenderbuffer(GL_RENDERBUFFER, _viewBuffer.get());
    _context->presentRenderbuffer();
}

void TNMagnifyingGlassGL::cleanupOpenglTextureAndFrameBuffers() {
    if (!_context) return;
    auto previous = GLContext::currentContext();
    // Each owner deletes its object where it lives (the magnify framebuffer in the canvas's
    // context, which made it), whatever is current.
    magnifyTexture.reset();
    makeCurrent();
    glFlush();
    programMagnifyTexture = {};
    magnifyAttribute_inputVertex = magnifyAttribute_inputCoordinate = -1;
    magnifyUniform_MVP = magnifyUniform_inputTexture = magnifyUniform_shouldUseMVP = -1;
    _frameBuffer.reset();
    _viewBuffer.reset();
    glFinish();
    // Gives the caller its context back. If the loupe's own was current, none is left current, so
    // nothing here holds on to it when it is released.
    GLContext::setCurrentContext(previous != _context ? previous : nullptr);
    _context.reset();
}

} // namespace tintora
