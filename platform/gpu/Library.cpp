/*
 * Turns annotated shader text into functions looked up by name. Each file is split at its marker
 * lines into sections, and each section is assembled with precision defaults, the shared text seen
 * so far and `#line` directives, then compiled. Vertex and fragment shaders are kept from this
 * step, while kernels are only test-compiled and stored as source. A section that fails is
 * reported and skipped, so one bad function does not cost the rest of the library.
 */
#include "platform/gpu/Library.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Function.h"

#include <GLES3/gl31.h>

#include <regex>
#include <sstream>

namespace platform::gpu {

namespace {

const char* kPrecision =
    "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\nprecision highp image2D;\n";

struct Section {
    FunctionType type;
    std::string name;
    int firstLine; // 1-based line of the first body line
    std::string body;
    std::string common; // shared text before it
};

std::vector<Section> parse(const std::string& text, std::vector<std::string>& problems,
                           const std::string& file) {
    static const std::regex marker(
        R"(^\s*//\s*@(vertex|fragment|kernel|common)\b\s*([A-Za-z_][A-Za-z0-9_]*)?\s*$)");
    std::vector<Section> out;
    std::string common = "#line 1\n";
    Section* current = nullptr;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::smatch m;
        if (std::regex_match(line, m, marker)) {
            const std::string kind = m[1];
            if (kind == "common") {
                current = nullptr;
                common += "#line " + std::to_string(number + 1) + "\n";
                continue;
            }
            if (!m[2].matched) {
                problems.push_back(file + ":" + std::to_string(number) + ": function without a name");
                current = nullptr;
                continue;
            }
            const FunctionType type = kind == "vertex"     ? FunctionType::Vertex
                                      : kind == "fragment" ? FunctionType::Fragment
                                                           : FunctionType::Kernel;
            // The shared text is copied as it stands now, so anything a later `common` marker adds
            // reaches only the functions after it.
            out.push_back({type, m[2], number + 1, "", common});
            // Adding to the vector may move its elements, so this pointer is taken again after
            // each push.
            current = &out.back();
            continue;
        }
        if (current) {
            current->body += line;
            current->body += '\n';
        } else {
            common += line;
            common += '\n';
        }
    }
    return out;
}

// Renames the shader's own `main` and appends a new one that calls it and then negates y. A vertex
// at y = 1, the top by the file convention, ends at -1, where GL puts row 0 of the target. The
// wrapper goes after the body so that the body's line numbers hold.
std::string vertexAdapted(const std::string& body) {
    static const std::regex mainDecl(R"(\bvoid\s+main\s*\(\s*(void)?\s*\))");
    return std::regex_replace(body, mainDecl, "void tintora_vertex_main()") +
           "\nvoid main() {\n    tintora_vertex_main();\n    gl_Position.y = -gl_Position.y;\n}\n";
}

} // namespace

std::shared_ptr<Library> Library::create(const std::shared_ptr<Device>& device,
                                         const std::vector<std::pair<std::string, std::string>>& sources,
                                         std::string* error) {
    foundation::trace::Span span("gpu.compile");
    if (!device || !device->makeCurrentForPrograms()) return nullptr;
    std::shared_ptr<Library> library(new Library());
    std::vector<std::string> problems;
    for (const auto& [file, text] : sources) {
        for (Section& s : parse(text, problems, file)) {
            // A name is taken only once its function has compiled, so after a failed definition a
            // later one of the same name is still tried.
            if (library->m_functions.count(s.name)) {
                problems.push_back(file + ": function " + s.name +
                                   " defined twice; the later one is ignored");
                continue;
            }
            const std::string body = "#line " + std::to_string(s.firstLine) + "\n" +
                                     (s.type == FunctionType::Vertex ? vertexAdapted(s.body) : s.body);
            std::string source = std::string(kPrecision);
            if (s.type == FunctionType::Kernel) source += "uniform uvec3 tintora_threadsPerGrid;\n";
            source += s.common + body;
            std::string log;
            GlName shader;
            if (s.type == FunctionType::Kernel) {
                // Compiled here only to report errors early; dispatches compile their own size.
                Function probe(nullptr, s.name, s.type, source, {});
                GlName check = Function::compile(GL_COMPUTE_SHADER, probe.kernelSource({1, 1, 1}), &log);
                if (!check) {
                    problems.push_back(file + ": kernel " + s.name + ": " + log);
                    continue;
                }
            } else {
                // GLSL ES requires `#version` to come before everything else, so it is added in
                // front of the assembled source.
                shader =
                    Function::compile(s.type == FunctionType::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER,
                                      "#version 310 es\n" + source, &log);
                if (!shader) {
                    problems.push_back(file + ": function " + s.name + ": " + log);
                    continue;
                }
            }
            library->m_functions[s.name] =
                std::make_shared<Function>(device, s.name, s.type, std::move(source), std::move(shader));
        }
    }
    if (!problems.empty()) {
        std::string joined;
        for (const auto& p : problems)
            joined += (joined.empty() ? "" : "\n") + p;
        platform::foundation::log::error("GPU: shader library: " + joined);
        if (error) *error = joined;
    }
    // Returned even when functions failed; a caller learns of that through `error`, which is left
    // untouched when there were no problems.
    return library;
}

// Despite the name, repeated calls hand out the same shared object.
std::shared_ptr<Function> Library::newFunction(const std::string& name) const {
    auto it = m_functions.find(name);
    return it == m_functions.end() ? nullptr : it->second;
}

std::vector<std::string> Library::functionNames() const {
    std::vector<std::string> names;
    for (const auto& [name, fn] : m_functions)
        names.push_back(name);
    return names;
}

} // namespace platform::gpu
