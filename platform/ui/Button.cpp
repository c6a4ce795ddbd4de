/*
 * Keeps titles, title colours and images per control state and shows the ones that fit the current
 * state through a label and an image view. The title, colour and image setters and
 * stateDidChange() lead to updateContent(), which resolves the values with lookup(), hands them to
 * the two subviews and asks for layout; layoutSubviews() then places the subviews from the
 * measured sizes. The background image has no subview: draw() paints it, so its setter asks for a
 * redraw instead. Values may be set before didCreate() has made the subviews, because they wait in
 * the maps until then.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

std::shared_ptr<Button> Button::create(ButtonType type, const Rect& frame) {
    return make<Button>(frame, type);
}

void Button::didCreate() {
    m_imageView = make<ImageView>(Rect());
    m_imageView->contentMode = ContentMode::ScaleAspectFit;
    m_titleLabel = make<Label>(Rect());
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setFont(Font::systemFont(m_type == ButtonType::System ? 17 : 15));
    addSubview(m_imageView);
    addSubview(m_titleLabel);
    updateContent();
}

// Tries the exact state first, then its single parts with disabled ahead of the others. With
// values for highlighted and normal only, selected | highlighted finds nothing for the pair or for
// selected and takes the highlighted one. A stored entry counts even when its value is null or
// empty, so a null image set for a state hides the image there rather than falling back to normal.
template <class T> T Button::lookup(const std::map<unsigned, T>& m, unsigned state, const T& fallback) {
    auto it = m.find(state);
    if (it != m.end()) return it->second;
    // Combined states fall back to their parts (selected wins over highlighted), then normal.
    for (unsigned part : {unsigned(ControlStateDisabled), unsigned(ControlStateSelected),
                          unsigned(ControlStateHighlighted)}) {
        if (state & part) {
            it = m.find(part);
            if (it != m.end()) return it->second;
        }
    }
    it = m.find(ControlStateNormal);
    return it != m.end() ? it->second : fallback;
}

void Button::setTitle(const std::string& title, unsigned st) {
    m_titles[st] = title;
    // The attributed title would otherwise keep winning over the plain one just stored for this
    // state.
    m_attributedTitles.erase(st);
    updateContent();
}

void Button::setAttributedTitle(const AttributedString& title, unsigned st) {
    m_attributedTitles[st] = title;
    updateContent();
}

AttributedString Button::attributedTitleForState(unsigned st) const {
    // The attributed titles are searched with their whole fallback chain before the plain ones are
    // looked at.
    if (auto a = lookup<std::optional<AttributedString>>(m_attributedTitles, st, std::nullopt)) return *a;
    return AttributedString(lookup<std::string>(m_titles, st, {}));
}

std::string Button::titleForState(unsigned st) const {
    if (auto a = lookup<std::optional<AttributedString>>(m_attributedTitles, st, std::nullopt))
        return a->string();
    return lookup<std::string>(m_titles, st, {});
}

void Button::setTitleColor(const Color& c, unsigned st) {
    m_titleColors[st] = c;
    updateContent();
}

Color Button::titleColorForState(unsigned st) const {
    // These fallbacks apply only when the lookup finds no colour, not even a normal one. Once a
    // normal colour is set, a disabled system button uses it instead of the grey.
    Color fallback = m_type == ButtonType::Custom ? Color::white() : effectiveTintColor();
    if (m_type != ButtonType::Custom && (st & ControlStateDisabled)) fallback = Color::white(0.55);
    return lookup<Color>(m_titleColors, st, fallback);
}

void Button::setImage(ImagePtr image, unsigned st) {
    m_images[st] = std::move(image);
    updateContent();
}

ImagePtr Button::imageForState(unsigned st) const {
    return lookup<ImagePtr>(m_images, st, nullptr);
}

void Button::setBackgroundImage(ImagePtr image, unsigned st) {
    m_backgroundImages[st] = std::move(image);
    setNeedsDisplay();
}

ImagePtr Button::backgroundImageForState(unsigned st) const {
    return lookup<ImagePtr>(m_backgroundImages, st, nullptr);
}

void Button::setFont(const Font& f) {
    m_titleLabel->setFont(f);
    // titleSize() measures with the label's font, so a new font changes the layout as well as the
    // text.
    setNeedsLayout();
}

void Button::setContentEdgeInsets(const EdgeInsets& e) {
    m_contentInsets = e;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& e) {
    m_imageInsets = e;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& e) {
    m_titleInsets = e;
    setNeedsLayout();
}

void Button::setImageContentMode(ContentMode m) {
    m_imageView->contentMode = m;
}

void Button::stateDidChange() {
    updateContent();
    // updateContent() asks only for layout, while the background image may differ by state and is
    // painted in draw().
    setNeedsDisplay();
}

void Button::updateContent() {
    // Before didCreate() there is nothing to update. The label is made after the image view, so
    // this one test covers both.
    if (!m_titleLabel) return;
    unsigned st = state();
    if (auto a = lookup<std::optional<AttributedString>>(m_attributedTitles, st, std::nullopt))
        m_titleLabel->setAttributedText(*a);
    else
        m_titleLabel->setText(titleForState(st));
    // When the exact state has no colour of its own, pressing cuts the alpha to a fifth, for
    // example from 1 to 0.2.
    Color tc = titleColorForState(st);
    // A system button dims while pressed; custom buttons show their highlighted values.
    if (m_type != ButtonType::Custom && (st & ControlStateHighlighted) && !m_titleColors.count(st))
        tc = tc.withAlpha(tc.alpha * 0.2);
    m_titleLabel->setTextColor(tc);
    m_imageView->setImage(imageForState(st));
    double imageAlpha = 1;
    if (adjustsImageWhenHighlighted && (st & ControlStateHighlighted) && !m_images.count(st))
        imageAlpha = 0.6;
    // Tested after the highlight, so a button that is both disabled and highlighted ends at 0.5,
    // not 0.6.
    if (adjustsImageWhenDisabled && (st & ControlStateDisabled) && !m_images.count(st)) imageAlpha = 0.5;
    m_imageView->setAlpha(imageAlpha);
    m_titleLabel->setHidden(m_titleLabel->text().empty());
    m_imageView->setHidden(!m_imageView->image());
    setNeedsLayout();
}

Size Button::imageSize() const {
    auto img = currentImage();
    return img ? img->size() : Size{0, 0};
}

Size Button::titleSize() const {
    std::string t = currentTitle();
    return t.empty() ? Size{0, 0} : TextDrawing::measure(t, m_titleLabel->font());
}

Size Button::sizeThatFits(Size) const {
    Size is = imageSize(), ts = titleSize();
    double w = is.width + ts.width + m_contentInsets.left + m_contentInsets.right;
    double h = std::max(is.height, ts.height) + m_contentInsets.top + m_contentInsets.bottom;
    if (m_type == ButtonType::System) h = std::max(h, 30.0);
    return {std::ceil(w), std::ceil(h)};
}

void Button::layoutSubviews() {
    Rect content = bounds().inset(m_contentInsets);
    Size is = imageSize(), ts = titleSize();
    // Image and title sit side by side as a group placed by the content alignments; a
    // title that does not fit takes the room that is left.
    ts.width = std::min(ts.width, std::max(0.0, content.width() - is.width));
    double groupW = is.width + ts.width;
    double x;
    switch (contentHorizontalAlignment) {
    case ContentHorizontalAlignment::Left:
        x = content.x();
        break;
    case ContentHorizontalAlignment::Right:
        x = content.maxX() - groupW;
        break;
    // Fill also starts from the centred position and is stretched further down.
    default:
        x = content.x() + (content.width() - groupW) / 2;
        break;
    }
    auto yFor = [&](double h) {
        switch (contentVerticalAlignment) {
        case ContentVerticalAlignment::Top:
            return content.y();
        case ContentVerticalAlignment::Bottom:
            return content.maxY() - h;
        default:
            return content.y() + (content.height() - h) / 2;
        }
    };
    Rect imageRect(x, yFor(is.height), is.width, is.height);
    Rect titleRect(x + is.width, yFor(ts.height), ts.width, ts.height);
    // Horizontal fill stretches a title or an image that stands alone; with both present the group
    // stays centred.
    if (contentHorizontalAlignment == ContentHorizontalAlignment::Fill && is.width == 0)
        titleRect = Rect(content.x(), titleRect.y(), content.width(), ts.height);
    if (contentVerticalAlignment == ContentVerticalAlignment::Fill) {
        // An image next to a title keeps its own height, while the title takes the full height
        // either way.
        if (ts.width == 0) imageRect = Rect(imageRect.x(), content.y(), imageRect.width(), content.height());
        titleRect = Rect(titleRect.x(), content.y(), titleRect.width(), content.height());
    }
    if (contentHorizontalAlignment == ContentHorizontalAlignment::Fill && ts.width == 0)
        imageRect = Rect(content.x(), imageRect.y(), content.width(), imageRect.height());
    // Applied after placement, so the insets of one part do not move the other.
    m_imageView->setFrame(imageRect.inset(m_imageInsets));
    m_titleLabel->setFrame(titleRect.inset(m_titleInsets));
}

void Button::draw(graphics::DrawingContext& ctx, const Rect&) {
    if (auto bg = currentBackgroundImage()) ctx.drawImage(bg, bounds());
}

} // namespace platform::ui
