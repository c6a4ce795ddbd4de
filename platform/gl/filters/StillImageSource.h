#pragma once
// A source over one still image. `processImage` hands its frame to the targets: the image
// upright (its orientation applied), straight colour, top-left pixel at texture (0, 0).
// It renders at the image's pixel size unless a smaller render size is set; then it hands
// on an area-reduced copy with a render scale below 1, so that pixel-unit filter
// parameters, given in full-image pixels, are scaled to match. The uploaded textures are
// made once per size and kept.
//
// Every call runs on the engine's GL thread; callable from any thread.

#include "platform/gl/filters/FilterOutput.h"
#include "platform/graphics/Image.h"

#include <memory>

namespace platform::gl {

class StillImageSource : public FilterOutput {
public:
    // nullptr for a null or empty image.
    static std::shared_ptr<StillImageSource> create(graphics::ImagePtr image);
    explicit StillImageSource(graphics::ImagePtr image);
    ~StillImageSource() override;

    const graphics::ImagePtr& image() const { return m_image; }
    // The image's upright pixel size.
    int imageWidth() const { return m_width; }
    int imageHeight() const { return m_height; }

    // The size frames are rendered at: clamped to the image size; zero or negative sides
    // mean the full size.
    void setRenderSize(int width, int height);
    int renderWidth() const { return m_renderWidth; }
    int renderHeight() const { return m_renderHeight; }

    // Hands the frame to every target (uploading it first when needed). Returns when the
    // targets have drawn.
    void processImage();

private:
    std::shared_ptr<FilterFramebuffer> frameForSize(int width, int height);

    graphics::ImagePtr m_image;
    int m_width = 0;
    int m_height = 0;
    int m_renderWidth = 0;
    int m_renderHeight = 0;
    std::shared_ptr<FilterFramebuffer> m_full;
    std::shared_ptr<FilterFramebuffer> m_reduced;
};

} // namespace platform::gl
