#include "selectivecolor/TNCanvasViewGL.h"

#include "selectivecolor/CanvasTexturePool.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/gl/GLES.h"
#include "platform/gl/GLReadback.h"
#include "platform/graphics/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tintora {

namespace log = platform::foundation::log;
using platform::gl::GLContext;
using platform::gl::GLMatrix;
using platform::graphics::ImagePtr;
using platform::graphics::Point;
using platform::graphics::Size;

namespace {

const GLfloat kFullAreaPositions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
int g_previewMaxSide = 1024;
const GLfloat kFullAreaCoordinates[] = {0, 0, 1, 0, 0, 1, 1, 1};

void deleteCanvasRenderbuffer(unsigned name) {
    glDeleteRenderbuffers(1, &name);
}

void deleteCanvasFramebuffer(unsigned name) {
    glDeleteFramebuffers(1, &name);
}

// A per-vertex array for an attribute; an attribute the program lacks (-1, logged when the
// program was built) is left alone rather than handed to GL as a huge index.
void canvasVertexAttribute(GLint location, const GLfloat* data) {
    if (location < 0) return;
    glVertexAttribPointer(static_cast<GLuint>(location), 2, GL_FLOAT, GL_FALSE, 0, data);
    glEnableVertexAttribArray(static_cast<GLuint>(location));
}

} // namespace

TNCanvasViewGL::~TNCanvasViewGL() {
    cleanupStuff();
}

void TNCanvasViewGL::prepareForSize(const Size& size) {
    // Truncated as the targets' sizes are.
    if (!std::isfinite(size.width) || !std::isfinite(size.height)) return;
    CanvasTexturePool::shared().reserve(static_cast<int>(std::min(size.width, 1e5)),
                                        static_cast<int>(std::min(size.height, 1e5)),
                                        kPhotoSizedTexturesAtOpen);
}

void TNCanvasViewGL::setPreviewMaxSide(int pixels) {
    g_previewMaxSide = std::max(1, pixels);
}
int TNCanvasViewGL::previewMaxSide() {
    return g_previewMaxSide;
}

void TNCanvasViewGL::TexelRect::unite(const TexelRect& o) {
    if (o.empty()) return;
    if (empty()) {
        *this = o;
        return;
    }
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
}

TNCanvasViewGL::TexelRect TNCanvasViewGL::fullRect() const {
    return {0, 0, static_cast<int>(textureSize.width), static_cast<int>(textureSize.height)};
}

void TNCanvasViewGL::didCreate() {
    GLView::didCreate();
    if (!m_glLeftToMaker) initOpenGLThings();
}

void TNCanvasViewGL::makeCurrent() const {
    if (_context && !_context->isCurrent()) GLContext::setCurrentContext(_context);
}

Point TNCanvasViewGL::glPoint(Point viewPoint) const {
    return {viewPoint.x, bounds().size.height - viewPoint.y};
}

ImagePtr TNCanvasViewGL::brushImage() {
    const std::string path = platform::foundation::Bundle::main().pathForResource("tn_brush_image_gl", "png");
    if (!path.empty()) {
        auto decoded = platform::graphics::ImageCodec::decodeFile(path);
        if (decoded) return decoded.image;
        log::error("The brush image cannot be read: " + decoded.error);
    } else {
        log::error("The brush image tn_brush_image_gl.png is missing");
    }
    return nullptr;
}

