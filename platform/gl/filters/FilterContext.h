#pragma once
// The image-filter engine's one GL thread. A serial queue owns its own OpenGL ES 2 context;
// every engine object makes, uses and deletes its GL objects there. Calls from any thread
// are run there (`run` waits for the work, `post` does not), so several threads may ask at
// once and their work is done one piece after another.
//
// The thread also keeps the shared pieces of filter rendering: the vertex stage and the
// quad every pass draws, fragment programs loaded by name from
// resources/shaders/filters/<name>.fsh, and a cache of render targets that finished frames
// go back to, so a chain re-run makes no new textures.
//
// Programs are built once per process and shared by every filter that draws with them
// (a software GL driver spends tens of milliseconds and keeps memory for each program it
// compiles), so a filter writes all its uniforms before each draw.
//
// Per-pixel filters (each output pixel a function of the same pixel of the input) do not
// draw when they get a frame: they add a stage to it (their shader and uniform values) and
// hand it on. Whoever needs the pixels resolves the frame: one pass runs all its stages,
// each stage's result clamped to 0..1 as a frame would clamp it but kept in float, so a run
// of per-pixel filters costs one pass and rounds to 8 bits once, at its end.

#include "platform/foundation/Dispatch.h"
#include "platform/gl/GLProgram.h"
#include "platform/gl/GLRenderTarget.h"
#include "platform/gl/GLTexture.h"
#include "platform/graphics/Image.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::gl {

class GLContext;
class FilterTarget;

// One frame's pixels on the GL thread: a texture, and the framebuffer that renders into it
// when the frame was rendered (a source's texture has none). Row 0 of the texture is the
// image's top row, so texture coordinate v grows downward like image coordinates. Texels
// are stored in `format` (GL_BGRA_EXT, the images' own byte order, where the driver has it).
class FilterFramebuffer {
public:
    FilterFramebuffer(GLRenderTarget target, GLenum format);
    FilterFramebuffer(GLTexture texture, GLenum format);
    FilterFramebuffer(const FilterFramebuffer&) = delete;
    FilterFramebuffer& operator=(const FilterFramebuffer&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    GLenum format() const { return m_format; }
    GLuint texture() const;
    GLuint framebuffer() const { return m_target.framebuffer(); }
    // Binds the framebuffer and sets the viewport to the whole frame.
    void bind() const;

    // For the caches.
    GLRenderTarget takeTarget() { return std::move(m_target); }
    GLTexture takeTexture() { return std::move(m_texture); }

private:
    GLRenderTarget m_target;
    GLTexture m_texture;
    int m_width = 0;
    int m_height = 0;
    GLenum m_format = GL_RGBA;
};

// A uniform value as a filter stores it.
struct FilterUniform {
    enum class Kind { Float, Vec2, Vec3, FloatArray };
    Kind kind = Kind::Float;
    std::vector<float> values;
    // Writes the value at `location` of the program in use (nothing at -1).
    void upload(GLint location) const;
};

// A per-pixel filter's pass not drawn yet: its shader (whose `filterPixel` function maps the
// input colour to the output), its uniform values, and the textures it reads besides its
// input (name of the sampler uniform, texture, and what keeps the texture alive). A stage
// that reads its input's neighbours runs only first in a pass, on a drawn frame.
struct FilterStage {
    struct Sampler {
        std::string name;
        GLuint texture = 0;
        std::shared_ptr<const void> keepAlive;
        bool linear = false;           // bilinear reads (whole-pixel reads take nearest)
        GLenum target = GL_TEXTURE_2D; // or GL_TEXTURE_3D_OES
    };
    std::string fragmentName;
    std::vector<std::pair<std::string, FilterUniform>> uniforms;
    std::vector<Sampler> samplers;
};

// A frame held reduced: its framebuffer is a smaller copy that stands for `width` x
// `height` pixels, each read bilinearly at texCoord * scale + offset (a large blur ends this
// way, so its enlargement costs no pass of its own: it is read where the frame is used).
struct FilterEnlargement {
    int width = 0;
    int height = 0;
    float scale[2] = {1.0f, 1.0f};
    float offset[2] = {0.0f, 0.0f};
};

// What flows from a source through the filters: the pixels, how many of them there are for
// each pixel of the full photo (pixel-unit parameters are multiplied by it), and the
// per-pixel stages still to run on them (see FilterContext::resolve), or the enlargement
// still to apply.
struct FilterFrame {
    std::shared_ptr<FilterFramebuffer> framebuffer;
    double renderScale = 1.0;
    std::vector<std::shared_ptr<const FilterStage>> stages;
    std::shared_ptr<const FilterEnlargement> enlargement;
    explicit operator bool() const { return static_cast<bool>(framebuffer); }
    bool isPending() const { return !stages.empty() || enlargement; }
    // The size the frame stands for.
    int width() const { return enlargement ? enlargement->width : framebuffer ? framebuffer->width() : 0; }
    int height() const { return enlargement ? enlargement->height : framebuffer ? framebuffer->height() : 0; }
};

// A program shared by the filters that draw with it, with its uniform and attribute
// locations looked up once each.
class FilterProgram {
public:
    explicit FilterProgram(GLProgram program) : m_program(std::move(program)) {}
    bool isValid() const { return m_program.isValid(); }
    bool use() const { return m_program.use(); }
    const GLProgram& glProgram() const { return m_program; }
    GLint uniformLocation(const std::string& name);
    // In a program of several stages (see FilterContext::stagesProgram): the location of
    // stage `stage`'s uniform `name` ("s<stage>_<name>" in the source), the full name built
    // only on the first look-up.
    GLint stageUniformLocation(std::size_t stage, const std::string& name);
    // The locations of `names` (of the program itself, or of stage `stage` of a program of
    // several stages) into `locations`, in order; -1 for one the program does not have, which
    // is logged and, in debug and test builds, makes the answer false: a filter that would
    // draw without setting its parameters fails to load instead.
    bool lookUpUniforms(const std::vector<std::string>& names, std::vector<GLint>& locations,
                        const std::string& label);
    bool lookUpStageUniforms(std::size_t stage, const std::vector<std::string>& names,
                             std::vector<GLint>& locations, const std::string& label);
    // The shared vertex stage's attributes (-1 when the program does not use one).
    GLint positionAttribute();
    GLint texCoordAttribute();

private:
    GLProgram m_program;
    std::unordered_map<std::string, GLint> m_locations;
    std::vector<std::unordered_map<std::string, GLint>> m_stageLocations;
    GLint m_positionAttribute = -2; // -2: not looked up yet
    GLint m_texCoordAttribute = -2;
};

class FilterContext {
public:
    static FilterContext& shared();

