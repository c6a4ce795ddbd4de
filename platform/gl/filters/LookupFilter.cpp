/*
 * Prepares the lookup table in the most exact form the driver can hold and feeds it to the
 * matching shader. The constructor fixes the shader by capability, and stageInputSampler later
 * goes by that name to supply a 3D cube, a 16-bit copy or the plain table frame. The cube is built
 * by reading the table back to bytes, scaling it to 512 x 512 if needed, and uploading its 64
 * tiles as slices. The converted table is cached together with a weak reference to the framebuffer
 * it came from, so it is rebuilt when a different one arrives.
 */
#include "platform/gl/filters/LookupFilter.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/ImageUtils.h"

#include <cstdint>
#include <vector>

namespace platform::gl {

namespace {

constexpr int kLookupTableSide = 512;
constexpr int kLookupCubeSide = 64;

// The plain "lookup" shader is the fallback, also when the engine is not available. The
// capabilities are asked on the GL thread, and run has finished before the name is returned.
const char* lookupShaderName() {
    auto& context = FilterContext::shared();
    const char* name = "lookup";
    context.run([&] {
        if (!context.isAvailable() || !context.hasSixteenBitTargets()) return;
        name = context.hasThreeDimensionalTextures() ? "lookupCube" : "lookupFloat";
    });
    return name;
}

// A 3D texture name, deleted with it (on the GL thread: see FilterContext::dispose).
struct LookupCubeTexture {
    GLuint name = 0;
    LookupCubeTexture() = default;
    LookupCubeTexture(const LookupCubeTexture&) = delete;
    LookupCubeTexture& operator=(const LookupCubeTexture&) = delete;
    ~LookupCubeTexture() {
        if (!name) return;
        auto& context = FilterContext::shared();
        // Texture names can be deleted only where the GL context is current, so other threads post
        // the deletion.
        if (context.isCurrentThread()) {
            glDeleteTextures(1, &name);
            return;
        }
        // Captures the name by value, because this object is gone by the time the job runs.
        context.post([gone = name] { glDeleteTextures(1, &gone); });
    }
};

// The table frame's straight RGBA bytes at 512 x 512 (a table of another size is scaled to
// it, as the 2D shaders would read it); empty when it cannot be read.
std::vector<std::uint8_t> lookupTableBytes(const FilterFramebuffer& table) {
    const int w = table.width(), h = table.height();
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    GLuint temporary = 0;
    // A table frame may have a texture but no framebuffer; glReadPixels needs one, so a temporary
    // is attached around the texture.
    if (table.framebuffer()) {
        glBindFramebuffer(GL_FRAMEBUFFER, table.framebuffer());
    } else {
        glGenFramebuffers(1, &temporary);
        glBindFramebuffer(GL_FRAMEBUFFER, temporary);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, table.texture(), 0);
    }
    // Rows of four-byte pixels are always a multiple of 4 long, so this alignment adds no padding
    // and the buffer size above is exact.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (temporary) glDeleteFramebuffers(1, &temporary);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A table of the right size is returned byte for byte, without the trip through an image.
    if (w == kLookupTableSide && h == kLookupTableSide) return rgba;
    // Through an image (BGRA, opaque) to scale it.
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        std::swap(rgba[i], rgba[i + 2]);
        rgba[i + 3] = 255;
    }
    auto scaled =
        graphics::ImageUtils::resize(graphics::Image::create(w, h, rgba), kLookupTableSide, kLookupTableSide);
    if (!scaled) return {};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kLookupTableSide) * kLookupTableSide * 4);
    for (int y = 0; y < kLookupTableSide; ++y)
        for (int x = 0; x < kLookupTableSide; ++x) {
            const std::uint8_t* p = scaled->pixelAt(x, y);
            std::uint8_t* d = &out[(static_cast<std::size_t>(y) * kLookupTableSide + x) * 4];
            // Swaps red and blue back from the image's BGRA order.
            d[0] = p[2];
            d[1] = p[1];
            d[2] = p[0];
            d[3] = 255;
        }
    return out;
}

