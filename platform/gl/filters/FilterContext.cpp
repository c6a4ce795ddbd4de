#include "platform/gl/filters/FilterContext.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/filters/FilterTarget.h"
#include "platform/graphics/ImageUtils.h"

#include <EGL/egl.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <sstream>

namespace platform::gl {

namespace {

// Finished frames kept for reuse, at most this many bytes of them.
constexpr std::size_t kFilterCacheBytes = 64u << 20;
// Textures of uploaded images kept for the next upload of that size: the photo being edited
// and one more (a full-size photo's texture is tens of megabytes; allocating and faulting in
// a new one costs more than copying the pixels).
constexpr std::size_t kFilterSourceTexturesKept = 2;

const char* kFilterVertexSource = R"(
attribute vec4 position;
attribute vec2 inputTexCoord;
varying vec2 texCoord;
void main() {
    gl_Position = position;
    texCoord = inputTexCoord;
}
)";

std::atomic<std::size_t> filterPassesDrawn{0};

// "s<stage>_", the prefix of a stage's names in a program of several stages (built by
// appending: GCC 12 misreads the chained operator+ as an overlapping copy).
std::string filterStagePrefix(std::size_t stage) {
    std::string prefix = "s";
    prefix += std::to_string(stage);
    prefix += '_';
    return prefix;
}

GLTextureParameters filterSixteenBitParameters() {
    GLTextureParameters parameters;
    parameters.format = GL_RGBA;
    parameters.internalFormat = GL_RGBA16_EXT;
    return parameters;
}

// Draws the full-frame quad; drawQuad counts it as a pass.
bool filterDrawQuad(FilterProgram& program) {
    static const GLfloat positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    static const GLfloat coordinates[] = {0, 0, 1, 0, 0, 1, 1, 1};
    const GLint position = program.positionAttribute();
    const GLint coordinate = program.texCoordAttribute();
    if (position < 0) return false;
    glDisable(GL_BLEND);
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

std::size_t filterTargetBytes(int w, int h) {
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
}

// Whether every pixel of `image` is opaque, the rows scanned on all threads (a full-size
// photo is tens of megabytes).
bool filterImageIsOpaque(const graphics::Image& image) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    const std::uint8_t* base = image.data();
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    std::atomic<bool> opaque{true};
    graphics::ImageUtils::parallelRows(
        h,
        [&](int y0, int y1) {
            std::uint8_t all = 0xFF;
            for (int y = y0; y < y1 && opaque.load(std::memory_order_relaxed); ++y) {
                const std::uint8_t* row = base + static_cast<std::size_t>(y) * rowBytes;
                for (std::size_t i = 3; i < rowBytes; i += 4)
                    all &= row[i];
                if (all != 0xFF) opaque.store(false, std::memory_order_relaxed);
            }
        },
        64);
    return opaque.load();
}

} // namespace

FilterFramebuffer::FilterFramebuffer(GLRenderTarget target, GLenum format)
    : m_target(std::move(target)), m_width(m_target.width()), m_height(m_target.height()), m_format(format) {}

FilterFramebuffer::FilterFramebuffer(GLTexture texture, GLenum format)
    : m_texture(std::move(texture)), m_width(m_texture.width()), m_height(m_texture.height()),
      m_format(format) {}

GLuint FilterFramebuffer::texture() const {
    return m_target.isValid() ? m_target.texture() : m_texture.name();
}

void FilterFramebuffer::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, m_target.framebuffer());
    glViewport(0, 0, m_width, m_height);
}

FilterContext& FilterContext::shared() {
    // Never destroyed: frames may be let go while the process ends.
    static FilterContext* instance = new FilterContext();
    return *instance;
}

FilterContext::FilterContext() : m_queue(foundation::dispatch::makeSerial("FilterGLQueue")) {}

bool FilterContext::isCurrentThread() const {
    return m_queue->isCurrent();
}

