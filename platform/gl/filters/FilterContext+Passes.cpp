// Drawing and reading frames: a frame's pending stages run in one pass, the quad every pass
// draws, and frames read back as images.
#include "platform/gl/filters/FilterContext.h"

#include "platform/gl/filters/FilterContextDetail.h"
#include "platform/graphics/ImageUtils.h"

#include <atomic>

namespace platform::gl {

namespace {

// Atomic, so passesDrawn can read it directly instead of going through the GL thread.
std::atomic<std::size_t> filterPassesDrawn{0};

// Draws the full-frame quad; drawQuad counts it as a pass.
bool filterDrawQuad(FilterProgram& program) {
    static const GLfloat positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // Each corner gets the coordinate of the same corner, so texture row 0 lands in output row 0
    // and frames keep their row order from pass to pass.
    static const GLfloat coordinates[] = {0, 0, 1, 0, 0, 1, 1, 1};
    const GLint position = program.positionAttribute();
    const GLint coordinate = program.texCoordAttribute();
    if (position < 0) return false;
    // A reused target still holds an earlier frame's pixels and is not cleared; without blending
    // the quad overwrites all of them.
    glDisable(GL_BLEND);
    // With no buffer bound, GL takes the pointers below as client memory; with one bound it would
    // take them as offsets into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(static_cast<GLuint>(position), 2, GL_FLOAT, GL_FALSE, 0, positions);
    glEnableVertexAttribArray(static_cast<GLuint>(position));
    if (coordinate >= 0) {
        glVertexAttribPointer(static_cast<GLuint>(coordinate), 2, GL_FLOAT, GL_FALSE, 0, coordinates);
        glEnableVertexAttribArray(static_cast<GLuint>(coordinate));
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    return true;
}

} // namespace

std::size_t FilterContext::passesDrawn() {
    return filterPassesDrawn.load();
}

// Draws all pending stages with one fused program into a pooled target. A frame with nothing
// pending comes back as it is; a failed program or target gives an empty frame, not the undrawn
// input.
FilterFrame FilterContext::resolve(FilterFrame frame) {
    if (!frame.isPending() || !frame.framebuffer) return frame;
    std::vector<std::string> names;
    for (const auto& stage : frame.stages)
        names.push_back(stage->fragmentName);
    const FilterEnlargement* enlargement = frame.enlargement.get();
    FilterProgram& stages = stagesProgram(names, enlargement != nullptr);
    if (!stages.isValid()) return {};
    auto output = framebuffer(frame.width(), frame.height());
    if (!output) return {};
    // Also sets the viewport to the output's size, which the full-frame quad relies on.
    output->bind();
    stages.use();
    // An enlarged frame is read bilinearly between its pixels; any other pixel for pixel.
    bindTexture(0, frame.framebuffer->texture(), enlargement == nullptr);
    static const std::string kSourceSampler = "sourceImage", kSourceScale = "sourceCoordinateScale",
                             kSourceOffset = "sourceCoordinateOffset";
    glUniform1i(stages.uniformLocation(kSourceSampler), 0);
    if (enlargement) {
        // The shader reads at texCoord * scale + offset: scale 0.5 with offset 0.25 covers 0.25 to
        // 0.75, the middle half of the source.
        glUniform2f(stages.uniformLocation(kSourceScale), enlargement->scale[0], enlargement->scale[1]);
        glUniform2f(stages.uniformLocation(kSourceOffset), enlargement->offset[0], enlargement->offset[1]);
    }
    // Unit 0 holds the source. The count runs on across stages, so two stages with one sampler
    // each use units 1 and 2 and don't displace each other's texture.
    int unit = 1;
    for (std::size_t i = 0; i < frame.stages.size(); ++i) {
        // The index must match the order of the names given to stagesProgram: stage 1's uniforms
        // are looked up with the prefix "s1_".
        for (const auto& [name, value] : frame.stages[i]->uniforms)
            value.upload(stages.stageUniformLocation(i, name));
        for (const auto& sampler : frame.stages[i]->samplers) {
            bindTexture(unit, sampler.texture, !sampler.linear, sampler.target);
            glUniform1i(stages.stageUniformLocation(i, sampler.name), unit);
            ++unit;
        }
    }
    drawQuad(stages);
    // bindTexture leaves the last sampler's unit active, and other code here, such as uploadImage,
    // binds to whichever unit is active.
    glActiveTexture(GL_TEXTURE0);
    // The empty stage list marks the frame as drawn, so resolving it again returns it without
    // another pass.
    return {output, frame.renderScale, {}, nullptr};
}

GLTexture FilterContext::sixteenBitCopy(const FilterFramebuffer& frame) {
    if (!m_sixteenBitTargets) return {};
    // With no stages the program only snaps the source to 8-bit levels and writes it out.
    FilterProgram& copy = stagesProgram({});
    if (!copy.isValid()) return {};
    GLTexture texture = GLTexture::fromPixels(frame.width(), frame.height(), nullptr, GL_UNSIGNED_SHORT,
                                              filterdetail::sixteenBitParameters());
    if (!texture.isValid()) return {};
    GLuint target = 0;
    glGenFramebuffers(1, &target);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name(), 0);
    glViewport(0, 0, frame.width(), frame.height());
    copy.use();
    bindTexture(0, frame.texture(), true);
    glUniform1i(copy.uniformLocation("sourceImage"), 0);
    filterDrawQuad(copy); // preparing a table, not a pass of a frame
    // Deleting the framebuffer only detaches the texture, which lives on in the returned object.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &target);
    return texture;
}

void FilterContext::bindTexture(int unit, GLuint texture, bool nearest, GLenum target) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(target, texture);
    // Filters belong to the texture, not the unit, so they are set at each bind: the previous
    // reader may have wanted the other kind.
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
}

