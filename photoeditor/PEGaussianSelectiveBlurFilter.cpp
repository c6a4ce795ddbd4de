/*
 * Joins a Gaussian blur and a two-input mix into one filter group and passes the group's settings
 * on to them. The circle's point, radius and blur size are held twice: as doubles under the
 * group's mutex for the getters, and as float uniforms for the shader, so their setters update
 * both. Blur radius and image size have no copy in the group and are read back from the member
 * filters. Most setters go through those member pointers, so a group has to come from create(),
 * which fills them.
 */
#include "photoeditor/PEGaussianSelectiveBlurFilter.h"

#include "platform/foundation/Log.h"

namespace tintora {

namespace {

using PESelectiveKind = platform::gl::FilterUniform::Kind;

// The selective mix; `imageSize` is kept in full-photo pixels and drawn scaled. When the
// blur handed its input on unchanged (radius 0), both inputs are one frame and so is the
// mix.
class PESelectiveFocusShaderFilter : public platform::gl::TwoInputShaderFilter {
public:
    PESelectiveFocusShaderFilter()
        : TwoInputShaderFilter("peSelectiveFocus"),
          m_point(declareUniform<PESelectiveKind::Vec2>("excludeCirclePoint")),
          m_radius(declareUniform<PESelectiveKind::Float>("excludeCircleRadius")),
          m_blurSize(declareUniform<PESelectiveKind::Float>("excludeBlurSize")),
          m_imageSize(declareUniform<PESelectiveKind::Vec2>("imageSize")),
          m_secondScale(declareUniform<PESelectiveKind::Vec2>("secondCoordinateScale")),
          m_secondOffset(declareUniform<PESelectiveKind::Vec2>("secondCoordinateOffset")) {}
    void setImageSizeInPixels(platform::graphics::Size size) {
        {
            // The lock covers just the copy, so setUniform below runs without m_sizeMutex held.
            std::lock_guard lock(m_sizeMutex);
            m_size = size;
        }
        setUniform(m_imageSize, static_cast<float>(size.width), static_cast<float>(size.height));
    }
    void setPoint(platform::graphics::Point point) {
        setUniform(m_point, static_cast<float>(point.x), static_cast<float>(point.y));
    }
    void setRadius(double radius) { setUniform(m_radius, static_cast<float>(radius)); }
    void setBlurSize(double size) { setUniform(m_blurSize, static_cast<float>(size)); }
    platform::graphics::Size imageSizeInPixels() const {
        std::lock_guard lock(m_sizeMutex);
        return m_size;
    }

protected:
    bool isPerPixel() const override { return true; }
    bool handsInputOn(const platform::gl::FilterFrame* inputs) const override {
        // Equal framebuffers alone are not enough: if either input is still pending, this returns
        // false and the mix is not skipped.
        return inputs[0].framebuffer == inputs[1].framebuffer && !inputs[0].isPending() &&
               !inputs[1].isPending();
    }
    // The blurred copy of a large blur comes reduced: the mix reads it enlarged itself.
    bool readsEnlargedInput(int index) const override { return index == 1; }
    platform::gl::FilterStage::Sampler stageInputSampler(int index,
                                                         const platform::gl::FilterFrame& input) override {
        const platform::gl::FilterEnlargement* enlargement = input.enlargement.get();
        // An input without an enlargement gets scale 1 and offset 0, the identity, which also
        // clears values left by an earlier draw with a reduced blur.
        writeUniform(m_secondScale, enlargement ? enlargement->scale[0] : 1.0f,
                     enlargement ? enlargement->scale[1] : 1.0f);
        writeUniform(m_secondOffset, enlargement ? enlargement->offset[0] : 0.0f,
                     enlargement ? enlargement->offset[1] : 0.0f);
        auto sampler = TwoInputShaderFilter::stageInputSampler(index, input);
        // Replaces the base class's choice: interpolation is on when the input is enlarged and off
        // when it is read at its own size.
        sampler.linear = enlargement != nullptr;
        return sampler;
    }
    void willDraw(const platform::gl::FilterFrame& input) override {
        // Scales from m_size, which stays in full-photo pixels, so repeated draws don't compound
        // the factor. A 4000 x 3000 photo at renderScale 0.25 gives the shader 1000 x 750, and a
        // later draw at 1 gives 4000 x 3000 again.
        const auto size = imageSizeInPixels();
        writeUniform(m_imageSize, static_cast<float>(size.width * input.renderScale),
                     static_cast<float>(size.height * input.renderScale));
    }

private:
    // Guards m_size; mutable so that the const getter can lock it.
    mutable std::mutex m_sizeMutex;
    platform::graphics::Size m_size{1, 1};
    platform::gl::Vec2Uniform m_point;
    platform::gl::FloatUniform m_radius, m_blurSize;
    platform::gl::Vec2Uniform m_imageSize, m_secondScale, m_secondOffset;
};

// The cast is unchecked. It holds because create() stores a PESelectiveFocusShaderFilter in
// selectiveFocusFilter; putting another type, or null, in that public member makes calls through
// this reference undefined.
PESelectiveFocusShaderFilter& peSelective(const std::shared_ptr<platform::gl::TwoInputShaderFilter>& filter) {
    return static_cast<PESelectiveFocusShaderFilter&>(*filter);
}

} // namespace

std::shared_ptr<PEGaussianSelectiveBlurFilter> PEGaussianSelectiveBlurFilter::create() {
    auto group = std::make_shared<PEGaussianSelectiveBlurFilter>();
    group->blurFilter = std::make_shared<platform::gl::GaussianBlurFilter>();
    group->blurFilter->setBlurRadiusInPixels(5);
    auto selective = std::make_shared<PESelectiveFocusShaderFilter>();
    group->selectiveFocusFilter = selective;
    // These go straight to the filter and leave the group's own fields alone, so they must equal
    // the initial values of m_point, m_radius and m_blurSize in the header. Otherwise the getters
    // would report something the shader doesn't use.
    selective->setPoint({0.5, 0.5});
    selective->setRadius(0.1875);
    selective->setBlurSize(0.09375);
    selective->setImageSizeInPixels({1, 1});

    group->addFilter(group->blurFilter);
    group->addFilter(selective);
    // Index 1 is the mix's second input. Its first, index 0, is the group's own input, which is
    // why the mix is listed beside the blur as an initial filter below.
    group->blurFilter->addTarget(selective, 1);
    group->setInitialFilters({group->blurFilter, selective});
    group->setTerminalFilter(selective);
    return group;
}

double PEGaussianSelectiveBlurFilter::blurRadiusInPixels() const {
    return blurFilter->blurRadiusInPixels();
}

void PEGaussianSelectiveBlurFilter::setBlurRadiusInPixels(double radius) {
    blurFilter->setBlurRadiusInPixels(radius);
}

platform::graphics::Point PEGaussianSelectiveBlurFilter::excludeCirclePoint() const {
    std::lock_guard lock(m_mutex);
    return m_point;
}

void PEGaussianSelectiveBlurFilter::setExcludeCirclePoint(platform::graphics::Point point) {
    {
        // Store under the lock, then write the uniform after releasing it; the radius and blur
        // size setters keep the same order.
        std::lock_guard lock(m_mutex);
        m_point = point;
    }
    peSelective(selectiveFocusFilter).setPoint(point);
}

double PEGaussianSelectiveBlurFilter::excludeCircleRadius() const {
    std::lock_guard lock(m_mutex);
    return m_radius;
}

void PEGaussianSelectiveBlurFilter::setExcludeCircleRadius(double radius) {
    {
        std::lock_guard lock(m_mutex);
        m_radius = radius;
    }
    peSelective(selectiveFocusFilter).setRadius(radius);
    platform::foundation::log::logf(platform::foundation::log::Level::Debug, "Exclude circle radius: %f",
                                    radius);
}

double PEGaussianSelectiveBlurFilter::excludeBlurSize() const {
    std::lock_guard lock(m_mutex);
    return m_blurSize;
}

void PEGaussianSelectiveBlurFilter::setExcludeBlurSize(double size) {
    {
        std::lock_guard lock(m_mutex);
        m_blurSize = size;
    }
    peSelective(selectiveFocusFilter).setBlurSize(size);
}

double PEGaussianSelectiveBlurFilter::aspectRatio() const {
    std::lock_guard lock(m_mutex);
    return m_aspectRatio;
}

bool PEGaussianSelectiveBlurFilter::hasOverriddenAspectRatio() const {
    std::lock_guard lock(m_mutex);
    return m_overridden;
}

// Shared by setAspectRatio and inputSizeChanged; it leaves m_overridden alone, so a ratio taken
// from the input size doesn't count as an override.
void PEGaussianSelectiveBlurFilter::writeAspectRatio(double ratio) {
    {
        std::lock_guard lock(m_mutex);
        m_aspectRatio = ratio;
    }
    // Kept for its readers only: the mask is a circle in pixels whatever the ratio, so the
    // shader has no uniform for it.
}

void PEGaussianSelectiveBlurFilter::setAspectRatio(double ratio) {
    {
        std::lock_guard lock(m_mutex);
        // From here on inputSizeChanged leaves the ratio alone; nothing in this class sets the
        // flag back to false.
        m_overridden = true;
    }
    // Called after the lock above is released: writeAspectRatio locks m_mutex itself, and a
    // std::mutex must not be locked twice by one thread.
    writeAspectRatio(ratio);
}

void PEGaussianSelectiveBlurFilter::inputSizeChanged(int width, int height) {
    // The cast comes before the division, so 4000 x 3000 gives 1.333 and not the integer 1.
    if (!hasOverriddenAspectRatio()) writeAspectRatio(static_cast<double>(width) / height);
}

platform::graphics::Size PEGaussianSelectiveBlurFilter::imageSize() const {
    // The size lives in the selective filter alone, under that filter's own mutex, not m_mutex.
    return peSelective(selectiveFocusFilter).imageSizeInPixels();
}

void PEGaussianSelectiveBlurFilter::setImageSize(platform::graphics::Size size) {
    peSelective(selectiveFocusFilter).setImageSizeInPixels(size);
}

} // namespace tintora