void FilterContext::ensureStarted() {
    if (m_started) return;
    m_started = true;
    std::string error;
    m_context = GLContext::create(GLRenderingAPI::OpenGLES2, nullptr, &error);
    m_available = m_context && GLContext::setCurrentContext(m_context);
    if (!m_available) {
        foundation::log::error("Filter engine: no GL context: " + error);
        return;
    }
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const std::string names = extensions ? std::string(" ") + extensions + " " : std::string();
    auto has = [&names](const char* name) {
        return names.find(std::string(" ") + name + " ") != std::string::npos;
    };
    if (has("GL_EXT_texture_format_BGRA8888") && has("GL_EXT_read_format_bgra")) {
        // Rendering into BGRA is not promised by every version of the extension: try it.
        GLTextureParameters parameters;
        parameters.format = GL_BGRA_EXT;
        if (GLRenderTarget::create(1, 1, parameters).isComplete()) m_frameFormat = GL_BGRA_EXT;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (has("GL_OES_texture_3D")) {
        auto image = reinterpret_cast<PFNGLTEXIMAGE3DOESPROC>(eglGetProcAddress("glTexImage3DOES"));
        auto subImage = reinterpret_cast<PFNGLTEXSUBIMAGE3DOESPROC>(eglGetProcAddress("glTexSubImage3DOES"));
        if (image && subImage) {
            m_texImage3D = image;
            m_texSubImage3D = subImage;
        }
    }
    if (has("GL_EXT_texture_norm16")) {
        GLTexture probe =
            GLTexture::fromPixels(1, 1, nullptr, GL_UNSIGNED_SHORT, filterSixteenBitParameters());
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, probe.name(), 0);
        m_sixteenBitTargets =
            probe.isValid() && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        while (glGetError() != GL_NO_ERROR) {
        }
    }
}

void FilterContext::run(const std::function<void()>& fn) {
    if (isCurrentThread()) {
        ensureStarted();
        fn();
        return;
    }
    m_queue->sync([this, &fn] {
        ensureStarted();
        fn();
    });
}

void FilterContext::post(std::function<void()> fn) {
    m_queue->async([this, fn = std::move(fn)] {
        ensureStarted();
        fn();
    });
}

bool FilterContext::isAvailable() {
    bool available = false;
    run([&] { available = m_available; });
    return available;
}

std::shared_ptr<FilterFramebuffer> FilterContext::framebuffer(int width, int height) {
    if (!m_available || width <= 0 || height <= 0) return nullptr;
    GLRenderTarget target;
    {
        std::lock_guard lock(m_cacheMutex);
        auto it = m_cache.find({width, height});
        if (it != m_cache.end()) {
            target = std::move(it->second);
            m_cache.erase(it);
            m_cachedBytes -= filterTargetBytes(width, height);
        }
    }
    if (!target.isValid()) {
        GLTextureParameters parameters;
        parameters.format = m_frameFormat;
        target = GLRenderTarget::create(width, height, parameters);
        if (!target.isValid()) return nullptr;
    }
    return std::shared_ptr<FilterFramebuffer>(new FilterFramebuffer(std::move(target), m_frameFormat),
                                              [this](FilterFramebuffer* f) { recycle(f); });
}

void FilterContext::enqueue(std::shared_ptr<FilterTarget> target, FilterFrame frame, int textureIndex) {
    m_pending.push_back({std::move(target), std::move(frame), textureIndex});
    if (m_draining) return;
    m_draining = true;
    while (!m_pending.empty()) {
        PendingFrame next = std::move(m_pending.front());
        m_pending.pop_front();
        next.target->newFrame(std::move(next.frame), next.index);
    }
    m_draining = false;
}

std::shared_ptr<FilterFramebuffer> FilterContext::textureFrame(GLTexture texture, GLenum format) {
    if (!texture.isValid()) return nullptr;
    return std::shared_ptr<FilterFramebuffer>(new FilterFramebuffer(std::move(texture), format),
                                              [this](FilterFramebuffer* f) {
                                                  std::unique_ptr<FilterFramebuffer> owned(f);
                                                  dispose(std::move(owned));
                                              });
}

bool FilterContext::releaseOnGlThread(std::unique_ptr<FilterFramebuffer>& owned,
                                      void (FilterContext::*release)(FilterFramebuffer*)) {
    if (isCurrentThread()) return false;
    // Moved into the task, so the last reference always drops on the GL thread.
    post([held = std::shared_ptr<FilterFramebuffer>(owned.release(), [this, release](FilterFramebuffer* f) {
              (this->*release)(f);
          })]() mutable { held.reset(); });
    return true;
}