void TNCanvasViewGL::initOpenGLThings() {
    auto layer = glLayer();
    layer->setOpaque(false);
    const double longSide = std::max(bounds().size.width, bounds().size.height);
    layer->setContentsScale(longSide > g_previewMaxSide ? g_previewMaxSide / longSide : 1.0);
    layer->setDrawableProperties({true, platform::gl::GLColorFormat::RGBA8});
    std::string error;
    // In the canvases' share group: the render targets of a closed canvas are kept there
    // for this one.
    _context = GLContext::create(platform::gl::GLRenderingAPI::OpenGLES2,
                                 CanvasTexturePool::shared().sharegroup(), &error);
    if (!_context) {
        log::error("The painting canvas has no GL context: " + error);
        return;
    }
    GLContext::setCurrentContext(_context);
    setupRenderBuffer();
    shaderManager.init();
    if (!shaderManager.isValid()) log::error("The painting canvas's programs could not be built");
    initializeDrawingShaderUniforms();
    textureSize = bounds().size;
    m_staleRect = fullRect(); // currentTexture1 holds nothing yet
    kBrushOpacity = 0.25;
    kBrushSize = 3;
    setBrushColorWithRed(1, 1, 1);
    if (auto image = brushImage()) brushTexture = OwnedTextureBuffer::fromImage(image, image->size());
    currentTexture0 = OwnedTextureBuffer::renderTarget(textureSize);
    currentTexture1 = OwnedTextureBuffer::renderTarget(textureSize);
    brushDrawnTexture = OwnedTextureBuffer::renderTarget(textureSize);
    // Undo slots are made when a state is first stored in them (undoSlotFrameBuffer): a new
    // texture is zero-filled by the driver, and eleven photo-sized ones made up front cost
    // most of the editor's opening time and memory for strokes that may never be made.
    for (auto& slot : undoTextureBuffers)
        slot.reset();
    undoTextureBufferIndices.clear();
    redoTextureBufferIndices.clear();
    glViewport(0, 0, static_cast<GLsizei>(bounds().size.width), static_cast<GLsizei>(bounds().size.height));
    drawingMode = 1;
}

void TNCanvasViewGL::setupRenderBuffer() {
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    _viewBuffer = platform::gpu::GlName(renderbuffer, deleteCanvasRenderbuffer, _context->sharegroup());
    glBindRenderbuffer(GL_RENDERBUFFER, _viewBuffer.get());
    _context->renderbufferStorageFromLayer(glLayer());
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    _frameBuffer = platform::gpu::GlName(framebuffer, deleteCanvasFramebuffer, _context->ownObjectScope());
    glBindFramebuffer(GL_FRAMEBUFFER, _frameBuffer.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _viewBuffer.get());
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        log::error(log::format("failed to make complete framebuffer object %x", status));
}

void TNCanvasViewGL::initializeDrawingShaderUniforms() {
    if (!shaderManager.programLineDraw.use()) return;
    glUniform1i(shaderManager.lineUniform_brushTexture, 1);
    m_mvp = GLMatrix::multiply(GLMatrix::ortho(0, static_cast<float>(bounds().size.width), 0,
                                               static_cast<float>(bounds().size.height), -1, 1),
                               GLMatrix::identity());
    glUniformMatrix4fv(shaderManager.lineUniform_MVP, 1, GL_FALSE, m_mvp.data());
    glUniform4fv(shaderManager.lineUniform_vertexColor, 1, brushColor.data());
}

void TNCanvasViewGL::initializeTexturesWithImage(const ImagePtr& image, const ImagePtr& restoreImage,
                                                 bool show) {
    if (!_context) return;
    makeCurrent();
    imgBackground = image;
    originalTexture = OwnedTextureBuffer::fromImage(image, textureSize);
    if (restoreImage) {
        const OwnedTextureBuffer restored = OwnedTextureBuffer::fromImage(restoreImage, textureSize);
        renderingTexture(restored.textureId(), currentTexture0.frameBufferId(), 0, false);
    } else {
        renderingTexture(originalTexture.textureId(), currentTexture0.frameBufferId(), 1, false);
    }
    m_staleRect = fullRect();
    undoTextureBufferIndices = {0};
    iUndoBufferIndex = 1;
    // With a mask to follow, the mask's state is stored as the undo base and shown instead.
    m_startStatePending = true;
    if (show) finishStartState();
}

void TNCanvasViewGL::finishStartState(bool show) {
    if (!m_startStatePending) return;
    m_startStatePending = false;
    renderingTexture(currentTexture0.textureId(), undoSlotFrameBuffer(0), false);
    if (show) showCurrentState();
}

void TNCanvasViewGL::showCurrentState() {
    showPicture(pictureOfCurrentState());
}

ImagePtr TNCanvasViewGL::pictureOfCurrentState() {
    if (!isReady()) return nullptr;
    renderingTexture(currentTexture0.textureId(), _frameBuffer.get(), false);
    // As a blend pass leaves it (the loupe's first pass relies on it).
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    glBindRenderbuffer(GL_RENDERBUFFER, _viewBuffer.get());
    return _context->readPresentable();
}

void TNCanvasViewGL::showPicture(ImagePtr picture) {
    if (picture) glLayer()->didPresent(std::move(picture));
}

