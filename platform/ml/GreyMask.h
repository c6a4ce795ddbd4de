#pragma once
// An 8-bit single-channel mask: width·height bytes, rows tightly packed, plus the polarity it
// is painted in (see MaskPolarity.h). Values between 0 and 255 are soft edges.

#include "platform/graphics/Image.h"
#include "platform/ml/MaskPolarity.h"

#include <cstdint>
#include <vector>

namespace platform::ml {

class GreyMask {
public:
    GreyMask() = default;
    // A mask filled with one value. Non-positive sides give an empty mask.
    GreyMask(int width, int height, std::uint8_t fill, MaskPolarity polarity);
    // Takes `pixels` when it holds exactly width·height bytes; otherwise an empty mask.
    GreyMask(int width, int height, std::vector<std::uint8_t> pixels, MaskPolarity polarity);

    // A mask filled with "no subject" in the given polarity (255 when subject-dark, 0 otherwise).
    static GreyMask background(int width, int height, MaskPolarity polarity);

    bool empty() const { return m_width <= 0 || m_height <= 0; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    MaskPolarity polarity() const { return m_polarity; }
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }
    std::vector<std::uint8_t>& pixels() { return m_pixels; }
    const std::uint8_t* data() const { return m_pixels.data(); }
    std::uint8_t* data() { return m_pixels.data(); }
    std::uint8_t at(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    // Whether the pixel is at least half subject, read in this mask's polarity.
    bool isSubject(int x, int y) const {
        return (at(x, y) >= 128) != (m_polarity == MaskPolarity::SubjectDark);
    }

    // 255 − value everywhere, with the other polarity.
    GreyMask inverted() const;
    // This mask in the polarity asked for (a copy, inverted when it differs).
    GreyMask withPolarity(MaskPolarity polarity) const;
    // Bilinear resize; the same mask when the size matches; empty for non-positive sizes.
    GreyMask resized(int width, int height) const&;
    // The same, handing this mask's bytes over instead of copying them when the size matches.
    GreyMask resized(int width, int height) &&;
    // Mean value over the pixel rectangle [x, x+w) × [y, y+h), clipped to the mask; 0 when empty.
    double mean(int x, int y, int w, int h) const;

    // An opaque grey image of the mask (B = G = R = value, A = 255) at scale 1, orientation up.
    // nullptr for an empty mask.
    graphics::ImagePtr toImage() const;
    // Reads an image back as a mask (luma of the upright, unpremultiplied pixels over black).
    static GreyMask fromImage(const graphics::Image& image, MaskPolarity polarity);

private:
    int m_width = 0;
    int m_height = 0;
    MaskPolarity m_polarity = MaskPolarity::SubjectDark;
    std::vector<std::uint8_t> m_pixels;
};

} // namespace platform::ml
