/*
 * Declares a row cell whose appearance comes from three sources: a style fixed at construction,
 * public accessory and selection fields, and selected and highlighted flags changed through
 * virtual setters. The fields are read during layout and drawing, while the setters request a
 * redraw themselves. Content belongs in the content view, which layout narrows to make room for an
 * accessory.
 */
#pragma once
// A table row: a content view holding an image view, a text label and a detail label, an
// accessory (disclosure indicator, checkmark) and a selection style.

#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace platform::ui {

// Value1 and Value2 share the same side-by-side layout, but only Value1 right-aligns the detail.
// Default gives the detail label no room.
enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType {
    None,
    DisclosureIndicator,
    DetailDisclosureButton,
    Checkmark,
    DetailButton
};
// Drawing only distinguishes None, which suppresses the background; the other values all give the
// same grey.
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };

class TableViewCell : public CollectionReusableView {
public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                           const std::string& reuseIdentifier = {});
    static std::shared_ptr<TableViewCell> create(TableViewCellStyle style = TableViewCellStyle::Default,
                                                 const std::string& reuseIdentifier = {});
    std::string className() const override { return "UITableViewCell"; }
    // Creates the subviews, so the accessors below return null until it has run.
    void didCreate() override;

    TableViewCellStyle style() const { return m_style; }
    ViewPtr contentView() const { return m_contentView; }
    std::shared_ptr<Label> textLabel() const { return m_textLabel; }
    std::shared_ptr<Label> detailTextLabel() const { return m_detailLabel; }
    std::shared_ptr<ImageView> imageView() const { return m_imageView; }
    // Assigning this field or the two below doesn't request layout or a redraw by itself.
    TableViewCellAccessoryType accessoryType = TableViewCellAccessoryType::None;
    ViewPtr accessoryView;
    TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::Default;

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool s, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool h, bool animated = false);
    void prepareForReuse() override;
    void layoutSubviews() override;
    void draw(graphics::DrawingContext& ctx, const Rect& rect) override;
    std::string displayedText() const override;
    // Width reserved at the right edge for either kind of accessory; a wider accessoryView would
    // overlap the content.
    static constexpr double kAccessoryWidth = 30;

private:
    TableViewCellStyle m_style;
    ViewPtr m_contentView;
    std::shared_ptr<Label> m_textLabel, m_detailLabel;
    std::shared_ptr<ImageView> m_imageView;
    bool m_selected = false, m_highlighted = false;
};

} // namespace platform::ui
