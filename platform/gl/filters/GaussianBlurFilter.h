#pragma once
// Gaussian blur with sigma = blurRadiusInPixels, given in full-photo pixels and scaled to
// the rendered size. The kernel covers ±ceil(3 sigma) with the weights of the GPU module's
// blur; edge pixels repeat beyond the edge; radius 0 hands the frame on unchanged. Up to
// sigma 8 it runs as two separable passes at the frame's size; from 8 on it reduces the
// frame by a power of two f (keeping a reduced sigma of at least 4), blurs the reduced copy
// at sqrt(sigma^2 - f^2/4) / f (the box reduction and the bilinear enlargement add
// f^2/4 of variance) and enlarges it again, as the GPU module's blur does. The reduced copy
// has a one-pixel margin holding the reduction of the edge-replicated frame. The blurred
// reduced copy is handed on as it is, with its enlargement (see FilterEnlargement) for the
// next pass to read it through.

#include "platform/gl/filters/ShaderFilter.h"

#include <atomic>
#include <vector>

namespace platform::gl {

class GaussianBlurFilter : public ShaderFilter {
public:
    GaussianBlurFilter();

    double blurRadiusInPixels() const { return m_radius; }
    void setBlurRadiusInPixels(double radius);

    // The reduction factor used for a sigma in rendered pixels (1 = full size).
    static int reductionFactor(double sigma);

protected:
    bool passesThrough(const FilterFrame& input) const override;
    FilterFrame render(const FilterFrame* inputs) override;

private:
    void separable(const FilterFramebuffer& source, const FilterFramebuffer& target, double sigma);
    void tapPass(const FilterFramebuffer& source, const FilterFramebuffer& target, float stepX, float stepY,
                 const std::vector<float>& taps);

    // A pass's program (the context's, kept for the process) with its uniforms' locations,
    // looked up as it links (see FilterProgram::lookUpUniforms); `valid` false when it cannot
    // draw.
    struct Pass {
        FilterProgram* program = nullptr;
        bool valid = false;
        std::vector<GLint> uniforms;
    };
    // The tap pass by tap count and the reduction by half its factor, each with loops of
    // fixed length.
    const Pass& tapProgram(int count);
    const Pass& reduceProgram(int halfFactor);

    std::atomic<double> m_radius{0.0};
    Pass m_taps[33];
    Pass m_reduce[17];
};

} // namespace platform::gl
