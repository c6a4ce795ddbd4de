#pragma once
// The canvas of the mask editor: the photo with the mask laid over it as a red tint. One
// finger paints into a 1024 x 1024 mask with a soft round brush a fixed distance above the
// finger; every move of the finger is one command buffer with 25 to 50 dabs, the two
// combination passes and the present. A brush circle marks where paint lands and an offset
// circle marks the finger.
//
// The view's coordinates are photo points (its frame is the photo's size inside a zoomed
// container). Its drawable has the size the screen shows it at (at most one pixel per photo
// pixel), and the red-tinted picture is drawn straight into it. Main thread only.

#include "effects/core/BasicDrawer.h"
#include "effects/core/BasicRenderingCanvas.h"
#include "effects/core/ImageMaskingDrawer.h"
#include "effects/core/MaskDrawer.h"
#include "effects/core/OverlayDrawer.h"
#include "effects/core/RenderingResources.h"
#include "platform/ui/GestureRecognizer.h"

#include <memory>
#include <optional>

namespace tintora {

// What the mask canvas tells the view that holds it while a stroke runs.
class DrawingViewDelegate {
public:
    virtual ~DrawingViewDelegate() = default;
    virtual void drawingBegan() = 0;
    virtual void drawingMoved() = 0;
    // The result picture and the paint point (view coordinates) with 1 / width and 1 / height.
    virtual void drawingUpdated(const std::shared_ptr<platform::gpu::Texture>& texture, double x, double y,
                                float widthOffset, float heightOffset) = 0;
    virtual void drawingEnded() = 0;
};

class MaskEditingMetalView : public BasicRenderingCanvas {
public:
    using TexturePtr = std::shared_ptr<platform::gpu::Texture>;
    static constexpr int maskTextureSize = 1024;
    static constexpr int kMinDabs = 25;
    static constexpr int kMaxDabs = 50;

    explicit MaskEditingMetalView(const platform::ui::Rect& frame = {});
    ~MaskEditingMetalView() override;
    std::string className() const override { return "MaskEditingMetalView"; }
    void didCreate() override;

    platform::graphics::ImagePtr image;
    platform::graphics::ImagePtr maskImage;
    platform::ui::ViewPtr brushCircleView;
    platform::ui::ViewPtr offsetCircleView;
    bool initialized = false;
    RenderingResources& resources = RenderingResources::shared();
    std::optional<float> brushSizeInPixel, offsetSizeInPixel, offsetDistanceInPixel, brushBorderSizeInPixel;
    std::optional<double> width, height, widthOffset, heightOffset;
    std::optional<platform::ui::Point> lastDrawPoint;
    TexturePtr imageTexture;
    // The photo where the mask keeps it, transparent elsewhere (the loupe shows it); a move
    // redraws only the part its dabs touched.
    TexturePtr finalTexture;
    std::shared_ptr<platform::gpu::CommandBuffer> commandBuffer;
    std::shared_ptr<MaskDrawer> maskDrawer;
    std::unique_ptr<ImageMaskingDrawer> imageMaskingDrawer;
    std::unique_ptr<OverlayDrawer> overlayDrawer;
    std::unique_ptr<BasicDrawer> basicDrawer;
    std::optional<MaskDrawer::OperationType> drawingMode;
    std::weak_ptr<DrawingViewDelegate> customDelegate;

    // The mask the canvas paints into (nothing before the first layout).
    TexturePtr maskTexture() const { return maskDrawer ? maskDrawer->maskTexture() : nullptr; }
    // Sets the mode of the canvas and of its mask drawer.
    void setDrawingMode(MaskDrawer::OperationType mode);

    void layoutSubviews() override;
    void setupTextures();
    // A pan or tap recogniser's state and location (the drawing view's coordinates).
    void handleTouch(platform::ui::GestureRecognizer& recognizer);
    void handleTouch(platform::ui::GestureState state, platform::ui::Point location);
    void draw() override;
    void updateCircles();
    void moveTo(platform::ui::Point point);
    void drawLine(platform::ui::Point end);

    // Dabs of a run from `from` to `to` with a brush of `brush` points: 5 x the longer axis
    // travel / brush, truncated, kept within 25..50.
    static int dabCount(platform::ui::Point from, platform::ui::Point to, double brush);
    // Dabs of the last run (tests and benchmarks).
    int lastDabCount() const { return m_lastDabCount; }

private:
    int m_lastDabCount = 0;
};

} // namespace tintora