void FilterContext::recycle(FilterFramebuffer* frame) {
    std::unique_ptr<FilterFramebuffer> owned(frame);
    if (releaseOnGlThread(owned, &FilterContext::recycle)) return;
    GLRenderTarget target = owned->takeTarget();
    owned.reset();
    if (!target.isValid()) return;
    std::vector<GLRenderTarget> evicted;
    {
        std::lock_guard lock(m_cacheMutex);
        const int w = target.width(), h = target.height();
        m_cachedBytes += filterTargetBytes(w, h);
        m_cache.emplace(std::make_pair(w, h), std::move(target));
        trimCacheLocked(evicted);
    }
    // `evicted` deletes its targets here, on the GL thread.
}

void FilterContext::trimCacheLocked(std::vector<GLRenderTarget>& evicted) {
    // Evict the largest first: small preview frames are the ones reused most.
    while (m_cachedBytes > kFilterCacheBytes && !m_cache.empty()) {
        auto it = std::prev(m_cache.end());
        m_cachedBytes -= filterTargetBytes(it->first.first, it->first.second);
        evicted.push_back(std::move(it->second));
        m_cache.erase(it);
    }
}

std::size_t FilterContext::passesDrawn() {
    return filterPassesDrawn.load();
}

std::size_t FilterContext::programCount() {
    std::size_t count = 0;
    run([&] { count = m_programs.size() + m_stagePrograms.size(); });
    return count;
}

void FilterContext::purgeFramebufferCache() {
    run([this] {
        std::multimap<std::pair<int, int>, GLRenderTarget> gone;
        std::lock_guard lock(m_cacheMutex);
        gone.swap(m_cache);
        m_cachedBytes = 0;
        m_sourceTextures.clear();
    });
}

std::size_t FilterContext::cachedFramebufferCount() {
    std::lock_guard lock(m_cacheMutex);
    return m_cache.size();
}

int FilterContext::liveTextureCount() {
    int count = 0;
    run([&] {
        if (!m_available) return;
        // Names are handed out from 1 upward and reused once deleted, so a scan well past
        // the last name in use finds them all.
        int misses = 0;
        for (GLuint name = 1; misses < 4096; ++name) {
            if (glIsTexture(name)) {
                ++count;
                misses = 0;
            } else {
                ++misses;
            }
        }
    });
    return count;
}

void FilterUniform::upload(GLint location) const {
    if (location < 0 || values.empty()) return;
    const float* v = values.data();
    switch (kind) {
    case Kind::Float:
        glUniform1f(location, v[0]);
        break;
    case Kind::Vec2:
        if (values.size() >= 2) glUniform2f(location, v[0], v[1]);
        break;
    case Kind::Vec3:
        if (values.size() >= 3) glUniform3f(location, v[0], v[1], v[2]);
        break;
    case Kind::FloatArray:
        glUniform1fv(location, static_cast<GLsizei>(values.size()), v);
        break;
    }
}

GLint FilterProgram::uniformLocation(const std::string& name) {
    auto it = m_locations.find(name);
    if (it == m_locations.end()) it = m_locations.emplace(name, m_program.uniformLocation(name)).first;
    return it->second;
}

GLint FilterProgram::stageUniformLocation(std::size_t stage, const std::string& name) {
    if (stage >= m_stageLocations.size()) m_stageLocations.resize(stage + 1);
    auto& locations = m_stageLocations[stage];
    auto it = locations.find(name);
    if (it == locations.end())
        it = locations.emplace(name, m_program.uniformLocation(filterStagePrefix(stage) + name)).first;
    return it->second;
}

namespace {

bool filterFoundUniforms(const std::vector<GLint>& locations, const std::vector<std::string>& names,
                         const std::string& label) {
    bool complete = true;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (locations[i] < 0) {
            foundation::log::error("Filter engine: " + label + " has no uniform " + names[i]);
            complete = false;
        }
    return complete || !FilterContext::missingUniformFailsLoad();
}

} // namespace

bool FilterProgram::lookUpUniforms(const std::vector<std::string>& names, std::vector<GLint>& locations,
                                   const std::string& label) {
    locations.clear();
    for (const auto& name : names)
        locations.push_back(uniformLocation(name));
    return filterFoundUniforms(locations, names, label);
}