void TNCanvasViewGL::finishDrawing() {
    if (!_context) return;
    makeCurrent();
    glFinish();
}

void TNCanvasViewGL::segmentationMask(const ImagePtr& mask, bool show) {
    if (!_context) return;
    makeCurrent();
    const OwnedTextureBuffer maskTexture = OwnedTextureBuffer::fromImage(mask, mask ? mask->size() : Size());
    if (!maskTexture.textureId()) {
        // A mask without pixels changes nothing: the grey start state stays the undo base.
        log::error("The automatic mask has no pixels; the canvas is left as it is");
        finishStartState(show);
        return;
    }
    m_startStatePending = false;
    fixMaskTexture(maskTexture.textureId(), brushDrawnTexture.frameBufferId());
    m_strokeRect = fullRect();
    renderBlendedOutput(show);
    needSwapCurrentTexture = true;
    swapCurrentTexture();
    renderingTexture(currentTexture0.textureId(), undoSlotFrameBuffer(0), false);
    undoTextureBufferIndices = {0};
    iUndoBufferIndex = 1;
}

void TNCanvasViewGL::clearFrameBuffer(std::uint32_t frameBuffer) {
    makeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

void TNCanvasViewGL::touchesBeganAtPoint(Point point) {
    if (!_context) return;
    finishStartState(); // a stroke needs the start state stored as its undo base
    clearFrameBuffer(brushDrawnTexture.frameBufferId());
    // A stroke that was blended but never committed still sits in currentTexture1.
    m_staleRect.unite(m_strokeRect);
    m_strokeRect = {};
    previousLocation = glPoint(point);
}

void TNCanvasViewGL::touchesMovedToPoint(Point point) {
    if (!_context) return;
    // The GL work of the stroke's frame: the stamps, the blend, the screen and the loupe.
    platform::foundation::trace::Span span("canvas.selectivecolor");
    location = glPoint(point);
    renderLogFromPoint(previousLocation, location);
    previousLocation = location;
    needSwapCurrentTexture = true;
    if (magnifyingGlass) {
        const double scale = bounds().size.width > 0 ? frame().size.width / bounds().size.width : 1;
        magnifyingGlass->drawCurrentTexture(currentTexture1.info(), location, scale);
    }
}

void TNCanvasViewGL::touchesEndedAtPoint(Point point) {
    if (!_context) return;
    // The GL work of the stroke's frame: the stamps, the blend, the screen and the loupe.
    platform::foundation::trace::Span span("canvas.selectivecolor");
    location = glPoint(point);
    renderLogFromPoint(previousLocation, location);
    needSwapCurrentTexture = true;
    swapCurrentTexture();
    storeCurrentTextureToUndoBufferAndClearRedoBuffer(true);
}

void TNCanvasViewGL::handleTouchesCancelled() {
    if (!_context || !needSwapCurrentTexture) return;
    swapCurrentTexture();
    storeCurrentTextureToUndoBufferAndClearRedoBuffer(true);
}

void TNCanvasViewGL::setRecolorModeColor(const platform::graphics::Color& color) {
    drawingMode = 2;
    setBrushColorWithRed(color.red, color.green, color.blue);
}

void TNCanvasViewGL::setBrushColorWithRed(double red, double green, double blue) {
    brushColor = {static_cast<float>(red * kBrushOpacity), static_cast<float>(green * kBrushOpacity),
                  static_cast<float>(blue * kBrushOpacity), static_cast<float>(kBrushOpacity)};
    colorSelected = {static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue), 1};
}

void TNCanvasViewGL::setBrushOpacity(double opacity) {
    kBrushOpacity = opacity;
    setBrushColorWithRed(colorSelected[0], colorSelected[1], colorSelected[2]);
}

void TNCanvasViewGL::kBrushScaleChanged(double size) {
    kBrushSize = std::round(size); // halves away from zero
    if (magnifyingGlass) magnifyingGlass->setBrushSize(kBrushSize);
    setBrushColorWithRed(1, 1, 1);
}

std::vector<Point> TNCanvasViewGL::stampCentersFromPoint(Point from, Point to, double brushSize) {
    const int spacing = std::max(1, static_cast<int>(brushSize / 3));
    const auto dx = static_cast<float>(to.x - from.x);
    const auto dy = static_cast<float>(to.y - from.y);
    const float distance = std::sqrt(dx * dx + dy * dy);
    const int count = std::max(1, static_cast<int>(std::ceil(distance / static_cast<float>(spacing))));
    std::vector<Point> centres;
    centres.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / count;
        centres.push_back(Point{static_cast<float>(from.x + dx * t), static_cast<float>(from.y + dy * t)});
    }
    return centres;
}

