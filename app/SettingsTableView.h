#pragma once
// The settings list: "GENERAL" (Tutorial, Share App, Rate us on App Store) and "SUPPORT"
// (Contact Support, FAQ, Privacy Policy, Terms of Service). It is its own data source and
// delegate and runs each row's action through its settings delegate; with the delegate gone
// a row does nothing (the tutorial's event is still sent).

#include "app/SettingTableViewDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <memory>
#include <string>

namespace tintora {

enum SettingsSection { SettingsSectionGeneral = 0, SettingsSectionSupport = 1 };
enum GeneralRow { GeneralRowTutorial = 0, GeneralRowShareApp = 1, GeneralRowRate = 2 };
enum SupportRow { SupportRowContact = 0, SupportRowFAQ = 1, SupportRowPrivacy = 2, SupportRowTerms = 3 };

class SettingsTableView : public platform::ui::TableView,
                          public platform::ui::TableViewDataSource,
                          public platform::ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 54;
    static constexpr double kHeaderHeight = 30;
    static constexpr double kFooterHeight = 30;
    static constexpr double kOuterCornerRadius = 16;
    static constexpr const char* kTutorialEvent = "TUTORIAL_CLICKED";

    using TableView::TableView;
    std::string className() const override { return "SettingsTableView"; }
    void didCreate() override;

    std::weak_ptr<SettingTableViewDelegate> settingDelegate;

    // The row's title and icon name.
    static std::string titleFor(int section, int row);
    static std::string iconFor(int section, int row);

    int numberOfSectionsInTableView(platform::ui::TableView* tv) override;
    int tableViewNumberOfRowsInSection(platform::ui::TableView* tv, int section) override;
    std::shared_ptr<platform::ui::TableViewCell>
    tableViewCellForRowAtIndexPath(platform::ui::TableView* tv, const platform::ui::IndexPath& ip) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView* tv,
                                                           const platform::ui::IndexPath& ip) override;
    std::optional<double> tableViewHeightForHeaderInSection(platform::ui::TableView* tv,
                                                            int section) override;
    std::optional<double> tableViewHeightForFooterInSection(platform::ui::TableView* tv,
                                                            int section) override;
    platform::ui::ViewPtr tableViewViewForHeaderInSection(platform::ui::TableView* tv, int section) override;
    platform::ui::ViewPtr tableViewViewForFooterInSection(platform::ui::TableView* tv, int section) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView* tv,
                                          const platform::ui::IndexPath& ip) override;
};

} // namespace tintora
