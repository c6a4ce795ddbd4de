/*
 * Turns shader sources into linked GL programs and hands one program per name to the askers of a
 * sharing group. A build reads both stages, compiles them, links them and gives the name an owner
 * tied to the current context's share group, so a context must be current first. Failures on the
 * way are logged and come back as a program without a name. Sharing rests on one process-wide,
 * mutex-guarded table of futures: the first asker builds outside the lock while later ones wait on
 * its future.
 */
#include "platform/gl/GLProgram.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLES.h"

#include <atomic>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

namespace platform::gl {

namespace log = foundation::log;

namespace {

// 1 MiB; a file of exactly 1048576 bytes is still accepted.
constexpr std::uintmax_t kMaxSourceBytes = 1 << 20;

// A plain tally that orders no other memory, so relaxed atomic access is enough.
std::atomic<std::size_t> g_builds{0};

// Programs shared by name, per share group (held weakly: a group that is gone has no
// programs left to share). A build under way is a future the other askers wait on.
struct SharedPrograms {
    // Guards both containers below. It is held for lookups and changes only, not while a program
    // is built or waited for.
    std::mutex mutex;
    std::vector<std::weak_ptr<GLShareGroup>> groups; // the groups that share their programs
    // Keyed by the group's address and the base name. The weak pointer beside the future tells
    // whether the entry belongs to the group now living at that address.
    std::map<std::pair<const GLShareGroup*, std::string>,
             std::pair<std::weak_ptr<GLShareGroup>, std::shared_future<GLProgram>>>
        programs;
};

SharedPrograms& sharedPrograms() {
    static SharedPrograms* programs = new SharedPrograms(); // used by worker threads up to the end
    return *programs;
}

void deleteProgram(unsigned name) {
    glDeleteProgram(name);
}

std::string infoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the terminating null, so 1 means an empty log.
    if (length <= 1) return "(no info log)";
    std::string text(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    if (program)
        glGetProgramInfoLog(object, length, &written, text.data());
    else
        glGetShaderInfoLog(object, length, &written, text.data());
    // `written` leaves out the terminating null, so this trims the buffer to the text itself.
    text.resize(static_cast<std::size_t>(written));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// Compiles one stage; 0 with `error` set on failure.
GLuint compile(GLenum type, const std::string& source, const std::string& what, std::string& error) {
    GLuint shader = glCreateShader(type);
    if (!shader) {
        error = "cannot create a shader for " + what;
        return 0;
    }
    // The length is passed explicitly, so GL does not look for a terminating null.
    const GLchar* text = source.data();
    const auto length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "Shader compile error in " + what + ": " + infoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The text of a packaged source, or nullopt with `error` set.
std::optional<std::string> readSource(const foundation::Bundle& bundle, const std::string& baseName,
                                      const std::string& extension, std::string& error) {
    const std::string file = baseName + "." + extension;
    // An empty base name skips the lookup and ends in the same error as a missing resource.
    const std::string path = baseName.empty() ? std::string() : bundle.pathForResource(baseName, extension);
    if (path.empty()) {
        error = "Error loading shader: no resource named " + file;
        return std::nullopt;
    }
    std::error_code ec;
    // The error_code overload reports a failure through `ec` instead of throwing, and the size is
    // checked before anything is read into memory.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxSourceBytes) {
        error = "Error loading shader: " + file + (ec ? " cannot be read" : " is too large");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // `in` is in a failed state when the file could not be opened. An empty file sets the fail bit
    // of `text` instead, so it passes and gives an empty string.
    if (!in) {
        error = "Error loading shader: " + file + " cannot be read";
        return std::nullopt;
    }
    return text.str();
}

} // namespace

// The returned program has no m_name, which is what makes isValid() false.
GLProgram GLProgram::failed(std::string error) {
    log::error(error);
    GLProgram program;
    program.m_error = std::move(error);
    return program;
}

GLProgram GLProgram::fromResource(const std::string& baseName, const foundation::Bundle& bundle) {
    std::string error;
    auto vertex = readSource(bundle, baseName, "vsh", error);
    if (!vertex) return failed(error);
    auto fragment = readSource(bundle, baseName, "fsh", error);
    if (!fragment) return failed(error);
    return fromSource(*vertex, *fragment, baseName);
}

GLProgram GLProgram::fromSource(const std::string& vertexSource, const std::string& fragmentSource,
                                const std::string& label) {
    foundation::trace::Span span("gl.compile");
    g_builds.fetch_add(1, std::memory_order_relaxed);
    // The context is needed for the GL calls and also for its share group, in which the finished
    // program is later deleted.
    auto context = GLContext::currentContext();
    if (!context) return failed("Cannot build shader program " + label + ": no GL context is current");
    std::string error;
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, label + ".vsh", error);
    if (!vertex) return failed(error);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, label + ".fsh", error);
    if (!fragment) {
        // Shader names have no owner object here, so the vertex stage that did compile is deleted
        // by hand.
        glDeleteShader(vertex);
        return failed(error);
    }
    GLuint name = glCreateProgram();
    GLProgram program;
    // The name gets its owner before the link, so the early return on a link error deletes it as
    // `program` goes out of scope. Copies of the program share this one owner.
    program.m_name = std::make_shared<gpu::GlName>(name, deleteProgram, context->sharegroup());
    program.m_label = label;
    glAttachShader(name, vertex);
    glAttachShader(name, fragment);
    glLinkProgram(name);
    // The program keeps the compiled stages; the shader objects are no longer needed.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(name, GL_LINK_STATUS, &ok);
    // The info log is read while `program` still owns the name.
    if (ok != GL_TRUE) return failed("Shader link error in " + label + ": " + infoLog(name, true));
    return program;
}

std::size_t GLProgram::buildCount() {
    return g_builds.load(std::memory_order_relaxed);
}

void GLProgram::sharePrograms(const std::shared_ptr<GLShareGroup>& group) {
    if (!group) return;
    auto& all = sharedPrograms();
    std::lock_guard lock(all.mutex);
    // A group is listed once however often it is passed. An expired entry locks to null and cannot
    // match, since `group` is not null here.
    for (const auto& g : all.groups)
        if (g.lock() == group) return;
    all.groups.push_back(group);
}

GLProgram GLProgram::shared(const std::string& baseName) {
    auto context = GLContext::currentContext();
    if (!context) return failed("Cannot build shader program " + baseName + ": no GL context is current");
    const auto& group = context->sharegroup();
    auto& all = sharedPrograms();
    // The raw pointer serves only as a map key and is not dereferenced.
    const std::pair<const GLShareGroup*, std::string> key{group.get(), baseName};
    std::promise<GLProgram> building;
    {
        std::unique_lock lock(all.mutex);
        bool sharing = false;
        for (const auto& g : all.groups)
            sharing = sharing || g.lock() == group;
        if (!sharing) {
            // Unlocked before the build, so reading and compiling do not hold up askers for other
            // programs.
            lock.unlock();
            return fromResource(baseName);
        }
        auto found = all.programs.find(key);
        // The same address may have been reused by a newer group.
        if (found != all.programs.end() && found->second.first.lock() == group) {
            // The future is copied under the lock but waited on after unlocking. The builder takes
            // the same mutex before it sets the value, so waiting with the lock held would
            // deadlock.
            auto program = found->second.second;
            lock.unlock();
            return program.get();
        }
        // Entered under the same lock as the failed lookup, so two threads cannot both become the
        // builder of one name. It also replaces an entry left by an earlier group at this address.
        all.programs[key] = {group, building.get_future().share()};
    }
    GLProgram program = fromResource(baseName);
    // Another context of the group may use it at once: the link must be complete there.
    if (program.isValid()) glFinish();
    {
        std::lock_guard lock(all.mutex);
        // The failed entry goes before the value is set: askers already waiting get the failed
        // program, while one that comes later finds no entry and builds again.
        if (!program.isValid()) all.programs.erase(key);
    }
    building.set_value(program);
    return program;
}

bool GLProgram::use() const {
    // name() is 0 for an invalid program, and glUseProgram(0) unbinds whatever program was in use.
    glUseProgram(name());
    return isValid();
}

// insert().second is true only the first time a key goes in, which limits the log to one line. The
// kind is part of the key, so an attribute and a uniform of the same name are reported separately.
int GLProgram::reportMissing(int location, const char* kind, const std::string& name) const {
    if (location < 0 && m_reportedMissing.insert(std::string(kind) + " " + name).second)
        log::error("Shader program " + m_label + " has no active " + kind + " named " + name);
    return location;
}

int GLProgram::attributeLocation(const std::string& name) const {
    if (!isValid()) return -1;
    return reportMissing(glGetAttribLocation(m_name->get(), name.c_str()), "attribute", name);
}

int GLProgram::optionalAttributeLocation(const std::string& name) const {
    if (!isValid()) return -1;
    // Goes around reportMissing, so a -1 is neither logged nor remembered, and a later
    // attributeLocation for the name can still report it.
    return glGetAttribLocation(m_name->get(), name.c_str());
}

int GLProgram::uniformLocation(const std::string& name) const {
    if (!isValid()) return -1;
    return reportMissing(glGetUniformLocation(m_name->get(), name.c_str()), "uniform", name);
}

} // namespace platform::gl
