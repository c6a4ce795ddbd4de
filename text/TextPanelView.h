#pragma once
// The photo editor's text panel: New Text, the keyboard button and Done in a row, the tabs
// "Fonts", "Colors" and "Opacity" over three side-by-side pages (the font strip, the colour
// strip and an opacity slider). It edits nothing itself: every control is reported to its
// delegate.

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "text/StyleCollectionView.h"
#include "text/VRColorCollectionView.h"
#include "ui/BottomControlView.h"
#include "ui/ColorCollectionViewDelegate.h"
#include "ui/ColorProperty.h"
#include "ui/QuenbyTabToolbar.h"
#include "ui/VRNTabToolbarDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tintora {

class TextPanelViewDelegate {
public:
    virtual ~TextPanelViewDelegate() = default;
    virtual void didSelectStyleAtIndex(std::int64_t index) = 0;
    virtual void didSelectColorWithColorProperty(const std::shared_ptr<ColorProperty>& property) = 0;
    virtual void updateTextStyleOpacityValue(double value) = 0;
    virtual void btnNewTextPressedOnStylePanel() = 0;
    virtual void btnKeyboardPressedOnStylePanel() = 0;
    virtual void btnDonePressedOnStylePanel() = 0;
};

class TextPanelView : public BottomControlView,
                      public ColorCollectionViewDelegate,
                      public StyleCollectionViewDelegate,
                      public VRNTabToolbarDelegate {
public:
    using BottomControlView::BottomControlView;
    static constexpr const char* kNibName = "TextPanelView";
    static std::shared_ptr<TextPanelView> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<TextPanelView>(frame);
    }
    std::string className() const override { return "TextPanelView"; }

    void initialize();
    void layoutSubviews() override;
    void setTextPanelViewDelegate(const std::shared_ptr<TextPanelViewDelegate>& d) { m_delegate = d; }
    void enableEditingTools(bool enable);
    void enableBtnNewText(bool enable);
    bool isBtnNewTextEnabled() const;
    bool areEditingToolsEnabled() const { return m_toolsEnabled; }
    // The item whose font the strip shows (kept by the strip).
    void setUsedStyleIdentifier(std::int64_t identifier) {
        viewColStyle->setSelectedStyleIdentifer(identifier);
    }
    std::int64_t getSelectedStyleIdentifer() const { return viewColStyle->getSelectedStyleIdentifer(); }
    void setFont(const std::string& fontName);
    void setUsedColor(std::int64_t colorIndex);
    void setUsedOpacity(double opacity);
    double getCurrentOpacity() const;
    void clearSelection();
    void reloadStyles();

    std::shared_ptr<platform::ui::Button> btnNewText, btnKeyboard, btnDone;
    // The three pages (fonts, colours, opacity) side by side, and the tab bar (in
    // `viewToolBar`) that scrolls to them.
    std::shared_ptr<platform::ui::ScrollView> scrollPages;
    std::shared_ptr<platform::ui::View> viewToolBar;
    std::shared_ptr<QuenbyTabToolbar> tabToolBar;
    static constexpr const char* kTabTitles[3] = {"Fonts", "Colors", "Opacity"};
    static constexpr double kToolBarHeight = 40;
    void setTuneToolBar();
    void tabToolPressed(long index) override;
    std::shared_ptr<StyleCollectionView> viewColStyle;
    std::shared_ptr<VRColorCollectionView> colorCollectionView;
    std::shared_ptr<platform::ui::Slider> sliderOpacity;
    std::shared_ptr<platform::ui::Label> lblOpacity;

    void finishColorSelectionWithColorProperty(const std::shared_ptr<ColorProperty>& property) override;
    void finishStyleSelectionWithIndex(std::int64_t index) override;

private:
    std::weak_ptr<TextPanelViewDelegate> m_delegate;
    std::size_t m_page = 0;
    bool m_toolsEnabled = false;
};

} // namespace tintora
