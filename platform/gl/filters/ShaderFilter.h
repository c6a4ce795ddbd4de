#pragma once
// A filter drawn by one fragment shader, resources/shaders/filters/<name>.fsh, over the
// shared vertex stage (varying `texCoord`, v downward). Its input frames are bound as
// `sourceImage` (input 0) and `secondImage` (input 1); the output is an RGBA8 frame of
// input 0's size and render scale.
//
// Uniforms (float, vec2, vec3, float arrays) are declared once, in the filter's constructor,
// by name and type into typed handles; values are stored through the handles on every
// property change and written before each draw (the program is the process's one for that
// shader, shared with every other filter drawing with it). Their locations are looked up
// once, when the program links: a declared uniform the shader does not have (misspelt, or
// dropped by the compiler) makes the filter fail to load in debug and test builds
// (isProgramValid() is false and it delivers nothing), and is logged once elsewhere. A
// one-input filter draws on every frame; a two-input filter (see TwoInputShaderFilter) once
// both inputs have brought a frame since it last drew, in either order. A filter whose
// settings change nothing hands its input on as it is.
//
// A per-pixel filter (its shader maps each pixel's colour by `vec4 filterPixel(vec4 c)`,
// reading other textures, texCoord and its uniforms but not input 0 elsewhere) does not
// draw: it adds its stage to the frame and hands it on, and consecutive per-pixel filters
// run in one pass when the pixels are needed (see FilterContext). One that reads its input's
// neighbours (`readsNeighbours`) starts a new pass.
//
// Every call runs on the engine's GL thread; callable from any thread.

#include "platform/gl/filters/FilterOutput.h"

#include <string>
#include <vector>

namespace platform::gl {

// A uniform of a filter's shader, declared by the filter (see ShaderFilter::declareUniform).
template <FilterUniform::Kind K> struct FilterUniformHandle { std::size_t index = 0; };
using FloatUniform = FilterUniformHandle<FilterUniform::Kind::Float>;
using Vec2Uniform = FilterUniformHandle<FilterUniform::Kind::Vec2>;
using Vec3Uniform = FilterUniformHandle<FilterUniform::Kind::Vec3>;
using FloatArrayUniform = FilterUniformHandle<FilterUniform::Kind::FloatArray>;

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

    void newFrame(FilterFrame frame, int textureIndex) override;
    bool takesPendingFrames() const override { return true; }

protected:
    // ---- GL thread
    // Whether the filter's shader is per-pixel (see above); fixed for the filter's life.
    virtual bool isPerPixel() const { return false; }
    virtual bool readsNeighbours() const { return false; }
    // True when the output would equal input 0: the frame is handed on without drawing.
    virtual bool passesThrough(const FilterFrame& input) const {
        (void)input;
        return false;
    }
    // The same for all inputs at once (by default input 0 decides).
    virtual bool handsInputOn(const FilterFrame* inputs) const { return passesThrough(inputs[0]); }
    // Called before each draw or stage: uniforms that depend on the frame (texel size,
    // pixel-unit parameters times the render scale), written with writeUniform.
    virtual void willDraw(const FilterFrame& input) { (void)input; }
    // Textures of the filter's own a per-pixel stage reads (named by sampler uniform).
    virtual void addStageSamplers(FilterStage& stage) { (void)stage; }
    // What a per-pixel stage reads for input `index` (1): by default the input's frame,
    // whole pixels, as `secondImage`. It may write uniforms (writeUniform) for the stage.
    virtual FilterStage::Sampler stageInputSampler(int index, const FilterFrame& input);
    // Whether the stage reads input `index` (1) enlarged itself (see FilterEnlargement):
    // then a reduced frame is handed to stageInputSampler as it is instead of drawn first.
    virtual bool readsEnlargedInput(int index) const {
        (void)index;
        return false;
    }
    // Draws the output for `inputs` (inputCount of them, without stages) with the program
    // in use. Multi-pass filters override it.
    virtual FilterFrame render(const FilterFrame* inputs);
    // Declares a uniform of the shader (constructor only): its name and, by the handle's
    // type, its kind.
    template <FilterUniform::Kind K> FilterUniformHandle<K> declareUniform(std::string name) {
        m_names.push_back(std::move(name));
        m_values.push_back(FilterUniform{K, {}});
        return {m_values.size() - 1};
    }
    // Stores a value (any thread; handed to the GL thread), written at the next draw.
    void setUniform(FloatUniform uniform, float value);
    void setUniform(Vec2Uniform uniform, float x, float y);
    void setUniform(Vec3Uniform uniform, float x, float y, float z);
    void setUniform(FloatArrayUniform uniform, std::vector<float> values);
    // Stores a value that depends on the frame (GL thread: willDraw, stageInputSampler).
    void writeUniform(FloatUniform uniform, float value);
    void writeUniform(Vec2Uniform uniform, float x, float y);

    bool ensureProgram();
    // The filter's own program (not for a per-pixel filter, which draws within its pass's).
    FilterProgram& program() const { return *m_program; }

private:
    void store(std::size_t index, std::vector<float> values);
    FilterFrame addStage(FilterFrame* inputs);

    std::string m_fragmentName;
    int m_inputCount;
    FilterProgram* m_program = nullptr; // the context's, kept for the process; none when per-pixel
    bool m_loaded = false;              // the program was looked at (m_valid says how it went)
    bool m_valid = false;
    // The declared uniforms by handle: names, values (GL thread), and their locations in
    // m_program, then the input samplers' (looked up as it links).
    std::vector<std::string> m_names;
    std::vector<FilterUniform> m_values;
    std::vector<GLint> m_locations;
    FilterFrame m_inputs[2];
    bool m_received[2] = {false, false};
};

} // namespace platform::gl
