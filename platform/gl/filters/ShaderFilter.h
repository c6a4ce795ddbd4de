#pragma once
// A filter drawn by one fragment shader, resources/shaders/filters/<name>.fsh, over the
// shared vertex stage (varying `texCoord`, v downward). Its input frames are bound as
// `sourceImage` (input 0) and `secondImage` (input 1); the output is an RGBA8 frame of
// input 0's size and render scale.
//
// Uniforms (float, vec2, vec3, float arrays) are looked up once when the program is built
// and written on every property change; values set before the program exists are written
// when it is built. A one-input filter draws on every frame; a two-input filter (see
// TwoInputShaderFilter) once both inputs have brought a frame since it last drew, in
// either order. A filter whose settings change nothing hands its input on as it is.
//
// Every call runs on the engine's GL thread; callable from any thread.

#include "platform/gl/filters/FilterOutput.h"

#include <map>
#include <string>
#include <vector>

namespace platform::gl {

class ShaderFilter : public FilterTarget, public FilterOutput {
public:
    explicit ShaderFilter(std::string fragmentName, int inputCount = 1);
    ~ShaderFilter() override;
    ShaderFilter(const ShaderFilter&) = delete;
    ShaderFilter& operator=(const ShaderFilter&) = delete;

    const std::string& fragmentName() const { return m_fragmentName; }
    int inputCount() const { return m_inputCount; }
    // Builds the program now if needed; false when it cannot be built.
    bool isProgramValid();

    void setFloatUniform(const std::string& name, float value);
    void setVec2Uniform(const std::string& name, float x, float y);
    void setVec3Uniform(const std::string& name, float x, float y, float z);
    void setFloatArrayUniform(const std::string& name, const std::vector<float>& values);

    void newFrame(FilterFrame frame, int textureIndex) override;

protected:
    // ---- GL thread
    // True when the output would equal input 0: the frame is handed on without drawing.
    virtual bool passesThrough(const FilterFrame& input) const {
        (void)input;
        return false;
    }
    // Called with the program in use before each draw: uniforms that depend on the frame
    // (texel size, pixel-unit parameters times the render scale).
    virtual void willDraw(const FilterFrame& input) { (void)input; }
    // Binds textures of the filter's own from texture unit `firstUnit` on.
    virtual void bindExtraTextures(int firstUnit) { (void)firstUnit; }
    // Draws the output for `inputs` (inputCount of them). Multi-pass filters override it.
    virtual FilterFrame render(const FilterFrame* inputs);
    // Writes a uniform now (program in use, GL thread), without storing it.
    void writeUniform(const std::string& name, const std::vector<float>& values);

    bool ensureProgram();
    const GLProgram& program() const { return m_program; }

private:
    enum class UniformKind { Float, Vec2, Vec3, FloatArray };
    struct UniformValue {
        UniformKind kind = UniformKind::Float;
        std::vector<float> values;
        GLint location = -1;
        bool located = false;
    };
    void store(const std::string& name, UniformKind kind, std::vector<float> values);
    void upload(const std::string& name, UniformValue& value);

    std::string m_fragmentName;
    int m_inputCount;
    GLProgram m_program;
    bool m_programTried = false;
    std::map<std::string, UniformValue> m_uniforms;
    FilterFrame m_inputs[2];
    bool m_received[2] = {false, false};
};

} // namespace platform::gl