// The table as a 64 x 64 x 64 cube of 16 bits a channel: slice b is tile b, texel (r, g)
// of the slice the tile's pixel (r, g) (rows downward, as the table frame's rows are).
std::shared_ptr<LookupCubeTexture> lookupCube(const FilterFramebuffer& table) {
    auto& context = FilterContext::shared();
    const std::vector<std::uint8_t> rgba = lookupTableBytes(table);
    if (rgba.empty()) return nullptr;
    // The owner exists before the texture is generated, so the error return below deletes the
    // texture too.
    auto cube = std::make_shared<LookupCubeTexture>();
    glGenTextures(1, &cube->name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_3D_OES, cube->name);
    // Passing no data just reserves the storage; the loop below fills it slice by slice.
    context.texImage3D()(GL_TEXTURE_3D_OES, 0, GL_RGBA16_EXT, kLookupCubeSide, kLookupCubeSide,
                         kLookupCubeSide, 0, GL_RGBA, GL_UNSIGNED_SHORT, nullptr);
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R_OES})
        glTexParameteri(GL_TEXTURE_3D_OES, wrap, GL_CLAMP_TO_EDGE);
    std::vector<std::uint16_t> slice(static_cast<std::size_t>(kLookupCubeSide) * kLookupCubeSide * 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (int b = 0; b < kLookupCubeSide; ++b) {
        // Tiles run left to right, then down, eight to a row: b = 10 starts at x = 2 x 64 = 128, y
        // = 1 x 64 = 64.
        const int x0 = (b % 8) * kLookupCubeSide, y0 = (b / 8) * kLookupCubeSide;
        for (int g = 0; g < kLookupCubeSide; ++g) {
            const std::uint8_t* row = &rgba[(static_cast<std::size_t>(y0 + g) * kLookupTableSide + x0) * 4];
            std::uint16_t* out = &slice[static_cast<std::size_t>(g) * kLookupCubeSide * 4];
            // Multiplying by 257 maps 0..255 exactly onto 0..65535 (255 x 257 = 65535), so the
            // normalised value stays the same as the 8-bit one.
            for (int i = 0; i < kLookupCubeSide * 4; ++i)
                out[i] = static_cast<std::uint16_t>(row[i] * 257);
        }
        context.texSubImage3D()(GL_TEXTURE_3D_OES, 0, 0, 0, b, kLookupCubeSide, kLookupCubeSide, 1, GL_RGBA,
                                GL_UNSIGNED_SHORT, slice.data());
    }
    glBindTexture(GL_TEXTURE_3D_OES, 0);
    // This covers the whole upload, and relies on the caller having emptied the GL error queue
    // first.
    if (glGetError() != GL_NO_ERROR) {
        foundation::log::error("Lookup filter: the table cube could not be made");
        return nullptr;
    }
    return cube;
}

} // namespace

LookupFilter::LookupFilter() : TwoInputShaderFilter(lookupShaderName()) {}

void LookupFilter::warmUp() {
    FilterContext::shared().post([] {
        auto& context = FilterContext::shared();
        // Asks lookupShaderName, as the constructor does, so the program built here is the one the
        // filter will use.
        if (context.isAvailable()) (void)context.stagesProgram({lookupShaderName()});
    });
}

LookupFilter::~LookupFilter() {
    // The last reference may go on any thread, so the GL objects are handed to the context for
    // release.
    if (m_floatTable) FilterContext::shared().dispose(std::move(m_floatTable));
    if (m_cube) FilterContext::shared().dispose(std::move(m_cube));
}

FilterStage::Sampler LookupFilter::stageInputSampler(int index, const FilterFrame& input) {
    if (index != 1) return ShaderFilter::stageInputSampler(index, input);
    auto& context = FilterContext::shared();
    if (fragmentName() == "lookupCube") {
        // A table frame that has been freed makes lock() return null, which differs from the input
        // and so forces a rebuild. The comparison is by framebuffer, not by content. After a
        // failed build m_cube is null, so the next frame tries again.
        if (m_tableSource.lock() != input.framebuffer || !m_cube) {
            // Clears errors left by earlier GL calls, so that the check in lookupCube sees just
            // its own.
            while (glGetError() != GL_NO_ERROR) {
            }
            m_cube = lookupCube(*input.framebuffer);
            m_tableSource = input.framebuffer;
        }
        const auto* cube = static_cast<const LookupCubeTexture*>(m_cube.get());
        return {"cubeTable", cube ? cube->name : 0, m_cube, true, GL_TEXTURE_3D_OES};
    }
    if (fragmentName() != "lookupFloat") return ShaderFilter::stageInputSampler(index, input);
    if (m_tableSource.lock() != input.framebuffer || !m_floatTable) {
        m_floatTable = context.textureFrame(context.sixteenBitCopy(*input.framebuffer));
        m_tableSource = input.framebuffer;
    }
    // Without a 16-bit copy the table frame itself is used; it goes under the same sampler name,
    // "secondImage", so the shader need not change.
    if (!m_floatTable) return ShaderFilter::stageInputSampler(index, input);
    return {"secondImage", m_floatTable->texture(), m_floatTable, true};
}

} // namespace platform::gl
