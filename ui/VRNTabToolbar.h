#pragma once
// A one-line, horizontally scrolling bar of text tabs with a rounded selector pill behind
// the chosen tab. Its look comes from the style hooks below, which subclasses override;
// the per-button hooks are asked again for every button at every rebuild.
//
// A row of more than kAllTabsBuiltLimit tabs (a catalogue of many thousand packs) is built
// as it is seen: tabs are measured from the start as far as the row has been shown, and
// buttons exist only for the tabs in and beside the visible part; the content width counts
// the tabs not yet measured at the measured tabs' mean width, and is exact once all are.

#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "ui/VRNTabToolbarDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

class VRNTabToolbar : public platform::ui::View {
public:
    explicit VRNTabToolbar(std::vector<std::string> toolInfo);
    // Frame (0, 100, 320, 40); the row is built with the first tab pressed.
    template <class T = VRNTabToolbar>
    static std::shared_ptr<T> initWithToolInfo(std::vector<std::string> titles) {
        return platform::ui::make<T>(std::move(titles));
    }
    std::string className() const override { return "VRNTabToolbar"; }
    void didCreate() override;

    std::shared_ptr<platform::ui::ScrollView> scView;
    std::vector<std::string> toolInfo;
    platform::ui::ViewPtr viewSelector;

    std::shared_ptr<VRNTabToolbarDelegate> customDelegate() const { return m_customDelegate.lock(); }
    void setCustomDelegate(const std::shared_ptr<VRNTabToolbarDelegate>& d) { m_customDelegate = d; }
    long currentToolIndex() const { return m_currentToolIndex; }
    void setCurrentToolIndex(long i) { m_currentToolIndex = i; }

    void updateToolBarSize(double width, double height);
    void updateToolBarContentSize(double width, double height);
    void adjustToolPositionsForToolInfo(const std::vector<std::string>& titles);
    // Presses the tab as a tap does (the delegate is asked and told).
    void selectDefaultTool(long index);
    // Selects without asking or telling the delegate.
    void changeSelectionToDefaultTool(long index);
    void selectToolOfTitle(const std::string& title);
    void deselectAllTools();
    void setFixedBackgroundColor(std::optional<platform::ui::Color> background,
                                 std::optional<platform::ui::Color> titleColor, long toolNo);
    void removeAllSubViews();
    void animateToolBarForTool(const std::shared_ptr<platform::ui::Button>& button);

    // The tab buttons in index order (in a long row, those built).
    std::vector<std::shared_ptr<platform::ui::Button>> toolButtons() const;
    // The button of tab `index`, built if the row builds tabs as they are seen; nullptr
    // when there is no such tab.
    std::shared_ptr<platform::ui::Button> buttonForTool(long index);

    static constexpr std::size_t kAllTabsBuiltLimit = 100;

    // ---- style hooks
    virtual platform::ui::Color getMainBackgroundColor() const { return platform::ui::Color::black(); }
    virtual platform::ui::Color getSelectorBackgroundColor() const { return platform::ui::Color::clear(); }
    virtual platform::ui::Color getSelectorBackgroundColorForToolIndex(long index) const {
        (void)index;
        return getSelectorBackgroundColor();
    }
    virtual platform::ui::Color getBackgroundColorForTool() const { return platform::ui::Color::clear(); }
    virtual platform::ui::Color getToolTitleColorForNormalState() const {
        return platform::ui::Color(1, 0, 0);
    }
    virtual platform::ui::Color getToolTitleColorForSelectedState() const {
        return platform::ui::Color(0.5, 0.5, 0.5);
    }
    // A styled title for a state; none keeps the plain title. The button is the freshly
    // made one, so an override can start from its current title.
    virtual std::optional<platform::ui::AttributedString>
    getToolTitleAttributedTextForNormalStateForToolIndex(long index, platform::ui::Button& button) const {
        (void)index, (void)button;
        return std::nullopt;
    }
    virtual std::optional<platform::ui::AttributedString>
    getToolTitleAttributedTextForSelectedStateForToolIndex(long index, platform::ui::Button& button) const {
        (void)index, (void)button;
        return std::nullopt;
    }
    virtual platform::graphics::Font getToolTitleFont() const;
    virtual platform::graphics::Font getToolTitleSelectionFont() const;
    virtual double getSpaceBetweenTools() const { return 10; }

    static constexpr double kSelectorHeight = 24;

protected:
    void addToolsWithAutoSelection(bool autoSelect);
    void adjustToolPositions();
    void toolPressed(platform::ui::Button& button);
    void selectBtn(platform::ui::Button& button);

private:
    void styleToolButton(platform::ui::Button& button, std::size_t index) const;
    std::shared_ptr<platform::ui::Button> makeToolButton(std::size_t index, double x);
    // A long row: the width tab `index`'s button takes.
    double measureToolWidth(std::size_t index);
    // A long row: measures tabs up to `index` (or to the end).
    void measureToolsThrough(std::size_t index);
    // A long row: builds the tabs in and beside the visible part and lets the others go.
    void showToolsInReach();
    void buildToolsInReach();

    std::weak_ptr<VRNTabToolbarDelegate> m_customDelegate;
    long m_currentToolIndex = 0;
    bool m_onDemand = false;
    std::optional<long> m_selectedTool;
    std::vector<double> m_toolX, m_toolWidth; // a long row's measured tabs
    std::shared_ptr<platform::ui::Button> m_measuringButton;
};

} // namespace tintora
