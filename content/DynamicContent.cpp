/*
 * Turns a list of promotions into the card models the strip shows. Each non-null promotion's texts
 * and colours are copied into a new DynamicContent, while the fonts and the clear card colour are
 * fixed here. The card also keeps the promotion itself, which later supplies its picture and its
 * action.
 */
#include "content/DynamicContent.h"

namespace tintora {

using platform::graphics::Font;
using platform::graphics::FontWeight;

std::vector<DynamicContentPtr>
DynamicContent::createContentsFromPromotion(const std::vector<PromotionPtr>& promotions) {
    std::vector<DynamicContentPtr> contents;
    for (const auto& promotion : promotions) {
        // Null entries are skipped, so the result can be shorter than the input and its indexes
        // need not match it.
        if (!promotion) continue;
        auto content = std::make_shared<DynamicContent>();
        content->setCellColor(platform::graphics::Color::clear());
        content->setTitle(promotion->title);
        content->setColorTitle(promotion->getTitleColor());
        content->setFontTitle(Font::boldSystemFont(20));
        content->setSubTitle(promotion->subtitle);
        content->setColorSubTitle(promotion->getSubtitleColor());
        content->setFontSubTitle(Font::systemFont(16));
        content->setTitleButton(promotion->actionTitle);
        content->setFontButton(Font::systemFont(14, FontWeight::Medium));
        content->setColorButtonFont(promotion->getActionTitleColor());
        content->setColorButtonBackground(promotion->getActionButtonBGColor());
        // An empty link leaves the optional unset, and the cell hides its button on exactly that.
        if (!promotion->actionLink.empty()) content->setActionLink(promotion->actionLink);
        content->setPromotion(promotion);
        contents.push_back(std::move(content));
    }
    return contents;
}

} // namespace tintora
