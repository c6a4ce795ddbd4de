#pragma once
// The photo editor's final picture, composed off screen at the output size: the photo,
// then every sticker and text item of the on-screen canvas rebuilt at the new scale (so
// they are drawn sharp instead of enlarged from the screen), in the canvas's order, and
// rendered at one pixel per point.

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace tintora {

class CanvasViewToSave : public platform::ui::View {
public:
    using View::View;
    static std::shared_ptr<CanvasViewToSave> initWithFrame(const platform::ui::Rect& frame) {
        return platform::ui::make<CanvasViewToSave>(frame);
    }
    std::string className() const override { return "CanvasViewToSave"; }
    void didCreate() override { initializeProperties(); }

    std::shared_ptr<platform::ui::ImageView> imgViewBackgroundImage;

    void setOriginalImage(const platform::graphics::ImagePtr& image);
    // Rebuilds the stickers and text items of `source` (its direct subviews that are
    // sticker or text containers) at this view's width over the source's width.
    void insertStickersAndTextFrom(const platform::ui::View& source);
    // The direct subviews of `view` that are of type T, in order.
    template <class T>
    static std::vector<std::shared_ptr<T>> getSubviewOfType(const platform::ui::View& view) {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& v : view.subviews())
            if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
        return out;
    }
    // This view rendered at scale 1 (the photo drawn from its own pixels), cropped to `rect`.
    platform::graphics::ImagePtr imageFromCanvasForRect(const platform::ui::Rect& rect);

    // The output size for a box when the canvas is `canvas`: the box's width (or height)
    // on the canvas's longer side, the other side in proportion, truncated.
    static platform::ui::Size outputSizeForBox(platform::ui::Size box, platform::ui::Size canvas);

private:
    void initializeProperties();
    // Draws a text item's copy straight into the picture: each line's own drawing at the
    // item's place and turn, with no bitmap per line (lines that need one, such as cut-out
    // boxes, still go through the view renderer).
    void drawTextItem(platform::graphics::DrawingContext& ctx, platform::ui::View& item) const;
    // The text copies inserted, drawn by `drawTextItem`.
    std::vector<const platform::ui::View*> m_textItems;
    // Whether the photo's view is placed plainly enough to be drawn from its pixels.
    bool drawsPhotoDirectly() const;
    // Whether the photo, drawn first, paints every pixel of a bitmap of that size.
    bool photoCoversCanvas(int pixelWidth, int pixelHeight) const;

    // The sticker views this canvas made: each is drawn clipped to its own frame.
    std::vector<const platform::ui::View*> m_stickerLayers;
};

} // namespace tintora
