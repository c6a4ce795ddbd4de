#pragma once
// One square gallery cell: the project's thumbnail, a small icon for its kind, an overlay
// that fades in when a hidden cell shows again, and a busy indicator (tag 10001) behind.

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

namespace tintora {

class ProjectCollectionViewCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ProjectCollectionViewCell";
    static constexpr int kActivityIndicatorTag = 10001;
    // Corner radius per cell height (2/15).
    static constexpr double kCornerRadiusFactor = 0.13333333333333333;
    static constexpr double kHighlightScale = 0.9;
    static constexpr double kHighlightDuration = 0.2;

    using CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "ProjectCollectionViewCell"; }
    void didCreate() override;

    std::shared_ptr<platform::ui::ImageView> imgViewThumbneil;
    std::shared_ptr<platform::ui::ImageView> imgViewProjectType;
    std::shared_ptr<platform::ui::View> effectView;
    std::shared_ptr<platform::ui::Label> lblTitle;
    std::string strThumbId;

    std::shared_ptr<platform::ui::ActivityIndicatorView> activityIndicator() const;
    void showActivityIndicator();
    void hideActivityIndicator();

    void layoutSubviews() override;
    void prepareForReuse() override;
    void setHighlighted(bool highlighted) override;

private:
    void applyCornerRadii();
};

} // namespace tintora
