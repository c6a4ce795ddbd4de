#pragma once
// A project-grid cell that would hold an ad: its ad view inside a container.

#include "platform/ui/CollectionViewCell.h"

namespace tintora {

class ProjectAdCell : public platform::ui::CollectionViewCell {
public:
    using platform::ui::CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "ProjectAdCell"; }
    void didCreate() override;

    std::weak_ptr<platform::ui::View> adView;
    std::weak_ptr<platform::ui::View> viewAdContainer;
};

} // namespace tintora
