#pragma once
// A filter drawn by one fragment shader, resources/shaders/filters/<name>.fsh, over the
// shared vertex stage (varying `texCoord`, v downward). Its input frames are bound as
// `sourceImage` (input 0) and `secondImage` (input 1); the output is an RGBA8 frame of
// input 0's size and render scale.
//
// Uniforms (float, vec2, vec3, float arrays) are stored on every property change and
// written before each draw (the program is the process's one for that shader, shared with
// every other filter drawing with it; its uniform locations are looked up once). A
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
    // Stores a uniform that depends on the frame (GL thread), written at the next draw.
    void writeUniform(const std::string& name, const std::vector<float>& values);

    bool ensureProgram();
    // The filter's own program (not for a per-pixel filter, which draws within its pass's).
    FilterProgram& program() const { return *m_program; }

private:
    void store(const std::string& name, FilterUniform::Kind kind, std::vector<float> values);
    FilterFrame addStage(FilterFrame* inputs);

    std::string m_fragmentName;
    int m_inputCount;
    FilterProgram* m_program = nullptr; // the context's, kept for the process; none when per-pixel
    std::map<std::string, FilterUniform> m_uniforms;
    FilterFrame m_inputs[2];
    bool m_received[2] = {false, false};
};

} // namespace platform::gl
