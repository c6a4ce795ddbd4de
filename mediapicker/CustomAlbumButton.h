#pragma once
// A button whose title stands left of its image (the album title with its disclosure arrow).
// When the two do not fit, the title starts at the content's left edge and is shortened to
// leave the image its width, and the image starts 7 points before the title's end.

#include "platform/ui/Button.h"

namespace mediapicker {

class CustomAlbumButton : public platform::ui::Button {
public:
    using Button::Button;
    std::string className() const override { return "CustomAlbumButton"; }
    // The title's size as last measured (the shortened width when it did not fit).
    platform::graphics::Size size;
    // x of the title.
    double flTitleOrigin = 0;
    // Declared for the picker; nothing reads or writes it.
    double flImageWidth = 0;

    // `standardImage` is the image rectangle the plain button would use; the title is measured
    // in the title label's font.
    platform::graphics::Rect imageRectForContentRect(const platform::graphics::Rect& content,
                                                     const platform::graphics::Rect& standardImage);
    // `standardTitle` is the title rectangle the plain button would use.
    platform::graphics::Rect titleRectForContentRect(const platform::graphics::Rect& standardTitle) const;

    // The plain layout first (it gives the standard rectangles), then the two rules above.
    void layoutSubviews() override;
};

} // namespace mediapicker
