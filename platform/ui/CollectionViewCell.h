#pragma once
// A collection view cell: content goes into `contentView`; selected and highlighted state
// come from the collection view; the selected background shows while selected or highlighted.

#include "platform/ui/CollectionReusableView.h"

namespace platform::ui {

class CollectionViewCell : public CollectionReusableView {
public:
    using CollectionReusableView::CollectionReusableView;
    std::string className() const override { return "UICollectionViewCell"; }
    void didCreate() override;

    ViewPtr contentView() const { return m_contentView; }
    ViewPtr backgroundView() const { return m_backgroundView; }
    void setBackgroundView(const ViewPtr& v);
    ViewPtr selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(const ViewPtr& v);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool s);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool h);
    void prepareForReuse() override;
    void layoutSubviews() override;
    // The texts of the cell's subviews, for scripts that look cells up by what they show.
    std::string displayedText() const override;

private:
    void updateBackgrounds();
    ViewPtr m_contentView, m_backgroundView, m_selectedBackgroundView;
    bool m_selected = false;
    bool m_highlighted = false;
};

} // namespace platform::ui
