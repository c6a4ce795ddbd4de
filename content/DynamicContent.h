/*
 * Holds the display values of one card, passed around by shared pointer from the factory through
 * the strip to the cell that draws it. The setters only store: nobody is notified, so a change
 * shows once a cell is configured with the card again. Getters with a fallback work it out on each
 * read and leave the field unset.
 */
#pragma once
// What one home content card shows: colours, texts and fonts of its headline, second line
// and button, its link and the promotion behind it. Unset values read as the card's
// defaults (white headline, white second line at alpha 0.5, a white button with green text).

#include "content/Promotion.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

// Cells compare cards by pointer to tell whether a late picture still belongs to them, so a card's
// identity matters as well as its values.
class DynamicContent {
public:
    // One card per promotion, in order.
    static std::vector<std::shared_ptr<DynamicContent>>
    createContentsFromPromotion(const std::vector<PromotionPtr>& promotions);

    // Has no fallback here, unlike the other colours; the cell turns an unset value into clear.
    std::optional<platform::graphics::Color> cellColor() const { return m_cellColor; }
    void setCellColor(platform::graphics::Color c) { m_cellColor = c; }
    // Texts are plain strings without an unset state, so a missing one reads as empty.
    const std::string& title() const { return m_title; }
    void setTitle(std::string t) { m_title = std::move(t); }
    platform::graphics::Color colorTitle() const {
        return m_colorTitle.value_or(platform::graphics::Color::white());
    }
    void setColorTitle(platform::graphics::Color c) { m_colorTitle = c; }
    platform::graphics::Font fontTitle() const {
        return m_fontTitle.value_or(platform::graphics::Font::boldSystemFont(20));
    }
    void setFontTitle(platform::graphics::Font f) { m_fontTitle = std::move(f); }
    const std::string& subTitle() const { return m_subTitle; }
    void setSubTitle(std::string t) { m_subTitle = std::move(t); }
    platform::graphics::Color colorSubTitle() const {
        return m_colorSubTitle.value_or(platform::graphics::Color::white(1, 0.5));
    }
    void setColorSubTitle(platform::graphics::Color c) { m_colorSubTitle = c; }
    platform::graphics::Font fontSubTitle() const {
        return m_fontSubTitle.value_or(platform::graphics::Font::systemFont(16));
    }
    void setFontSubTitle(platform::graphics::Font f) { m_fontSubTitle = std::move(f); }
    const std::string& titleButton() const { return m_titleButton; }
    void setTitleButton(std::string t) { m_titleButton = std::move(t); }
    // The fallback has no explicit weight, while cards built from promotions set the medium weight
    // at the same size 14.
    platform::graphics::Font fontButton() const {
        return m_fontButton.value_or(platform::graphics::Font::systemFont(14));
    }
    void setFontButton(platform::graphics::Font f) { m_fontButton = std::move(f); }
    platform::graphics::Color colorButtonFont() const {
        return m_colorButtonFont.value_or(platform::graphics::Color(0, 1, 0, 1));
    }
    void setColorButtonFont(platform::graphics::Color c) { m_colorButtonFont = c; }
    platform::graphics::Color colorButtonBackground() const {
        return m_colorButtonBackground.value_or(platform::graphics::Color::white());
    }
    void setColorButtonBackground(platform::graphics::Color c) { m_colorButtonBackground = c; }
    // Decides only whether the button is visible; pressing it runs the promotion's action and does
    // not read this value.
    const std::optional<std::string>& actionLink() const { return m_actionLink; }
    // Pass nullopt for no link. An empty string still counts as a link and would show the button.
    void setActionLink(std::optional<std::string> link) { m_actionLink = std::move(link); }
    // May be null when never set: the cell then fetches no picture, taps do nothing, and
    // reloadDynamicContent drops the card.
    const PromotionPtr& promotion() const { return m_promotion; }
    void setPromotion(PromotionPtr p) { m_promotion = std::move(p); }

private:
    // The optionals keep "never set" apart from a colour or font that happens to equal the
    // default.
    std::optional<platform::graphics::Color> m_cellColor;
    std::string m_title;
    std::optional<platform::graphics::Color> m_colorTitle;
    std::optional<platform::graphics::Font> m_fontTitle;
    std::string m_subTitle;
    std::optional<platform::graphics::Color> m_colorSubTitle;
    std::optional<platform::graphics::Font> m_fontSubTitle;
    std::string m_titleButton;
    std::optional<platform::graphics::Font> m_fontButton;
    std::optional<platform::graphics::Color> m_colorButtonFont;
    std::optional<platform::graphics::Color> m_colorButtonBackground;
    std::optional<std::string> m_actionLink;
    PromotionPtr m_promotion;
};

using DynamicContentPtr = std::shared_ptr<DynamicContent>;

} // namespace tintora
