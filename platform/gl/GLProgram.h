#pragma once
// A linked shader program, owned (deleted in its share group when destroyed). Programs are
// built from packaged sources found by base name: "<name>.vsh" is the vertex stage and
// "<name>.fsh" the fragment stage, looked up in a bundle (the main bundle by default:
// resources/, shaders live in resources/shaders/).
//
// A missing or unreadable source, a compile error or a link error is logged (with the GL
// info log) and gives an invalid program; it never ends the process. Using an invalid
// program binds no program at all, so the draws that follow change nothing, and its
// attribute and uniform locations are -1, which GL ignores.
//
// A valid program that has no active attribute or uniform of a name asked for (misspelt, or
// optimised away by the compiler) answers -1 and logs it, once per program and name, so a
// draw that silently sets nothing shows up in the log without flooding it every frame.
//
// Copies of a program are the same GL program (deleted with the last copy). `shared` gives
// every asker in one share group the same program, built once: by the first asker, or ahead
// of time by a warm-up (GLProgramWarmUp) on a thread of its own.
//
// Names and locations are GL's (GLuint and GLint are unsigned and int), so this header
// needs no GL header.

#include "platform/foundation/Bundle.h"
#include "platform/gpu/GlName.h"

#include <memory>

#include <cstddef>
#include <memory>
#include <set>
#include <string>

namespace platform::gl {

class GLShareGroup;

class GLProgram {
public:
    GLProgram() = default;

    static GLProgram fromResource(const std::string& baseName,
                                  const foundation::Bundle& bundle = foundation::Bundle::main());
    // `label` names the program in log lines.
    static GLProgram fromSource(const std::string& vertexSource, const std::string& fragmentSource,
                                const std::string& label = "program");

    // The program of `baseName` (as fromResource) for the share group of the current context.
    // In a group that shares its programs (see sharePrograms) it is built the first time it
    // is asked for and is the same program afterwards, kept for the rest of the run; a build
    // under way on another thread is waited for, and one that failed is tried again by the
    // next asker. In any other group each call builds a program of its own.
    static GLProgram shared(const std::string& baseName);
    // From now on `group` shares its programs by name (see shared).
    static void sharePrograms(const std::shared_ptr<GLShareGroup>& group);
    // Programs built (compiled and linked) since the process started, in any context.
    static std::size_t buildCount();

    bool isValid() const { return m_name && *m_name; }
    unsigned name() const { return m_name ? m_name->get() : 0u; }
    // Why the program is invalid (empty for a valid one).
    const std::string& error() const { return m_error; }

    // Makes the program current; an invalid program makes none current and returns false.
    bool use() const;
    int attributeLocation(const std::string& name) const;
    int uniformLocation(const std::string& name) const;
    // An attribute a program may leave out (a vertex stage's output its fragment stage never
    // reads is dropped with its input): -1 then, without a log line.
    int optionalAttributeLocation(const std::string& name) const;

    // Gives the name up: the caller deletes it with glDeleteProgram (other copies keep the
    // name without owning it).
    unsigned release() { return m_name ? m_name->release() : 0u; }

private:
    static GLProgram failed(std::string error);
    // Logs the missing name the first time it is asked for.
    int reportMissing(int location, const char* kind, const std::string& name) const;
    std::shared_ptr<gpu::GlName> m_name;
    std::string m_error;
    std::string m_label;
    mutable std::set<std::string> m_reportedMissing;
};

} // namespace platform::gl