bool FilterProgram::lookUpStageUniforms(std::size_t stage, const std::vector<std::string>& names,
                                        std::vector<GLint>& locations, const std::string& label) {
    locations.clear();
    for (const auto& name : names)
        locations.push_back(stageUniformLocation(stage, name));
    return filterFoundUniforms(locations, names, label);
}

bool FilterContext::missingUniformFailsLoad() {
#ifdef TINTORA_STRICT_UNIFORMS
    return true;
#else
    return false;
#endif
}

GLint FilterProgram::positionAttribute() {
    if (m_positionAttribute == -2) m_positionAttribute = m_program.attributeLocation("position");
    return m_positionAttribute;
}

GLint FilterProgram::texCoordAttribute() {
    // A shader that works from gl_FragCoord never reads the coordinate, so the linker drops
    // it: not a mistake. A missing position is one (nothing can be drawn) and is logged.
    if (m_texCoordAttribute == -2) m_texCoordAttribute = m_program.optionalAttributeLocation("inputTexCoord");
    return m_texCoordAttribute;
}

const std::string& FilterContext::shaderSource(const std::string& fragmentName) {
    // Read once per process: a new combination of fused stages reads every stage's source.
    auto found = m_sources.find(fragmentName);
    if (found != m_sources.end()) return found->second;
    std::string& cached = m_sources[fragmentName];
    const std::string path =
        foundation::Bundle::main().pathForResource(fragmentName, "fsh", "shaders/filters");
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
        foundation::log::error("Filter engine: no shader source for " + fragmentName);
        return cached;
    }
    std::ostringstream text;
    text << in.rdbuf();
    cached = text.str();
    return cached;
}

FilterProgram& FilterContext::program(const std::string& fragmentName, const std::string& defines) {
    auto& slot = m_programs[defines.empty() ? fragmentName : fragmentName + "\n" + defines];
    if (!slot) {
        const std::string& source = shaderSource(fragmentName);
        slot = std::make_unique<FilterProgram>(
            source.empty() ? GLProgram{}
                           : GLProgram::fromSource(kFilterVertexSource, defines + source, fragmentName));
    }
    return *slot;
}

namespace {

// A per-pixel shader's declarations and `filterPixel` function with every name it declares
// at file scope (uniforms, constants, functions) prefixed, so that several stages live in
// one program; its own main and the lines every stage shares are left out. Empty when the
// source has no `filterPixel`.
std::string filterStageDeclarations(const std::string& source, const std::string& prefix) {
    const auto mainAt = source.find("void main(");
    if (source.find("vec4 filterPixel(") == std::string::npos || mainAt == std::string::npos) return {};
    std::istringstream lines(source.substr(0, mainAt));
    std::string body, line;
    std::vector<std::string> names;
    // File-scope declarations start their line; function bodies are indented.
    static const std::regex declared(
        R"(^(?:uniform\s+(?:(?:lowp|mediump|highp)\s+)?\w+|const\s+\w+|\w+)\s+(\w+)\s*[\[;=(])");
    while (std::getline(lines, line)) {
        if (line.rfind("precision ", 0) == 0 || line.rfind("#extension ", 0) == 0 ||
            line == "varying vec2 texCoord;" || line == "uniform sampler2D sourceImage;")
            continue;
        std::smatch match;
        if (std::regex_search(line, match, declared)) names.push_back(match[1]);
        body += line;
        body += '\n';
    }
    for (const auto& name : names)
        body = std::regex_replace(body, std::regex("\\b" + name + "\\b"), prefix + name);
    return body;
}

} // namespace