    // False when no GL context could be made here (the reason was logged); filters then
    // deliver nothing and captures give no image.
    bool isAvailable();
    bool isCurrentThread() const;

    // Runs `fn` on the GL thread with the engine's context current and waits for it (at
    // once when called on the GL thread).
    void run(const std::function<void()>& fn);
    // Queues `fn` on the GL thread and returns.
    void post(std::function<void()> fn);
    // Destroys `object` (something owning GL names) on the GL thread.
    template <class T> void dispose(T&& object) {
        if (isCurrentThread()) {
            T gone(std::move(object));
            return;
        }
        // The task must hold the only reference: a copy kept here could outlive the task
        // and delete the object on this thread, where no context is current.
        post([held = std::make_shared<T>(std::move(object))]() mutable { held.reset(); });
    }

    // ---- for filters, on the GL thread
    // An RGBA8 frame of that size; it goes back to the cache when the last holder lets go.
    std::shared_ptr<FilterFramebuffer> framebuffer(int width, int height);
    // Wraps an uploaded texture of texels in `format` as a frame (deleted on the GL thread
    // when let go).
    std::shared_ptr<FilterFramebuffer> textureFrame(GLTexture texture, GLenum format = GL_RGBA);
    // The texel format frames are made in: GL_BGRA_EXT where the driver can render, upload
    // and read it (then images go in and out as they are stored, without a channel swap),
    // GL_RGBA otherwise.
    GLenum frameFormat() const { return m_frameFormat; }
    // Whether textures of 16 bits a channel can be drawn into and read bilinearly.
    bool hasSixteenBitTargets() const { return m_sixteenBitTargets; }
    // Whether shaders may read 3D textures (GL_OES_texture_3D) and the calls that make them
    // were found.
    bool hasThreeDimensionalTextures() const { return m_texImage3D != nullptr; }
    // glTexImage3DOES and glTexSubImage3DOES (null without hasThreeDimensionalTextures()).
    PFNGLTEXIMAGE3DOESPROC texImage3D() const { return m_texImage3D; }
    PFNGLTEXSUBIMAGE3DOESPROC texSubImage3D() const { return m_texSubImage3D; }
    // A copy of the frame's levels in a texture of its size with 16 bits a channel (level k
    // is 257 k there, exactly), drawn on the GL thread. A driver filters such a texture in
    // float, so its bilinear reads are not limited to 8-bit weights as an 8-bit texture's
    // may be. Not counted as a pass. Invalid without hasSixteenBitTargets().
    GLTexture sixteenBitCopy(const FilterFramebuffer& frame);
    // An upright image's pixels as a frame of straight colour in frameFormat(): an opaque
    // image's stored bytes are uploaded as they are, into the texture of a source frame let
    // go before where one of that size is kept (a new photo of the same size allocates
    // nothing).
    std::shared_ptr<FilterFramebuffer> uploadImage(const graphics::ImagePtr& image);
    // The process's program of the shared vertex stage and
    // resources/shaders/filters/<name>.fsh (invalid, and logged once, when the source is
    // missing or does not build). `defines` ("#define NAME value" lines) go before the
    // source; each distinct text is its own program, built once.
    FilterProgram& program(const std::string& fragmentName, const std::string& defines = {});
    // The process's program that runs the `filterPixel` functions of these shaders one
    // after another on `sourceImage`: stage i's uniforms and samplers are named
    // "s<i>_<name>". No shaders: a copy. The source is read at texCoord, or for an
    // `enlarged` frame at texCoord * sourceCoordinateScale + sourceCoordinateOffset (a
    // software driver reads a texture at the interpolated coordinate itself faster than at
    // one computed from it).
    FilterProgram& stagesProgram(const std::vector<std::string>& fragmentNames, bool enlarged = false);
    // Whether `fragmentName` builds as a stage with the uniforms `uniforms` (see
    // FilterProgram::lookUpUniforms; a program of it alone is built once, and let go again
    // unless a frame drew with it: a per-pixel filter draws within the programs of several
    // stages, and a software driver keeps memory for every program alive).
    bool stageShaderIsValid(const std::string& fragmentName, const std::vector<std::string>& uniforms = {});
    // Whether a declared uniform its shader lacks fails the load (debug and test builds) or
    // is only logged.
    static bool missingUniformFailsLoad();
    // The frame with its stages drawn and its enlargement applied (one pass into a new frame
    // of its size); a frame without either as it is; an empty frame when the pass cannot be
    // drawn.
    FilterFrame resolve(FilterFrame frame);
    // Draws the full-frame quad with `program` (already in use): attribute "position" in
    // -1..1 and "inputTexCoord" in 0..1, v downward.
    static void drawQuad(FilterProgram& program);
    // Binds `texture` on texture `unit` (left active) with nearest or bilinear filtering.
    // Reads of whole pixels take nearest: a texture unit's bilinear filtering may keep only
    // 8 bits of its weights and truncate its result, so a read meant for a pixel centre that
    // lands a hair off it mixes in a neighbour and can lose a level.
    static void bindTexture(int unit, GLuint texture, bool nearest, GLenum target = GL_TEXTURE_2D);
    // The frame's pixels as an image: upright, the frame's size, premultiplied.
    static graphics::ImagePtr readImage(const FilterFramebuffer& frame);

