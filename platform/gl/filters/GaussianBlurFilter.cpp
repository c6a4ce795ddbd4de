/*
 * Blurs a frame with two one-dimensional passes, at full size for a small sigma and on a reduced
 * copy for a large one. render turns the radius into a sigma in rendered pixels, picks the
 * reduction factor from it, and runs separable either on the source or on the reduced copy.
 * separable builds the tap list and calls tapPass once across and once down. The programs are
 * fetched on first use and kept in tables indexed by tap count or half factor. The radius is
 * atomic, since it can be set while the GL thread renders.
 */
#include "platform/gl/filters/GaussianBlurFilter.h"

#include "platform/gpu/GaussianBlur.h"

#include <algorithm>
#include <cmath>

namespace platform::gl {

namespace {

constexpr double kBlurMinReducedSigma = 4.0;
constexpr int kBlurMaxFactor = 32;
constexpr int kBlurMaxTaps = 32;
// Beyond this the largest reduction no longer keeps the reduced kernel within the taps.
constexpr double kBlurMaxSigma = 255.0;

} // namespace

GaussianBlurFilter::GaussianBlurFilter() : ShaderFilter("gaussianTaps") {}

void GaussianBlurFilter::setBlurRadiusInPixels(double radius) {
    // NaN, infinity, zero and negative values are all stored as 0, which makes passesThrough hand
    // the frame on.
    m_radius = std::isfinite(radius) && radius > 0 ? radius : 0.0;
}

// Doubles the factor while the sigma after the next doubling would still be at least 4. For sigma
// 20: 20/2 = 10 and 20/4 = 5 pass, 20/8 = 2.5 does not, so the factor is 4. Below sigma 8 it stays
// 1, and it stops at 32 however large sigma is.
int GaussianBlurFilter::reductionFactor(double sigma) {
    int factor = 1;
    while (factor < kBlurMaxFactor && sigma / (factor * 2) >= kBlurMinReducedSigma)
        factor *= 2;
    return factor;
}

bool GaussianBlurFilter::passesThrough(const FilterFrame& input) const {
    // Written as a negated comparison so that a NaN product also counts as nothing to blur.
    return !(m_radius.load() * input.renderScale > 0.0);
}

namespace {

// The uniforms of the two programs, in the order of their Pass::uniforms.
const std::vector<std::string> kBlurTapUniforms = {"sourceImage", "texelStep", "taps"};
const std::vector<std::string> kBlurReduceUniforms = {"sourceImage", "factor", "margin", "sourceTexel"};

} // namespace

const GaussianBlurFilter::Pass& GaussianBlurFilter::tapProgram(int count) {
    // The table has 33 slots so that the count itself is the index; slot 0 is never used.
    Pass& slot = m_taps[std::clamp(count, 1, kBlurMaxTaps)];
    // The pointer is set even when the program turns out invalid, so a failed build is remembered
    // in the slot and not tried again.
    if (!slot.program) {
        slot.program = &FilterContext::shared().program("gaussianTaps",
                                                        "#define TAP_COUNT " + std::to_string(count) + "\n");
        slot.valid = slot.program->isValid() &&
                     slot.program->lookUpUniforms(kBlurTapUniforms, slot.uniforms, "gaussianTaps");
    }
    return slot;
}

const GaussianBlurFilter::Pass& GaussianBlurFilter::reduceProgram(int halfFactor) {
    // Half factors run from 1 to 16 (factors 2 to 32), which is why the table has 17 slots.
    Pass& slot = m_reduce[std::clamp(halfFactor, 1, kBlurMaxFactor / 2)];
    if (!slot.program) {
        slot.program = &FilterContext::shared().program(
            "gaussianReduce", "#define HALF_FACTOR " + std::to_string(halfFactor) + "\n");
        slot.valid = slot.program->isValid() &&
                     slot.program->lookUpUniforms(kBlurReduceUniforms, slot.uniforms, "gaussianReduce");
    }
    return slot;
}

void GaussianBlurFilter::tapPass(const FilterFramebuffer& source, const FilterFramebuffer& target,
                                 float stepX, float stepY, const std::vector<float>& taps) {
    // The taps are flat pairs of offset and weight, so the count is half the number of floats, as
    // glUniform2fv expects.
    const int count = static_cast<int>(taps.size() / 2);
    const Pass& pass = tapProgram(count);
    if (!pass.valid) return;
    target.bind();
    pass.program->use();
    FilterContext::bindTexture(0, source.texture(), false);
    glUniform1i(pass.uniforms[0], 0);
    glUniform2f(pass.uniforms[1], stepX, stepY);
    glUniform2fv(pass.uniforms[2], count, taps.data());
    FilterContext::drawQuad(*pass.program);
}

void GaussianBlurFilter::separable(const FilterFramebuffer& source, const FilterFramebuffer& target,
                                   double sigma) {
    // Neighbouring kernel taps are paired into one bilinear read at their weighted position.
    const std::vector<double> w = platform::gpu::GaussianBlur::kernelWeights(sigma);
    // The kernel has 2 x radius + 1 weights with the centre at index radius.
    const int radius = static_cast<int>(w.size() / 2);
    std::vector<float> taps{0.0f, static_cast<float>(w[static_cast<std::size_t>(radius)])};
    // Takes the weights two at a time outward from the centre. Weights 0.2 and 0.1 at distances 1
    // and 2 become one read at (0.2 + 0.2) / 0.3 = 1.33 with weight 0.3. With an odd radius the
    // last weight has no partner, so w1 is 0 and the read falls exactly on k. A radius of 24 gives
    // 1 + 2 x 12 = 25 taps.
    for (int k = 1; k <= radius; k += 2) {
        const double w0 = w[static_cast<std::size_t>(radius + k)];
        const double w1 = k + 1 <= radius ? w[static_cast<std::size_t>(radius + k + 1)] : 0.0;
        const double offset = (k * w0 + (k + 1) * w1) / (w0 + w1);
        for (int side : {-1, 1}) {
            taps.push_back(static_cast<float>(side * offset));
            taps.push_back(static_cast<float>(w0 + w1));
        }
    }
    if (taps.size() / 2 > static_cast<std::size_t>(kBlurMaxTaps)) taps.resize(2 * kBlurMaxTaps);
    // Holds the horizontal pass for the vertical one to read, as a pass cannot sample the
    // framebuffer it draws into.
    auto middle = FilterContext::shared().framebuffer(source.width(), source.height());
    if (!middle) return;
    tapPass(source, *middle, 1.0f / static_cast<float>(source.width()), 0.0f, taps);
    tapPass(*middle, target, 0.0f, 1.0f / static_cast<float>(source.height()), taps);
}

FilterFrame GaussianBlurFilter::render(const FilterFrame* inputs) {
    if (!ensureProgram()) return {};
    auto& context = FilterContext::shared();
    const FilterFrame& input = inputs[0];
    const FilterFramebuffer& source = *input.framebuffer;
    const int w = source.width(), h = source.height();
    // A radius of 40 photo pixels on a frame rendered at scale 0.25 is a sigma of 10 here.
    const double sigma = std::min(m_radius.load() * input.renderScale, kBlurMaxSigma);
    const int f = reductionFactor(sigma);
    if (f == 1) {
        auto output = context.framebuffer(w, h);
        if (!output) return {};
        separable(source, *output, sigma);
        return {output, input.renderScale, {}, nullptr};
    }
    const Pass& reduce = reduceProgram(f / 2);
    if (!reduce.valid) return {};
    const int margin = 1;
    // Rounds the reduced size up so that a partial last block still gets a pixel, then adds the
    // margin on both sides: w = 1001 with f = 4 gives 251 + 2 = 253.
    const int rw = (w + f - 1) / f + 2 * margin, rh = (h + f - 1) / f + 2 * margin;
    auto reduced = context.framebuffer(rw, rh);
    auto blurred = context.framebuffer(rw, rh);
    if (!reduced || !blurred) return {};

    reduced->bind();
    reduce.program->use();
    FilterContext::bindTexture(0, source.texture(), false);
    glUniform1i(reduce.uniforms[0], 0);
    glUniform1f(reduce.uniforms[1], static_cast<float>(f));
    glUniform1f(reduce.uniforms[2], static_cast<float>(margin));
    glUniform2f(reduce.uniforms[3], 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
    FilterContext::drawQuad(*reduce.program);

    // Takes off the variance that reducing and enlarging add themselves. Sigma 20 with f = 4 gives
    // sqrt(400 - 4) / 4, about 4.97 reduced pixels.
    const double reducedSigma = std::sqrt(std::max(0.0, sigma * sigma - f * f / 4.0)) / f;
    separable(*reduced, *blurred, reducedSigma);
    reduced.reset();

    // The bilinear enlargement is left to whoever reads the frame (see FilterEnlargement).
    auto enlargement = std::make_shared<FilterEnlargement>();
    enlargement->width = w;
    enlargement->height = h;
    // Scale and offset lead a full-frame coordinate past the margin into the reduced texture. With
    // w = 1001, f = 4 and rw = 253, coordinate 0 lands at 1/253 and coordinate 1 at (1001/4 + 1) /
    // 253, about 0.993, so the padding of the partial last block is left out.
    enlargement->scale[0] = static_cast<float>(double(w) / (double(f) * rw));
    enlargement->scale[1] = static_cast<float>(double(h) / (double(f) * rh));
    enlargement->offset[0] = static_cast<float>(double(margin) / rw);
    enlargement->offset[1] = static_cast<float>(double(margin) / rh);
    return {blurred, input.renderScale, {}, std::move(enlargement)};
}

} // namespace platform::gl
