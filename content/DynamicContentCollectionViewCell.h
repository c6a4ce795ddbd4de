#pragma once
// One home content card: the promotion's picture filling the card, its headline and second
// line at the bottom left and its button at the bottom right (hidden without a link). The
// picture loads through the promotion; until it comes an activity indicator turns.

#include "content/DynamicContent.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

namespace tintora {

class DynamicContentCollectionViewCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kNibName = "DynamicContentCollectionViewCell";
    static constexpr int kActivityIndicatorTag = 10001;

    using CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "DynamicContentCollectionViewCell"; }
    void didCreate() override;
    void layoutSubviews() override;
    void prepareForReuse() override;

    std::shared_ptr<platform::ui::Label> lblHeader;
    std::shared_ptr<platform::ui::Label> lblSubHeader;
    std::shared_ptr<platform::ui::Button> btnGetNow;
    std::shared_ptr<platform::ui::ImageView> imgView;

    const DynamicContentPtr& content() const { return m_content; }
    void setContent(DynamicContentPtr content);
    void configureCellWithContent(const DynamicContentPtr& content);
    void adjustViews();
    static void addShadowToLabel(platform::ui::Label& label, double opacity);
    void showActivityIndicator();
    void hideActivityIndicator();
    void btnGetNowPressed();

private:
    std::shared_ptr<platform::ui::ActivityIndicatorView> indicator() const;
    DynamicContentPtr m_content;
};

} // namespace tintora