void TNCanvasViewGL::renderLogFromPoint(Point from, Point to) {
    if (!isReady()) return;
    makeCurrent();
    const auto centres = stampCentersFromPoint(from, to, kBrushSize);
    const auto& sm = shaderManager;
    glBindFramebuffer(GL_FRAMEBUFFER, brushDrawnTexture.frameBufferId());
    sm.programLineDraw.use();
    glUniformMatrix4fv(sm.lineUniform_MVP, 1, GL_FALSE, m_mvp.data());
    glUniform4fv(sm.lineUniform_vertexColor, 1, brushColor.data());
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, brushTexture.textureId());
    glUniform1i(sm.lineUniform_brushTexture, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Every stamp goes into one draw: GL blends primitives in the order they are given, so
    // the brush layer is the same as with a draw per stamp, without a draw's fixed cost per
    // stamp. Each stamp is its strip (-,-), (+,-), (-,+), (+,+) split into the same two
    // triangles a strip makes: (0, 1, 2) and (2, 1, 3).
    static constexpr int kStripOrder[6] = {0, 1, 2, 2, 1, 3};
    static constexpr GLfloat kStripCoordinates[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const auto h = static_cast<float>(kBrushSize / 2);
    std::vector<GLfloat> corners;
    std::vector<GLfloat> coordinates;
    corners.reserve(centres.size() * 12);
    coordinates.reserve(centres.size() * 12);
    const TexelRect full = fullRect();
    TexelRect segment; // the texels this segment's stamps reach
    for (const Point& c : centres) {
        const auto x = static_cast<float>(c.x);
        const auto y = static_cast<float>(c.y);
        const GLfloat strip[8] = {x - h, y - h, x + h, y - h, x - h, y + h, x + h, y + h};
        for (int v : kStripOrder) {
            corners.insert(corners.end(), {strip[2 * v], strip[2 * v + 1]});
            coordinates.insert(coordinates.end(), {kStripCoordinates[2 * v], kStripCoordinates[2 * v + 1]});
        }
        ++m_stampCount;
        TexelRect touched{static_cast<int>(std::floor(x - h)) - 1, static_cast<int>(std::floor(y - h)) - 1,
                          static_cast<int>(std::ceil(x + h)) + 1, static_cast<int>(std::ceil(y + h)) + 1};
        touched = {std::max(touched.x0, 0), std::max(touched.y0, 0), std::min(touched.x1, full.x1),
                   std::min(touched.y1, full.y1)};
        segment.unite(touched);
    }
    m_strokeRect.unite(segment);
    canvasVertexAttribute(sm.lineAttribute_inCoord, coordinates.data());
    canvasVertexAttribute(sm.lineAttribute_inVertex, corners.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(centres.size() * 6));
    // The blend is a texel-by-texel function of the brush layer: where this segment's stamps
    // left the layer as it was, the last blend of the stroke stands, unless the blend's
    // settings changed since.
    const BlendSettings settings{drawingMode, recolorAlgo, colorSelected};
    blendRegion(settings == m_lastBlend ? segment : m_strokeRect, true);
}

void TNCanvasViewGL::renderBlendedOutput(bool toScreen) {
    blendRegion(m_strokeRect, toScreen);
}

void TNCanvasViewGL::blendRegion(TexelRect region, bool toScreen) {
    if (!isReady()) return;
    makeCurrent();
    const auto& sm = shaderManager;
    sm.programBlendDraw.use();
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, currentTexture1.frameBufferId());
    region.unite(m_staleRect);
    glEnable(GL_SCISSOR_TEST);
    glScissor(region.x0, region.y0, std::max(0, region.x1 - region.x0), std::max(0, region.y1 - region.y0));
    // The full-area pass below writes every pixel of the region with blending off: no clear.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, originalTexture.textureId());
    glUniform1i(sm.blendUniform_originalTexture, 3);
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, currentTexture0.textureId());
    glUniform1i(sm.blendUniform_currentTexture, 4);
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, brushDrawnTexture.textureId());
    glUniform1i(sm.blendUniform_brushDrawnTexture, 5);
    m_lastBlend = {drawingMode, recolorAlgo, colorSelected};
    glUniform1i(sm.blendUniform_drawingMode, drawingMode);
    glUniform1i(sm.blendUniform_recolorAlgo, static_cast<GLint>(recolorAlgo));
    glUniform4fv(sm.blendUniform_colorSelected, 1, colorSelected.data());
    canvasVertexAttribute(sm.blendAttribute_vertexPosition, kFullAreaPositions);
    canvasVertexAttribute(sm.blendAttribute_textureCoordIn, kFullAreaCoordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_SCISSOR_TEST);
    m_staleRect = {};
    if (!toScreen) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        return;
    }
    // The screen already shows currentTexture1 as it was, or currentTexture0, which is what
    // currentTexture1 now holds outside `region`: only the screen over `region` changes
    // (widened by two pixels for the filtered scaling).
    const bool partial = m_screenTexture != 0 && (m_screenTexture == currentTexture0.textureId() ||
                                                  m_screenTexture == currentTexture1.textureId());
    if (partial && !region.empty()) {
        const double sx = glLayer()->storageWidth() / std::max(1.0, textureSize.width);
        const double sy = glLayer()->storageHeight() / std::max(1.0, textureSize.height);
        const int x0 = std::max(0, static_cast<int>(std::floor(region.x0 * sx)) - 2);
        const int y0 = std::max(0, static_cast<int>(std::floor(region.y0 * sy)) - 2);
        const int x1 = std::min(glLayer()->storageWidth(), static_cast<int>(std::ceil(region.x1 * sx)) + 2);
        const int y1 = std::min(glLayer()->storageHeight(), static_cast<int>(std::ceil(region.y1 * sy)) + 2);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        renderingTexture(currentTexture1.textureId(), _frameBuffer.get(), false);
        glDisable(GL_SCISSOR_TEST);
        // Only that box of the screen changed: only it is read back for the view.
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        glBindRenderbuffer(GL_RENDERBUFFER, _viewBuffer.get());
        _context->presentRenderbuffer(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
        renderingTexture(currentTexture1.textureId(), _frameBuffer.get(), true);
    }
    m_screenTexture = currentTexture1.textureId();
    // The loupe's first pass relies on this state: transparent parts show its fill colour.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

bool TNCanvasViewGL::blitBetweenCanvasTextures(std::uint32_t texture, std::uint32_t frameBuffer) {
    // A plain copy (mode 0) between two of the canvas's own targets of one size is the same
    // bytes as the copy pass; a framebuffer blit moves them without running a shader over
    // every texel (undo saves and restores happen after every stroke). It ignores blending
    // and the scissor box, as the copy pass (blending off, whole target) does.
    const TextureBufferInfo* from = nullptr;
    const TextureBufferInfo* to = nullptr;
    auto consider = [&](const OwnedTextureBuffer& owned) {
        const TextureBufferInfo& info = owned.info();
        if (!info.hasFrameBuffer() || !info.textureId) return;
        if (info.textureId == texture) from = &info;
        if (info.frameBufferId == frameBuffer) to = &info;
    };
    for (const OwnedTextureBuffer* info : {&currentTexture0, &currentTexture1, &brushDrawnTexture})
        consider(*info);
    for (const auto& slot : undoTextureBuffers)
        consider(slot);
    if (!from || !to || from == to || from->width != to->width || from->height != to->height) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, from->frameBufferId);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, to->textureId);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, from->width, from->height);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    return true;
}

