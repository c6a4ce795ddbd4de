/*
 * Builds a row's subviews once, places them on each layout pass and paints the selection
 * background and built-in accessory glyphs directly. didCreate has to run before layout or
 * displayedText, because both use the subviews without checking for null. Layout and drawing share
 * kAccessoryWidth, so a glyph lands in the strip that layout keeps free of content. Selection and
 * highlight are plain flags that only take effect in draw.
 */
#include "platform/ui/TableViewCell.h"

namespace platform::ui {

TableViewCell::TableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : CollectionReusableView(Rect(0, 0, 320, 44)), m_style(style) {
    setReuseIdentifier(reuseIdentifier);
}

std::shared_ptr<TableViewCell> TableViewCell::create(TableViewCellStyle style,
                                                     const std::string& reuseIdentifier) {
    return make<TableViewCell>(style, reuseIdentifier);
}

void TableViewCell::didCreate() {
    setBackgroundColor(Color::white());
    m_contentView = View::create(bounds());
    addSubview(m_contentView);
    m_imageView = make<ImageView>(Rect());
    m_textLabel = make<Label>(Rect());
    m_detailLabel = make<Label>(Rect());
    // The subtitle's smaller font has to fit the 16-point-high frame that layoutSubviews gives it.
    m_detailLabel->setFont(Font::systemFont(m_style == TableViewCellStyle::Subtitle ? 12 : 17));
    m_detailLabel->setTextColor(Color::white(0.55));
    // Right alignment makes the value end at the content's trailing margin, since its frame fills
    // the right half.
    if (m_style == TableViewCellStyle::Value1) m_detailLabel->setTextAlignment(TextAlignment::Right);
    m_contentView->addSubview(m_imageView);
    m_contentView->addSubview(m_textLabel);
    m_contentView->addSubview(m_detailLabel);
}

// The animation flag is ignored, so the change shows at the next redraw; an unchanged value
// returns early and costs no redraw.
void TableViewCell::setSelected(bool s, bool) {
    if (m_selected == s) return;
    m_selected = s;
    setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool h, bool) {
    if (m_highlighted == h) return;
    m_highlighted = h;
    setNeedsDisplay();
}

// Clears only the two state flags. Text, image, accessory and selectionStyle keep the previous
// row's values, so whoever reuses the cell must set them again.
void TableViewCell::prepareForReuse() {
    m_selected = false;
    m_highlighted = false;
    setNeedsDisplay();
}

void TableViewCell::layoutSubviews() {
    bool hasAccessory = accessoryType != TableViewCellAccessoryType::None || accessoryView;
    double accessory = hasAccessory ? kAccessoryWidth : 0;
    // In a 320-wide cell with an accessory the content is 290 wide, otherwise the full 320.
    m_contentView->setFrame(Rect(0, 0, bounds().width() - accessory, bounds().height()));
    if (accessoryView) {
        // Attached lazily, because accessoryView is a public field that can be assigned at any
        // time before layout.
        if (accessoryView->superview() != this) addSubview(accessoryView);
        Size s = accessoryView->bounds().size;
        // Centres the view in the strip at its own size: 20 wide in a 320-wide cell starts at 290
        // + 5 = 295.
        accessoryView->setFrame(Rect(bounds().maxX() - accessory + (accessory - s.width) / 2,
                                     (bounds().height() - s.height) / 2, s.width, s.height));
    }
    Rect c = m_contentView->bounds();
    double x = 16;
    if (auto img = m_imageView->image()) {
        // Images shrink to leave 4 points above and below but are never enlarged. A 60x40 image in
        // a 44-high row becomes 54x36, and text then starts at 16 + 54 + 15 = 85.
        double side = std::min(img->size().height, c.height() - 8);
        // The height test avoids dividing by zero for an empty image.
        double w = img->size().height > 0 ? img->size().width * side / img->size().height : side;
        m_imageView->setFrame(Rect(x, (c.height() - side) / 2, w, side));
        x += w + 15;
    } else {
        m_imageView->setFrame(Rect());
    }
    // Clamped so that a wide image in a narrow cell can't give the labels a negative width.
    double w = std::max(0.0, c.width() - x - 16);
    bool hasDetail = !m_detailLabel->text().empty();
    switch (m_style) {
    case TableViewCellStyle::Subtitle:
        // In a 44-high row the title spans 2 to 24 and the detail 24 to 40. Without detail text
        // the title falls through to the full-height Default layout.
        if (hasDetail) {
            m_textLabel->setFrame(Rect(x, c.height() / 2 - 20, w, 22));
            m_detailLabel->setFrame(Rect(x, c.height() / 2 + 2, w, 16));
            break;
        }
        [[fallthrough]];
    case TableViewCellStyle::Default:
        m_textLabel->setFrame(Rect(x, 0, w, c.height()));
        // An empty frame hides the detail label, though displayedText still includes its text.
        m_detailLabel->setFrame(Rect());
        break;
    case TableViewCellStyle::Value1:
    case TableViewCellStyle::Value2:
        m_textLabel->setFrame(Rect(x, 0, w / 2, c.height()));
        m_detailLabel->setFrame(Rect(x + w / 2, 0, w / 2, c.height()));
        break;
    }
}

void TableViewCell::draw(graphics::DrawingContext& ctx, const Rect&) {
    if ((m_selected || m_highlighted) && selectionStyle != TableViewCellSelectionStyle::None) {
        ctx.setFillColor(Color::white(0.85));
        ctx.fillRect(bounds());
    }
    Rect b = bounds();
    // A custom accessoryView replaces the drawn glyph. In a 320x44 cell the chevron's tip is at
    // (308, 22), around a centre of x = 305.
    if (!accessoryView && (accessoryType == TableViewCellAccessoryType::DisclosureIndicator ||
                           accessoryType == TableViewCellAccessoryType::DetailDisclosureButton)) {
        double x = b.maxX() - kAccessoryWidth / 2, y = b.midY();
        graphics::BezierPath p;
        p.moveTo({x - 3, y - 6});
        p.lineTo({x + 3, y});
        p.lineTo({x - 3, y + 6});
        ctx.setStrokeColor(Color::white(0.7));
        ctx.setLineWidth(2);
        ctx.strokePath(p);
    } else if (!accessoryView && accessoryType == TableViewCellAccessoryType::Checkmark) {
        double x = b.maxX() - kAccessoryWidth / 2, y = b.midY();
        graphics::BezierPath p;
        p.moveTo({x - 6, y});
        p.lineTo({x - 2, y + 4});
        p.lineTo({x + 6, y - 5});
        ctx.setStrokeColor(effectiveTintColor());
        ctx.setLineWidth(2);
        ctx.strokePath(p);
    }
}

std::string TableViewCell::displayedText() const {
    std::string t = m_textLabel->text();
    // The space is added only between two non-empty parts, so a lone detail has no leading blank.
    if (!m_detailLabel->text().empty()) t += (t.empty() ? "" : " ") + m_detailLabel->text();
    return t;
}

} // namespace platform::ui
