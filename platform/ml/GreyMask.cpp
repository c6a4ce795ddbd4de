/*
 * Builds, inverts, averages and converts 8-bit masks. Both sized constructors either store
 * width·height bytes or leave a 0×0 mask that still carries its polarity, and at() and the loops
 * rely on that match. Byte work is done here, while real resizing and reading an image go through
 * the MlModule function table and give an empty mask without it.
 */
#include "platform/ml/GreyMask.h"

#include "platform/ml/MlModule.h"

#include <algorithm>
#include <utility>

namespace platform::ml {

GreyMask::GreyMask(int width, int height, std::uint8_t fill, MaskPolarity polarity) : m_polarity(polarity) {
    if (width <= 0 || height <= 0) return;
    m_width = width;
    m_height = height;
    // The cast comes before the multiplication, so 50000 × 50000 is not computed in int, where it
    // would overflow.
    m_pixels.assign(static_cast<std::size_t>(width) * height, fill);
}

GreyMask::GreyMask(int width, int height, std::vector<std::uint8_t> pixels, MaskPolarity polarity)
    : m_polarity(polarity) {
    if (width <= 0 || height <= 0) return;
    if (pixels.size() != static_cast<std::size_t>(width) * height) return;
    m_width = width;
    m_height = height;
    m_pixels = std::move(pixels);
}

GreyMask GreyMask::background(int width, int height, MaskPolarity polarity) {
    return GreyMask(width, height, polarity == MaskPolarity::SubjectDark ? 255 : 0, polarity);
}

GreyMask GreyMask::inverted() const {
    GreyMask out = *this;
    // Polarity flips together with the values, so isSubject answers the same: a subject-dark 127
    // becomes a subject-light 128, and both count as subject.
    out.m_polarity =
        m_polarity == MaskPolarity::SubjectDark ? MaskPolarity::SubjectLight : MaskPolarity::SubjectDark;
    for (auto& v : out.m_pixels)
        v = static_cast<std::uint8_t>(255 - v);
    return out;
}

GreyMask GreyMask::withPolarity(MaskPolarity polarity) const {
    return polarity == m_polarity ? *this : inverted();
}

GreyMask GreyMask::resized(int width, int height) && {
    // After this move the source keeps its width and height but not its bytes, so the caller must
    // not read its pixels again.
    if (width == m_width && height == m_height && !empty()) return std::move(*this);
    return static_cast<const GreyMask&>(*this).resized(width, height);
}

GreyMask GreyMask::resized(int width, int height) const& {
    if (width <= 0 || height <= 0 || empty()) return GreyMask(0, 0, std::uint8_t{0}, m_polarity);
    if (width == m_width && height == m_height) return *this;
    // Without the module nothing made a mask to resize; an empty one says there is none.
    const auto* functions = MlModule::functions();
    if (!functions) return GreyMask(0, 0, std::uint8_t{0}, m_polarity);
    return functions->resizeMask(*this, width, height);
}

double GreyMask::mean(int x, int y, int w, int h) const {
    // Both edges are clipped separately: on a mask 10 wide, x = -2 with w = 5 covers columns 0 to
    // 2.
    int x0 = std::clamp(x, 0, m_width), y0 = std::clamp(y, 0, m_height);
    int x1 = std::clamp(x + w, 0, m_width), y1 = std::clamp(y + h, 0, m_height);
    if (x1 <= x0 || y1 <= y0) return 0;
    double sum = 0;
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx)
            sum += at(xx, yy);
    // Dividing by the clipped area keeps parts outside the mask from pulling the mean down.
    return sum / (static_cast<double>(x1 - x0) * (y1 - y0));
}

graphics::ImagePtr GreyMask::toImage() const {
    if (empty()) return nullptr;
    std::vector<std::uint8_t> bgra(m_pixels.size() * 4);
    for (std::size_t i = 0; i < m_pixels.size(); ++i) {
        std::uint8_t v = m_pixels[i];
        bgra[i * 4 + 0] = v;
        bgra[i * 4 + 1] = v;
        bgra[i * 4 + 2] = v;
        bgra[i * 4 + 3] = 255;
    }
    return graphics::Image::create(m_width, m_height, std::move(bgra));
}

GreyMask GreyMask::fromImage(const graphics::Image& image, MaskPolarity polarity) {
    const auto* functions = MlModule::functions();
    // The empty result still has the requested polarity.
    if (!functions) return GreyMask(0, 0, std::uint8_t{0}, polarity);
    return functions->maskFromImage(image, polarity);
}

} // namespace platform::ml
