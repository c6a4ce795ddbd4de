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

#include "platform/foundation/Bundle.h"
#include "platform/gl/GLObjectName.h"
#include "platform/gl/GLTypes.h"

#include <string>

namespace platform::gl {

class GLProgram {
public:
    GLProgram() = default;

    static GLProgram fromResource(const std::string& baseName,
                                  const foundation::Bundle& bundle = foundation::Bundle::main());
    // `label` names the program in log lines.
    static GLProgram fromSource(const std::string& vertexSource, const std::string& fragmentSource,
                                const std::string& label = "program");

    bool isValid() const { return static_cast<bool>(m_name); }
    GLuint name() const { return m_name.get(); }
    // Why the program is invalid (empty for a valid one).
    const std::string& error() const { return m_error; }

    // Makes the program current; an invalid program makes none current and returns false.
    bool use() const;
    GLint attributeLocation(const std::string& name) const;
    GLint uniformLocation(const std::string& name) const;

    // Gives the name up: the caller deletes it with glDeleteProgram.
    GLuint release() { return m_name.release(); }

private:
    static GLProgram failed(std::string error);
    GLObjectName m_name;
    std::string m_error;
};

} // namespace platform::gl
