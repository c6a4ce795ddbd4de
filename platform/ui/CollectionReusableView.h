#pragma once
// A view that a collection or table view recycles: cells and supplementary views.

#include "platform/ui/View.h"

namespace platform::ui {

class CollectionReusableView : public View {
public:
    using View::View;
    std::string className() const override { return "UICollectionReusableView"; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(const std::string& id) { m_reuseIdentifier = id; }
    // Called before the view is handed out again by a dequeue.
    virtual void prepareForReuse() {}

private:
    friend class CollectionView;
    friend class TableView;
    std::string m_reuseIdentifier;
};

} // namespace platform::ui
