#pragma once
// A list's section title: the label sized to its text, 10 points in, centred vertically.

#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/Label.h"

namespace tintora {

class SectionHeader : public platform::ui::CollectionReusableView {
public:
    using platform::ui::CollectionReusableView::CollectionReusableView;
    std::string className() const override { return "SectionHeader"; }
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<platform::ui::Label> labelHeader;
};

} // namespace tintora
