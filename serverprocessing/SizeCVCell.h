#pragma once
// One cell of the size picker: a rounded label, outlined while selected.

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Label.h"

#include <memory>

namespace tintora {

class SizeCVCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "PromptCVCell";
    using CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "SizeCVCell"; }
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<platform::ui::Label> sizeCVLabel;
    bool isMarkedSelected() const { return m_selected; }
    void setSelectedState(bool selected);

private:
    bool m_selected = false;
};

} // namespace tintora
