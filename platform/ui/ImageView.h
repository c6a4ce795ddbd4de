#pragma once
// Shows an image placed by the content mode; a highlighted image while highlighted; a
// template image drawn in the tint colour; a flip-book of animation images on the run
// loop clock.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace platform::ui {

class ImageView : public View {
public:
    ImageView() { userInteractionEnabled = false; }
    explicit ImageView(const Rect& frame) : View(frame) { userInteractionEnabled = false; }
    explicit ImageView(ImagePtr image);
    ~ImageView() override;
    static std::shared_ptr<ImageView> create(ImagePtr image = nullptr);
    std::string className() const override { return "UIImageView"; }

    ImagePtr image() const { return m_image; }
    void setImage(ImagePtr image);
    ImagePtr highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(ImagePtr image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool h);
    // Draw the image's shape (its alpha) in the tint colour, as a template image.
    bool templateRendering() const { return m_template; }
    void setTemplateRendering(bool t);
    // Clipped, and drawn at the image's own size (no scaling content mode, not a template):
    // the image's pixels then do not depend on the view's size, only where they sit does.
    bool placesImageUnscaled() const;

    // The image shown now: an animation frame, the highlighted image, or the image.
    ImagePtr displayedImage() const;

    std::vector<ImagePtr> animationImages;
    double animationDuration = 0; // 0 = 1/30 s per image
    int animationRepeatCount = 0; // 0 = forever
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animTimer != nullptr; }

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    void draw(graphics::DrawingContext& ctx, const Rect& rect) override;

    // Where an image of `imageSize` goes in `bounds` under `mode`.
    static Rect rectForContentMode(ContentMode mode, Size imageSize, const Rect& bounds);
    // Draws `image` into `bounds` by `mode`, in `tint` when given (template rendering).
    static void drawImage(graphics::DrawingContext& ctx, const ImagePtr& image, ContentMode mode,
                          const Rect& bounds, const std::optional<Color>& tint = std::nullopt);

protected:
    bool drawingStaysWhenResized(Size from, Size to) const override;

private:
    void animationTick();
    ImagePtr m_image;
    ImagePtr m_highlightedImage;
    bool m_highlighted = false;
    bool m_template = false;
    std::shared_ptr<foundation::Timer> m_animTimer;
    double m_animStart = 0;
    std::size_t m_animFrame = 0;
};

} // namespace platform::ui
