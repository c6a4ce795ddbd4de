#pragma once
// A row of tab items of equal width, one of them selected. A tap on an item selects it and
// tells the delegate — on every tap, the already selected item included; setting
// `selectedItem` in code tells nobody. Each item shows its image above its title; the
// selected one in `tintColor` with its selected image, the others in `unselectedItemTintColor`.

#include "platform/ui/Control.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TextDrawing.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace platform::ui {

class TabBar;
class ImageView;
class Label;

class TabBarDelegate {
public:
    virtual ~TabBarDelegate() = default;
    virtual void tabBarDidSelectItem(TabBar& tabBar, const TabBarItemPtr& item) = 0;
};

class TabBar : public View {
public:
    using View::View;
    static std::shared_ptr<TabBar> create(const Rect& frame = {}) { return make<TabBar>(frame); }
    std::string className() const override { return "UITabBar"; }

    const std::vector<TabBarItemPtr>& items() const { return m_items; }
    // Replaces the items; a selected item that is not among them is dropped.
    void setItems(std::vector<TabBarItemPtr> items);
    TabBarItemPtr selectedItem() const { return m_selected; }
    // Selects without telling the delegate (nullptr: none; an item not in the bar is ignored).
    void setSelectedItem(const TabBarItemPtr& item);

    std::weak_ptr<TabBarDelegate> delegate;
    Color tintColor = Color::white();
    Color unselectedItemTintColor = Color(0.6, 0.6, 0.6, 1);
    Font titleFont = Font::systemFont(11, graphics::FontWeight::Medium);

    // The on-screen button of an item (nullptr for an item not in the bar).
    std::shared_ptr<Control> buttonForItem(const TabBarItemPtr& item) const;

    void layoutSubviews() override;

private:
    struct Slot {
        TabBarItemPtr item;
        std::shared_ptr<Control> button;
        std::shared_ptr<ImageView> imageView;
        std::shared_ptr<Label> titleLabel;
    };
    void itemTapped(const TabBarItemPtr& item);
    void restyle();
    std::vector<TabBarItemPtr> m_items;
    std::vector<Slot> m_slots;
    TabBarItemPtr m_selected;
};

} // namespace platform::ui