    // Hands `frame` to `target` at `textureIndex` once the frames handed on before it are
    // done; the first caller runs them all before it returns. Frames thus go through a
    // chain one filter after another and each is let go as soon as its filter has drawn,
    // instead of every intermediate frame of a long chain staying alive at once.
    void enqueue(std::shared_ptr<FilterTarget> target, FilterFrame frame, int textureIndex);

    // Passes drawn since the process started, and programs built (for tests and benchmarks).
    static std::size_t passesDrawn();
    std::size_t programCount();

    // Deletes the cached render targets and source textures now (those in use stay).
    void purgeFramebufferCache();
    std::size_t cachedFramebufferCount();
    // The GL textures alive in the engine's context (cached and in use).
    int liveTextureCount();

private:
    FilterContext();
    void ensureStarted();
    void recycle(FilterFramebuffer* frame);
    void recycleSource(FilterFramebuffer* frame);
    // Off the GL thread, hands `owned` to it to be released there by `release`; true when it did.
    bool releaseOnGlThread(std::unique_ptr<FilterFramebuffer>& owned,
                           void (FilterContext::*release)(FilterFramebuffer*));
    void trimCacheLocked(std::vector<GLRenderTarget>& evicted);

    std::shared_ptr<foundation::dispatch::Queue> m_queue;
    std::shared_ptr<GLContext> m_context;
    bool m_started = false;
    bool m_available = false;
    GLenum m_frameFormat = GL_RGBA;
    bool m_sixteenBitTargets = false;
    PFNGLTEXIMAGE3DOESPROC m_texImage3D = nullptr;
    PFNGLTEXSUBIMAGE3DOESPROC m_texSubImage3D = nullptr;

    struct PendingFrame {
        std::shared_ptr<FilterTarget> target;
        FilterFrame frame;
        int index = 0;
    };
    std::deque<PendingFrame> m_pending;
    bool m_draining = false;

    const std::string& shaderSource(const std::string& fragmentName);

    // GL thread only; never emptied (see above).
    std::map<std::string, std::unique_ptr<FilterProgram>> m_programs;
    std::map<std::string, std::string> m_sources; // shader texts by name, GL thread only
    std::map<std::pair<std::vector<std::string>, bool>, std::unique_ptr<FilterProgram>> m_stagePrograms;
    // By shader and the uniforms its filter declares.
    std::map<std::pair<std::string, std::vector<std::string>>, bool> m_validStages;

    std::mutex m_cacheMutex;
    std::multimap<std::pair<int, int>, GLRenderTarget> m_cache;
    std::size_t m_cachedBytes = 0;
    // Textures of uploaded images let go, newest last (GL thread only).
    std::deque<GLTexture> m_sourceTextures;
};

} // namespace platform::gl