void FilterContext::drawQuad(FilterProgram& program) {
    if (filterDrawQuad(program)) ++filterPassesDrawn;
}

namespace {

// Binds a framebuffer whose colour attachment is the frame's texture; returns the one it
// made for a source texture (0 for a rendered frame), to be deleted after the read.
GLuint filterBindForReading(const FilterFramebuffer& frame) {
    if (frame.framebuffer()) {
        glBindFramebuffer(GL_FRAMEBUFFER, frame.framebuffer());
        return 0;
    }
    GLuint temporary = 0;
    glGenFramebuffers(1, &temporary);
    glBindFramebuffer(GL_FRAMEBUFFER, temporary);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frame.texture(), 0);
    return temporary;
}

void filterEndReading(GLuint temporary) {
    if (temporary) glDeleteFramebuffers(1, &temporary);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace

// Reads a frame back as a premultiplied BGRA image. Rows are not flipped, because frames hold the
// image's top row first. The frame's pending stages, if any, must have been resolved before.
graphics::ImagePtr FilterContext::readImage(const FilterFramebuffer& frame) {
    const int w = frame.width(), h = frame.height();
    if (w <= 0 || h <= 0) return nullptr;
    const GLuint temporary = filterBindForReading(frame);
    auto pixels = graphics::Image::allocatePixels(w, h);
    const bool bgra = frame.format() == GL_BGRA_EXT;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // A read in the frame's own texel order is a plain copy.
    glReadPixels(0, 0, w, h, bgra ? GL_BGRA_EXT : GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
    filterEndReading(temporary);
    // Taken before the buffer is moved into the image, since the BGRA branch still writes through
    // it afterwards.
    std::uint8_t* px = pixels.get();
    if (bgra) {
        // Straight BGRA, top row first: only pixels that are not opaque change.
        auto image = graphics::Image::adopt(w, h, std::move(pixels));
        if (!filterdetail::imageIsOpaque(*image))
            graphics::ImageUtils::parallelRows(h, [px, w](int y0, int y1) {
                graphics::ImageUtils::premultiplyInPlace(px + static_cast<std::size_t>(y0) * w * 4,
                                                         static_cast<std::size_t>(y1 - y0) * w);
            });
        return image;
    }
    // Straight RGBA, top row first, into premultiplied BGRA in place.
    graphics::ImageUtils::parallelRows(h, [px, w](int y0, int y1) {
        // Widened before multiplying, so the byte offsets of a large image don't overflow int.
        for (std::size_t i = static_cast<std::size_t>(y0) * w * 4, end = static_cast<std::size_t>(y1) * w * 4;
             i < end; i += 4) {
            std::uint8_t* p = px + i;
            const unsigned a = p[3];
            // Red and blue are saved first because the swap overwrites p[0] before red is used.
            std::uint8_t r = p[0], b = p[2];
            if (a == 255) {
                p[0] = b;
                p[2] = r;
            } else {
                // Adding 127 rounds to nearest: 201 at alpha 128 gives 25855 / 255 = 101, where
                // plain division would give 100. Alpha 0 gives 0.
                p[0] = static_cast<std::uint8_t>((b * a + 127) / 255);
                p[1] = static_cast<std::uint8_t>((p[1] * a + 127) / 255);
                p[2] = static_cast<std::uint8_t>((r * a + 127) / 255);
            }
        }
    });
    return graphics::Image::adopt(w, h, std::move(pixels));
}

} // namespace platform::gl