FilterProgram& FilterContext::stagesProgram(const std::vector<std::string>& fragmentNames, bool enlarged) {
    auto& slot = m_stagePrograms[{fragmentNames, enlarged}];
    if (slot) return *slot;
    std::string label = "stages";
    // A stage's extension directives go before everything else.
    std::string source;
    for (const auto& name : fragmentNames) {
        std::istringstream lines(shaderSource(name));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("#extension ", 0) == 0 && source.find(line) == std::string::npos)
                source += line + "\n";
    }
    source += "precision highp float;\nprecision highp sampler2D;\n"
              "varying vec2 texCoord;\nuniform sampler2D sourceImage;\n";
    std::string calls;
    bool complete = true;
    for (std::size_t i = 0; i < fragmentNames.size() && complete; ++i) {
        const std::string prefix = filterStagePrefix(i);
        const std::string declarations = filterStageDeclarations(shaderSource(fragmentNames[i]), prefix);
        if (declarations.empty()) {
            foundation::log::error("Filter engine: " + fragmentNames[i] + " has no per-pixel function");
            complete = false;
            break;
        }
        label += " " + fragmentNames[i];
        source += declarations;
        // Between stages the colour stays in float, clamped as a frame would clamp it.
        calls += "    c = clamp(" + prefix + "filterPixel(c), 0.0, 1.0);\n";
    }
    // Samplers default to low precision in a fragment shader, and a driver may then compute
    // a texel read and the arithmetic on it in half floats (a few hundredths of a level off,
    // a tenth or more after a lookup): every filter shader asks for high-precision samplers.
    // The input is 8-bit levels, snapped back to them all the same (by the reciprocal: a
    // software driver divides every channel of every pixel where it is asked to divide).
    if (enlarged)
        source +=
            "uniform vec2 sourceCoordinateScale;\nuniform vec2 sourceCoordinateOffset;\n"
            "void main() {\n"
            "    vec2 sourceCoordinate = texCoord * sourceCoordinateScale + sourceCoordinateOffset;\n"
            "    vec4 c = floor(texture2D(sourceImage, sourceCoordinate) * 255.0 + 0.5) * (1.0 / 255.0);\n";
    else
        source += "void main() {\n"
                  "    vec4 c = floor(texture2D(sourceImage, texCoord) * 255.0 + 0.5) * (1.0 / 255.0);\n";
    source += calls + "    gl_FragColor = c;\n}\n";
    slot = std::make_unique<FilterProgram>(
        complete ? GLProgram::fromSource(kFilterVertexSource, source, label) : GLProgram{});
    return *slot;
}

bool FilterContext::stageShaderIsValid(const std::string& fragmentName,
                                       const std::vector<std::string>& uniforms) {
    auto known = m_validStages.find({fragmentName, uniforms});
    if (known != m_validStages.end()) return known->second;
    const std::pair<std::vector<std::string>, bool> key{{fragmentName}, false};
    const bool drawnWith = m_stagePrograms.count(key) != 0;
    FilterProgram& alone = stagesProgram(key.first);
    std::vector<GLint> locations;
    const bool valid = alone.isValid() && alone.lookUpStageUniforms(0, uniforms, locations, fragmentName);
    if (!drawnWith) m_stagePrograms.erase(key);
    m_validStages[{fragmentName, uniforms}] = valid;
    return valid;
}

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
    output->bind();
    stages.use();
    // An enlarged frame is read bilinearly between its pixels; any other pixel for pixel.
    bindTexture(0, frame.framebuffer->texture(), enlargement == nullptr);
    static const std::string kSourceSampler = "sourceImage", kSourceScale = "sourceCoordinateScale",
                             kSourceOffset = "sourceCoordinateOffset";
    glUniform1i(stages.uniformLocation(kSourceSampler), 0);
    if (enlargement) {
        glUniform2f(stages.uniformLocation(kSourceScale), enlargement->scale[0], enlargement->scale[1]);
        glUniform2f(stages.uniformLocation(kSourceOffset), enlargement->offset[0], enlargement->offset[1]);
    }
    int unit = 1;
    for (std::size_t i = 0; i < frame.stages.size(); ++i) {
        for (const auto& [name, value] : frame.stages[i]->uniforms)
            value.upload(stages.stageUniformLocation(i, name));
        for (const auto& sampler : frame.stages[i]->samplers) {
            bindTexture(unit, sampler.texture, !sampler.linear, sampler.target);
            glUniform1i(stages.stageUniformLocation(i, sampler.name), unit);
            ++unit;
        }
    }
    drawQuad(stages);
    glActiveTexture(GL_TEXTURE0);
    return {output, frame.renderScale, {}, nullptr};
}

GLTexture FilterContext::sixteenBitCopy(const FilterFramebuffer& frame) {
    if (!m_sixteenBitTargets) return {};
    FilterProgram& copy = stagesProgram({});
    if (!copy.isValid()) return {};
    GLTexture texture = GLTexture::fromPixels(frame.width(), frame.height(), nullptr, GL_UNSIGNED_SHORT,
                                              filterSixteenBitParameters());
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
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &target);
    return texture;
}

