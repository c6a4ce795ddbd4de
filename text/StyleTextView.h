#pragma once
// The content view of one text item: its line labels (and a background image view) laid out
// in layout units scaled to the view. With a background image, inverting hides the labels.

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace tintora {

class StyleTextView : public platform::ui::View {
public:
    using View::View;
    static std::shared_ptr<StyleTextView> initWithFrame(const platform::ui::Rect& frame) {
        return platform::ui::make<StyleTextView>(frame);
    }
    std::string className() const override { return "StyleTextView"; }
    void didCreate() override;

    platform::graphics::ImagePtr imageBackground;
    platform::graphics::Color colorToUse = platform::graphics::Color::black();
    platform::ui::ViewPtr selectionStateView;
    double translationFactor = 1;

    bool isInvertEnabled() const { return m_invert; }
    bool hasBackgroundImage() const { return m_hasBackgroundImage; }
    void setIsInvertEnabled(bool on);
    void setHasBackgroundImage(bool on);
    void setImageBackground(const platform::graphics::ImagePtr& image);
    void setSubViewsHiddenProperty();
    void addSubview(const platform::ui::ViewPtr& view);

private:
    bool m_invert = false;
    bool m_hasBackgroundImage = false;
};

} // namespace tintora
