#pragma once
// A push button: title, title colour, image and background image per control state (a
// state without its own value uses the normal one), edge insets for the content, the image
// and the title, and target-action through Control. `displayedText()` is the current
// title, which is how scripts find a button by its title.

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <map>
#include <optional>

namespace platform::ui {

enum class ButtonType { Custom, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd, Close };

class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::Custom) : m_type(type) {}
    explicit Button(const Rect& frame, ButtonType type = ButtonType::Custom) : Control(frame), m_type(type) {}
    static std::shared_ptr<Button> create(ButtonType type = ButtonType::Custom, const Rect& frame = {});
    std::string className() const override { return "UIButton"; }
    void didCreate() override;

    ButtonType buttonType() const { return m_type; }

    void setTitle(const std::string& title, unsigned state = ControlStateNormal);
    std::string titleForState(unsigned state) const;
    // A title with coloured ranges for a state; it is shown instead of the plain title there
    // (the rest of its characters in the state's title colour).
    void setAttributedTitle(const AttributedString& title, unsigned state = ControlStateNormal);
    // The state's title with its colour ranges (the plain title without any when it has none).
    AttributedString attributedTitleForState(unsigned state) const;
    void setTitleColor(const Color& c, unsigned state = ControlStateNormal);
    Color titleColorForState(unsigned state) const;
    void setImage(ImagePtr image, unsigned state = ControlStateNormal);
    ImagePtr imageForState(unsigned state) const;
    void setBackgroundImage(ImagePtr image, unsigned state = ControlStateNormal);
    ImagePtr backgroundImageForState(unsigned state) const;

    std::string currentTitle() const { return titleForState(state()); }
    ImagePtr currentImage() const { return imageForState(state()); }
    ImagePtr currentBackgroundImage() const { return backgroundImageForState(state()); }
    Color currentTitleColor() const { return titleColorForState(state()); }

    std::shared_ptr<Label> titleLabel() const { return m_titleLabel; }
    std::shared_ptr<ImageView> imageView() const { return m_imageView; }
    void setFont(const Font& f);

    EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const EdgeInsets& e);
    EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const EdgeInsets& e);
    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const EdgeInsets& e);
    bool adjustsImageWhenHighlighted = true;
    bool adjustsImageWhenDisabled = true;
    // How the image fills its rectangle (the image view's content mode).
    void setImageContentMode(ContentMode m);

    std::string displayedText() const override { return currentTitle(); }
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override { return sizeThatFits({0, 0}); }
    void layoutSubviews() override;
    void draw(graphics::DrawingContext& ctx, const Rect& rect) override;

protected:
    void stateDidChange() override;

private:
    template <class T> static T lookup(const std::map<unsigned, T>& m, unsigned state, const T& fallback);
    void updateContent();
    Size imageSize() const;
    Size titleSize() const;

    ButtonType m_type;
    std::map<unsigned, std::string> m_titles;
    std::map<unsigned, std::optional<AttributedString>> m_attributedTitles;
    std::map<unsigned, Color> m_titleColors;
    std::map<unsigned, ImagePtr> m_images;
    std::map<unsigned, ImagePtr> m_backgroundImages;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<ImageView> m_imageView;
    EdgeInsets m_contentInsets, m_imageInsets, m_titleInsets;
};

} // namespace platform::ui
