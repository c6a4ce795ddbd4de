#pragma once
// The navigation drawer: a panel sliding in from the left over a dimmed screen, with a list
// of items, a footer linking to the maker's profile on the photo-sharing app and a bottom
// bar of underlined links. It closes itself on a tap on the dimmed area, on an item, on a
// bottom link and after the footer link opened.

#include "app/NavigationDrawerItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <memory>
#include <vector>

namespace tintora {

class NavigationDrawerView : public platform::ui::View,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate {
public:
    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kDimAlpha = 0.5;
    static constexpr double kNotchLift = 34;
    static constexpr double kPadPanelWidthFraction = 0.4;
    static constexpr double kPhonePanelWidth = 290;
    static constexpr double kBottomBarHeight = 44;
    static constexpr double kSelectionFlashSeconds = 0.5;
    static constexpr const char* kInstagramMissing = "Instagram is not installed.";

    using View::View;
    std::string className() const override { return "NavigationDrawerView"; }

    // Loads the drawer over `parent` (sized to its bounds, flexible), sets it up and hides it.
    static std::shared_ptr<NavigationDrawerView>
    embedInView(const platform::ui::ViewPtr& parent, std::vector<NavigationDrawerItemPtr> items,
                std::vector<NavigationDrawerItemPtr> bottomBarItems, double itemHeight, double topInset);

    void drawerActive(bool active, bool animated);
    void initializeViews();
    void initializeBottomBarItems();
    void adjustBottomBar();
    void dimViewTapped();
    void handleGesture();
    void bottomButtonAction(platform::ui::Button& button);
    // Spaces the bottom buttons with equal gaps at both ends and between them.
    void spaceBottomButtons();

    void layoutSubviews() override;

    // ---- the list
    int tableViewNumberOfRowsInSection(platform::ui::TableView* tv, int section) override;
    std::shared_ptr<platform::ui::TableViewCell>
    tableViewCellForRowAtIndexPath(platform::ui::TableView* tv, const platform::ui::IndexPath& ip) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView* tv,
                                                           const platform::ui::IndexPath& ip) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView* tv,
                                          const platform::ui::IndexPath& ip) override;

    bool adjustOnce = false;
    platform::ui::View* parentView = nullptr;
    std::vector<NavigationDrawerItemPtr> arrItems;
    std::vector<NavigationDrawerItemPtr> bottomBarItems;
    double topInset = 0;
    double itemHeight = 44;
    std::shared_ptr<platform::ui::TableView> tableView;
    std::shared_ptr<platform::ui::View> drawerViewBackground;
    std::shared_ptr<platform::ui::View> drawerView;
    std::shared_ptr<platform::ui::ScrollView> scrollView;
    std::vector<std::shared_ptr<platform::ui::Button>> bottomButtons;

private:
    void loadFromNib();
    std::weak_ptr<platform::ui::View> m_parent;
};

} // namespace tintora
