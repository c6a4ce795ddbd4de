#pragma once
// One cell of the style picker: a rounded label, outlined while selected.

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Label.h"

#include <memory>

namespace tintora {

class StyleCVCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "StyleCVCell";
    using CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "StyleCVCell"; }
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<platform::ui::Label> styleCVLabel;
    bool isMarkedSelected() const { return m_selected; }
    void setSelectedState(bool selected);

private:
    bool m_selected = false;
};

} // namespace tintora