void TNCanvasViewGL::renderingTexture(std::uint32_t texture, std::uint32_t frameBuffer, bool presentBuffer) {
    renderingTexture(texture, frameBuffer, 0, presentBuffer);
}

void TNCanvasViewGL::renderingTexture(std::uint32_t texture, std::uint32_t frameBuffer, std::int32_t mode,
                                      bool presentBuffer) {
    if (!isReady()) return;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    makeCurrent();
    const auto& sm = shaderManager;
    sm.programTextureDraw.use();
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    const bool toScreen = frameBuffer == _frameBuffer.get();
    if (toScreen)
        m_screenTexture = mode == 0 ? texture : 0;
    else if (frameBuffer == currentTexture0.frameBufferId() || frameBuffer == currentTexture1.frameBufferId())
        m_screenTexture = 0; // the screen may no longer match either working texture
    if (mode == 0 && !toScreen && !presentBuffer && blitBetweenCanvasTextures(texture, frameBuffer)) return;
    if (toScreen) glViewport(0, 0, glLayer()->storageWidth(), glLayer()->storageHeight());
    // The pass writes every pixel of the viewport with blending off, so clearing first would
    // only add a full-size write; a viewport smaller than the target still gets the clear.
    if (!viewportCoversTarget(frameBuffer)) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(sm.textureUniform_inputImageTexture, 0);
    glUniform1i(sm.textureUniform_drawingMode, mode);
    canvasVertexAttribute(sm.textureAttribute_position, kFullAreaPositions);
    canvasVertexAttribute(sm.textureAttribute_textureCoordinate, kFullAreaCoordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (toScreen)
        glViewport(0, 0, static_cast<GLsizei>(textureSize.width), static_cast<GLsizei>(textureSize.height));
    if (presentBuffer) {
        glBindRenderbuffer(GL_RENDERBUFFER, _viewBuffer.get());
        _context->presentRenderbuffer();
    }
}

bool TNCanvasViewGL::viewportCoversTarget(std::uint32_t frameBuffer) const {
    int width = 0, height = 0;
    if (frameBuffer == _frameBuffer.get()) {
        width = glLayer()->storageWidth();
        height = glLayer()->storageHeight();
    } else {
        auto sized = [&](const OwnedTextureBuffer& owned) {
            if (owned.hasFrameBuffer() && owned.frameBufferId() == frameBuffer) {
                width = owned.info().width;
                height = owned.info().height;
            }
        };
        for (const OwnedTextureBuffer* owned : {&currentTexture0, &currentTexture1, &brushDrawnTexture})
            sized(*owned);
        for (const auto& slot : undoTextureBuffers)
            sized(slot);
    }
    if (width <= 0 || height <= 0) return false;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    return viewport[0] <= 0 && viewport[1] <= 0 && viewport[0] + viewport[2] >= width &&
           viewport[1] + viewport[3] >= height;
}

void TNCanvasViewGL::fixMaskTexture(std::uint32_t texture, std::uint32_t frameBuffer) {
    renderingTexture(texture, frameBuffer, 2, false);
}

void TNCanvasViewGL::swapCurrentTexture() {
    if (!needSwapCurrentTexture) return;
    std::swap(currentTexture0, currentTexture1);
    needSwapCurrentTexture = false;
    clearFrameBuffer(brushDrawnTexture.frameBufferId());
    // The previous committed state, now in currentTexture1, differs where the stroke painted.
    m_staleRect.unite(m_strokeRect);
    m_strokeRect = {};
}

std::uint32_t TNCanvasViewGL::undoSlotFrameBuffer(std::size_t slot) {
    OwnedTextureBuffer& target = undoTextureBuffers[slot];
    if (!target.hasFrameBuffer()) {
        // Framebuffers belong to one context, and making a target binds it: the passes
        // around this call rely on what is bound now.
        makeCurrent();
        GLint framebuffer = 0, texture = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        target = OwnedTextureBuffer::renderTarget(textureSize);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    }
    return target.frameBufferId();
}

void TNCanvasViewGL::storeCurrentTextureToUndoBufferAndClearRedoBuffer(bool clearRedo) {
    const auto next = static_cast<std::size_t>(iUndoBufferIndex % kUndoSlotCount);
    renderingTexture(currentTexture0.textureId(), undoSlotFrameBuffer(next), false);
    undoTextureBufferIndices.push_back(next);
    iUndoBufferIndex = (next + 1) % kUndoSlotCount;
    while (undoTextureBufferIndices.size() > kUndoSlotCount)
        undoTextureBufferIndices.erase(undoTextureBufferIndices.begin());
    if (clearRedo) redoTextureBufferIndices.clear();
}

void TNCanvasViewGL::undoButtonPressed() {
    if (!_context || undoTextureBufferIndices.size() <= 1) return;
    redoTextureBufferIndices.push_back(undoTextureBufferIndices.back());
    undoTextureBufferIndices.pop_back();
    const std::size_t a = undoTextureBufferIndices.back();
    renderingTexture(undoTextureBuffers[a].textureId(), currentTexture0.frameBufferId(), false);
    m_staleRect = fullRect();
    renderingTexture(currentTexture0.textureId(), _frameBuffer.get(), true);
    iUndoBufferIndex = (a + 1) % kUndoSlotCount;
}

void TNCanvasViewGL::redoButtonPressed() {
    log::info(log::format("Redo size: %d, undo size: %d", static_cast<int>(redoTextureBufferIndices.size()),
                          static_cast<int>(undoTextureBufferIndices.size())));
    if (!_context || redoTextureBufferIndices.empty()) return;
    const std::size_t b = redoTextureBufferIndices.back();
    redoTextureBufferIndices.pop_back();
    renderingTexture(undoTextureBuffers[b].textureId(), currentTexture0.frameBufferId(), false);
    m_staleRect = fullRect();
    renderingTexture(currentTexture0.textureId(), _frameBuffer.get(), true);
    storeCurrentTextureToUndoBufferAndClearRedoBuffer(false);
}

void TNCanvasViewGL::resetUnexpectedDrawingFromUndoStack() {
    log::info("Reset unexpected drawing!!!!");
    if (!_context || undoTextureBufferIndices.empty()) return;
    const std::size_t last = undoTextureBufferIndices.back();
    renderingTexture(undoTextureBuffers[last].textureId(), currentTexture0.frameBufferId(), false);
    m_staleRect = fullRect();
    renderingTexture(currentTexture0.textureId(), _frameBuffer.get(), true);
    // The interrupted stroke is dropped for good: otherwise the next commit (a tap, which
    // blends nothing) would swap the stale blended image back in and lose what came since.
    needSwapCurrentTexture = false;
    clearFrameBuffer(brushDrawnTexture.frameBufferId());
    m_strokeRect = {};
}

void TNCanvasViewGL::initializeMagnifyingGlassWithRect(const platform::graphics::Rect& rect) {
    if (!_context) return;
    if (magnifyingGlass) magnifyingGlass->cleanupOpenglTextureAndFrameBuffers();
    magnifyingGlass = TNMagnifyingGlassGL::create(rect);
    magnifyingGlass->initOpenGLThingsWithShareGroup(_context->sharegroup(),
                                                    std::exchange(m_loupeContext, nullptr));
    magnifyingGlass->setBrushSize(kBrushSize);
    magnifyingGlass->setCornerRadius(10);
    magnifyingGlass->setClipsToBounds(true);
}

void TNCanvasViewGL::prepareLoupeContext() {
    if (!_context || m_loupeContext) return;
    std::string error;
    m_loupeContext =
        GLContext::create(platform::gl::GLRenderingAPI::OpenGLES2, _context->sharegroup(), &error);
    if (!m_loupeContext) log::error("The loupe's GL context could not be made ahead: " + error);
}

ImagePtr TNCanvasViewGL::captureImageFromCurrentCanvas() {
    if (!isReady()) return nullptr;
    makeCurrent();
    // Read the committed state from its own framebuffer: the same bytes as copying it first,
    // and a stroke still being drawn (held in currentTexture1) is left alone.
    glBindFramebuffer(GL_FRAMEBUFFER, currentTexture0.frameBufferId());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return platform::gl::GLReadback::readBoundFramebuffer(static_cast<int>(bounds().size.width),
                                                          static_cast<int>(bounds().size.height), 1.0);
}

void TNCanvasViewGL::deleteOpenglTexturesAndBuffers() {
    if (magnifyingGlass) magnifyingGlass->cleanupOpenglTextureAndFrameBuffers();
    m_loupeContext.reset();
    if (!_context) return;
    auto previous = GLContext::currentContext();
    makeCurrent();
    glFlush();
    shaderManager.cleanupOpenglCreatedPrograms();
    _frameBuffer.reset();
    _viewBuffer.reset();
    for (auto& slot : undoTextureBuffers)
        slot.reset();
    for (OwnedTextureBuffer* owned :
         {&originalTexture, &brushTexture, &brushDrawnTexture, &currentTexture0, &currentTexture1})
        owned->reset();
    m_screenTexture = 0;
    m_startStatePending = false;
    undoTextureBufferIndices.clear();
    redoTextureBufferIndices.clear();
    imgBackground.reset();
    glFinish();
    GLContext::setCurrentContext(previous && previous != _context ? previous : nullptr);
    _context.reset();
}

void TNCanvasViewGL::cleanupStuff() {
    deleteOpenglTexturesAndBuffers();
}

} // namespace tintora
