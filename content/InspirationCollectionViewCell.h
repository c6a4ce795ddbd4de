#pragma once
// One rounded inspiration thumbnail with a busy indicator (tag 10001) behind it.

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"

#include <memory>

namespace tintora {

class InspirationCollectionViewCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "InspirationCollectionViewCell";
    static constexpr int kActivityIndicatorTag = 10001;

    using CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "InspirationCollectionViewCell"; }
    void didCreate() override;

    std::shared_ptr<platform::ui::ImageView> thumbImage;
    // The link whose image the cell waits for (a reused cell drops older answers).
    std::string loadingLink;
    // The item's own picture is shown (a tile whose picture never came keeps its indicator).
    bool hasPicture = false;
    void showActivityIndicator();
    void hideActivityIndicator();

    void layoutSubviews() override;
    void setHighlighted(bool highlighted) override;

private:
    std::shared_ptr<platform::ui::ActivityIndicatorView> indicator() const;
};

} // namespace tintora