void FilterContext::bindTexture(int unit, GLuint texture, bool nearest, GLenum target) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(target, texture);
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
}

void FilterContext::drawQuad(FilterProgram& program) {
    if (filterDrawQuad(program)) ++filterPassesDrawn;
}

std::shared_ptr<FilterFramebuffer> FilterContext::uploadImage(const graphics::ImagePtr& image) {
    if (!m_available || !image) return nullptr;
    const graphics::ImagePtr upright = graphics::ImageUtils::drawUpright(image);
    if (!upright) return nullptr;
    const int w = upright->pixelWidth(), h = upright->pixelHeight();
    if (m_frameFormat != GL_BGRA_EXT)
        return textureFrame(
            GLTexture::fromImage(upright, w, h, GLAlphaFormat::Unpremultiplied, GLRowOrder::TopDown),
            GL_RGBA);
    // Premultiplied and straight colour are the same bytes where every pixel is opaque.
    std::vector<std::uint8_t> straight;
    if (!filterImageIsOpaque(*upright)) straight = graphics::ImageUtils::unpremultipliedBGRA(*upright);
    const void* pixels = straight.empty() ? static_cast<const void*>(upright->data()) : straight.data();
    GLTexture texture;
    for (auto it = m_sourceTextures.rbegin(); it != m_sourceTextures.rend(); ++it)
        if (it->width() == w && it->height() == h) {
            texture = std::move(*it);
            m_sourceTextures.erase(std::next(it).base());
            break;
        }
    if (texture.isValid()) {
        glBindTexture(GL_TEXTURE_2D, texture.name());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels);
    } else {
        GLTextureParameters parameters;
        parameters.format = GL_BGRA_EXT;
        texture = GLTexture::fromPixels(w, h, pixels, GL_UNSIGNED_BYTE, parameters);
        if (!texture.isValid()) return nullptr;
    }
    return std::shared_ptr<FilterFramebuffer>(new FilterFramebuffer(std::move(texture), GL_BGRA_EXT),
                                              [this](FilterFramebuffer* f) { recycleSource(f); });
}

void FilterContext::recycleSource(FilterFramebuffer* frame) {
    std::unique_ptr<FilterFramebuffer> owned(frame);
    if (releaseOnGlThread(owned, &FilterContext::recycleSource)) return;
    GLTexture texture = owned->takeTexture();
    owned.reset();
    if (!texture.isValid()) return;
    m_sourceTextures.push_back(std::move(texture));
    if (m_sourceTextures.size() > kFilterSourceTexturesKept) m_sourceTextures.pop_front();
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
    std::uint8_t* px = pixels.get();
    if (bgra) {
        // Straight BGRA, top row first: only pixels that are not opaque change.
        auto image = graphics::Image::adopt(w, h, std::move(pixels));
        if (!filterImageIsOpaque(*image))
            graphics::ImageUtils::parallelRows(h, [px, w](int y0, int y1) {
                graphics::ImageUtils::premultiplyInPlace(px + static_cast<std::size_t>(y0) * w * 4,
                                                         static_cast<std::size_t>(y1 - y0) * w);
            });
        return image;
    }
    // Straight RGBA, top row first, into premultiplied BGRA in place.
    graphics::ImageUtils::parallelRows(h, [px, w](int y0, int y1) {
        for (std::size_t i = static_cast<std::size_t>(y0) * w * 4, end = static_cast<std::size_t>(y1) * w * 4;
             i < end; i += 4) {
            std::uint8_t* p = px + i;
            const unsigned a = p[3];
            std::uint8_t r = p[0], b = p[2];
            if (a == 255) {
                p[0] = b;
                p[2] = r;
            } else {
                p[0] = static_cast<std::uint8_t>((b * a + 127) / 255);
                p[1] = static_cast<std::uint8_t>((p[1] * a + 127) / 255);
                p[2] = static_cast<std::uint8_t>((r * a + 127) / 255);
            }
        }
    });
    return graphics::Image::adopt(w, h, std::move(pixels));
}

} // namespace platform::gl
