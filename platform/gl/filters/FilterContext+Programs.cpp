// The program cache: shader sources read once, programs built once per process and shared
// by every filter that draws with them, uniforms looked up once per program.
#include "platform/gl/filters/FilterContext.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace platform::gl {

namespace {

const char* kFilterVertexSource = R"(
attribute vec4 position;
attribute vec2 inputTexCoord;
varying vec2 texCoord;
void main() {
    gl_Position = position;
    texCoord = inputTexCoord;
}
)";

// "s<stage>_", the prefix of a stage's names in a program of several stages (built by
// appending: GCC 12 misreads the chained operator+ as an overlapping copy).
std::string filterStagePrefix(std::size_t stage) {
    std::string prefix = "s";
    prefix += std::to_string(stage);
    prefix += '_';
    return prefix;
}

} // namespace

std::size_t FilterContext::programCount() {
    std::size_t count = 0;
    run([&] { count = m_programs.size() + m_stagePrograms.size(); });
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

} // namespace platform::gl
