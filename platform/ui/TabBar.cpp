/*
 * Builds a button with an image and a title for each item and keeps the look of the row in step
 * with the selected item. setItems rebuilds the slots, restyle applies selection to them, and
 * layoutSubviews places them. Taps and setSelectedItem both store m_selected and restyle, but a
 * tap goes on to the delegate.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace platform::ui {

void TabBar::setItems(std::vector<TabBarItemPtr> items) {
    for (auto& s : m_slots)
        s.button->removeFromSuperview();
    m_slots.clear();
    m_items = std::move(items);
    if (m_selected && std::find(m_items.begin(), m_items.end(), m_selected) == m_items.end())
        m_selected.reset();
    // The bar owns the buttons and they own their handlers, so a strong pointer here would be a
    // cycle that keeps the bar alive. shared_from_this also requires the bar to be owned by a
    // shared_ptr.
    std::weak_ptr<TabBar> weak = std::static_pointer_cast<TabBar>(shared_from_this());
    for (const auto& item : m_items) {
        Slot s;
        s.item = item;
        s.button = make<Control>(Rect{});
        s.button->accessibilityIdentifier = item->accessibilityIdentifier;
        s.imageView = ImageView::create();
        s.imageView->contentMode = ContentMode::ScaleAspectFit;
        // The image and title let touches through, so the button beneath receives the tap.
        s.imageView->userInteractionEnabled = false;
        s.titleLabel = Label::create(item->title);
        s.titleLabel->setTextAlignment(TextAlignment::Center);
        s.titleLabel->setFont(titleFont);
        s.titleLabel->userInteractionEnabled = false;
        s.button->addSubview(s.imageView);
        s.button->addSubview(s.titleLabel);
        std::weak_ptr<TabBarItem> weakItem = item;
        s.button->addTarget(
            [weak, weakItem](Control&) {
                auto self = weak.lock();
                auto it = weakItem.lock();
                if (self && it) self->itemTapped(it);
            },
            ControlEventTouchUpInside);
        addSubview(s.button);
        m_slots.push_back(std::move(s));
    }
    restyle();
    setNeedsLayout();
}

void TabBar::setSelectedItem(const TabBarItemPtr& item) {
    if (item && std::find(m_items.begin(), m_items.end(), item) == m_items.end()) return;
    m_selected = item;
    restyle();
}

std::shared_ptr<Control> TabBar::buttonForItem(const TabBarItemPtr& item) const {
    for (const auto& s : m_slots)
        if (s.item == item) return s.button;
    return nullptr;
}

void TabBar::itemTapped(const TabBarItemPtr& item) {
    m_selected = item;
    // Restyled before the delegate hears of it, so the delegate sees the new selection already in
    // place.
    restyle();
    if (auto d = delegate.lock()) d->tabBarDidSelectItem(*this, item);
}

void TabBar::restyle() {
    for (auto& s : m_slots) {
        const bool selected = s.item == m_selected;
        // An item without a selected image keeps its normal one and shows selection by title
        // colour.
        auto image = selected && s.item->selectedImage ? s.item->selectedImage : s.item->image;
        s.imageView->setImage(image);
        s.titleLabel->setTextColor(selected ? tintColor : unselectedItemTintColor);
        s.button->setSelected(selected);
    }
}

void TabBar::layoutSubviews() {
    View::layoutSubviews();
    if (m_slots.empty()) return;
    const auto b = bounds();
    const double w = b.size.width / double(m_slots.size());
    const double h = b.size.height;
    const double titleH = 14;
    // Room is kept for the title and 10 points of spacing. In a bar 49 high the image side is 25,
    // its top is 4 and the title starts at 31; in a very low bar the side shrinks to 0.
    const double imageSide = std::max(0.0, std::min(h - titleH - 10, 28.0));
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        auto& s = m_slots[i];
        s.button->setFrame({{w * double(i), 0}, {w, h}});
        const double top = std::max(0.0, (h - imageSide - titleH - 2) / 2);
        s.imageView->setFrame({{(w - imageSide) / 2, top}, {imageSide, imageSide}});
        s.titleLabel->setFrame({{0, top + imageSide + 2}, {w, titleH}});
    }
}

} // namespace platform::ui
