/*
 * Builds a sliding menu from plain views and feeds its list and bottom bar from two item vectors.
 * embedInView stores the items, creates the views, attaches them to the parent and wires them up,
 * leaving the drawer hidden until drawerActive opens it. Taps on rows, bottom links and the dimmed
 * area come back through drawerActive(false, true), and rows and links then run their item's
 * action. Layout passes resize the panel and spread the bottom buttons again, and drawerActive
 * reads the panel's current width for its slide.
 */
#include "app/NavigationDrawerView.h"

#include "app/FeedbackMail.h"
#include "app/FooterView.h"
#include "app/NavigationDrawerItemCell.h"
#include "app/ProductPages.h"
#include "device/DeviceDetector.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "routing/AppStoryboard.h"

#include <algorithm>

namespace tintora {

using namespace platform::ui;
using platform::graphics::Font;
namespace dispatch = platform::foundation::dispatch;

namespace {
constexpr double kDrawerFooterHeight = 120;

} // namespace

// The order matters: loadFromNib creates the table and bar that initializeViews fills, and the
// items must be in place before that fill reads them. A null parent gives an empty frame and a
// drawer that is attached to nothing.
std::shared_ptr<NavigationDrawerView>
NavigationDrawerView::embedInView(const ViewPtr& parent, std::vector<NavigationDrawerItemPtr> items,
                                  std::vector<NavigationDrawerItemPtr> bottom, double itemHeight,
                                  double topInset) {
    auto drawer = make<NavigationDrawerView>(parent ? parent->bounds() : Rect());
    drawer->autoresizingMask = FlexibleWidth | FlexibleHeight;
    drawer->accessibilityIdentifier = "NavigationDrawerView";
    drawer->parentView = parent.get();
    drawer->m_parent = parent;
    drawer->arrItems = std::move(items);
    drawer->bottomBarItems = std::move(bottom);
    drawer->topInset = topInset;
    drawer->itemHeight = itemHeight;
    drawer->loadFromNib();
    if (parent) parent->addSubview(drawer);
    drawer->initializeViews();
    drawer->setHidden(true);
    return drawer;
}

// Creates the subviews in code. The dimmed background is added before the panel, so the panel lies
// on top of it and covers its left part.
void NavigationDrawerView::loadFromNib() {
    const Rect b = bounds();
    drawerViewBackground = View::create(b);
    drawerViewBackground->autoresizingMask = FlexibleWidth | FlexibleHeight;
    drawerViewBackground->setBackgroundColor(Color::black());
    drawerViewBackground->accessibilityIdentifier = "drawerViewBackground";
    addSubview(drawerViewBackground);
    // The panel takes 80% of the width up to a cap of 290: a 320-wide view gives 256, while a
    // 375-wide one would give 300 and gets 290.
    const double d = std::min(kPhonePanelWidth, b.width() * 0.8);
    drawerView = View::create(Rect(0, 0, d, b.height()));
    drawerView->autoresizingMask = FlexibleHeight;
    drawerView->setBackgroundColor(Color::white());
    drawerView->accessibilityIdentifier = "drawerView";
    addSubview(drawerView);
    // The list stops 60 above the bottom, 44 for the bar and 16 left free below it. In a 640-high
    // view the list ends at 580 and the bar runs from 580 to 624.
    tableView = TableView::create(Rect(0, 0, d, b.height() - kBottomBarHeight - 16));
    tableView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    tableView->setBackgroundColor(Color::clear());
    tableView->accessibilityIdentifier = "drawerTableView";
    drawerView->addSubview(tableView);
    scrollView = ScrollView::create(Rect(0, b.height() - kBottomBarHeight - 16, d, kBottomBarHeight));
    scrollView->autoresizingMask = FlexibleWidth | FlexibleTopMargin;
    scrollView->accessibilityIdentifier = "drawerBottomBar";
    drawerView->addSubview(scrollView);
}

// Needs the subviews from loadFromNib and a drawer already owned by a shared_ptr, since
// shared_from_this is used here; it therefore cannot run from a constructor.
void NavigationDrawerView::initializeViews() {
    auto self = std::static_pointer_cast<NavigationDrawerView>(shared_from_this());
    tableView->registerCell(NavigationDrawerItemCell::kReuseIdentifier, [] {
        return make<NavigationDrawerItemCell>(TableViewCellStyle::Default,
                                              NavigationDrawerItemCell::kReuseIdentifier);
    });
    tableView->setDelegate(self);
    tableView->setDataSource(self);
    tableView->tableHeaderView = nullptr;
    // The "FooterView": the maker's profile on the photo-sharing app.
    auto footer = make<FooterView>(Rect(0, 0, tableView->bounds().width(), kDrawerFooterHeight));
    footer->accessibilityIdentifier = "FooterView";
    footer->handle = ProductPages::socialAccountName();
    footer->imgView->setImage(
        NamedImages::imageNamed("drawer_instagram", platform::foundation::Bundle::main()));
    // The tap closures hold the drawer weakly: the drawer owns the views that carry them, so a
    // strong pointer would form a cycle and keep it alive.
    std::weak_ptr<NavigationDrawerView> weak = self;
    footer->addGestureRecognizer(TapGestureRecognizer::create([weak](TapGestureRecognizer&) {
        if (auto s = weak.lock()) s->handleGesture();
    }));
    tableView->tableFooterView = footer;
    tableView->setContentInset(EdgeInsets{topInset, 0, 0, 0});
    // With a top inset, offset -topInset is the resting position. For an inset of 44 the list
    // starts at -44, so the first row shows below the inset instead of beginning scrolled under
    // it.
    tableView->setContentOffset(Point{0, -topInset});
    drawerViewBackground->addGestureRecognizer(TapGestureRecognizer::create([weak](TapGestureRecognizer&) {
        if (auto s = weak.lock()) s->dimViewTapped();
    }));
    tableView->reloadData();
    initializeBottomBarItems();
}

// Rebuilds the bar from bottomBarItems. Buttons of an earlier call are removed first, so calling
// it again does not stack duplicates.
void NavigationDrawerView::initializeBottomBarItems() {
    for (auto& b : bottomButtons)
        b->removeFromSuperview();
    bottomButtons.clear();
    double x = 0;
    const double h = scrollView->bounds().height();
    std::weak_ptr<NavigationDrawerView> weak =
        std::static_pointer_cast<NavigationDrawerView>(shared_from_this());
    for (std::size_t i = 0; i < bottomBarItems.size(); ++i) {
        const auto& item = bottomBarItems[i];
        auto button = Button::create(ButtonType::System);
        AttributedString title(item->title);
        const auto n = title.length();
        title.addFont(item->titleFont, 0, n);
        title.addForegroundColor(item->titleColor, 0, n);
        title.addUnderline(true, 0, n);
        button->setAttributedTitle(title);
        // The tag is the item's index in bottomBarItems, which bottomButtonAction uses to find the
        // item again.
        button->tag = int(i);
        button->accessibilityIdentifier = item->title;
        // Measured after the styled title is set, because the width read below must fit that
        // title.
        button->sizeToFit();
        button->addTarget(
            [weak](Control& c) {
                if (auto s = weak.lock()) s->bottomButtonAction(static_cast<Button&>(c));
            },
            ControlEventTouchUpInside);
        const double w = button->frame().width();
        button->setFrame(Rect(x, 0, w, h));
        scrollView->addSubview(button);
        bottomButtons.push_back(button);
        x += w;
    }
    // The content width is the sum of the bare button widths, without gaps. spaceBottomButtons
    // derives the gap from it, so it must be set first.
    scrollView->setContentSize(Size{x, h});
    spaceBottomButtons();
}

// Two buttons of 60 and 80 in a 290 bar leave 150 for three gaps of 50, so they sit at 50 and 160.
// Positions are computed afresh from the widths, so repeated calls give the same result.
void NavigationDrawerView::spaceBottomButtons() {
    const double barWidth = scrollView->bounds().width();
    const double contentWidth = scrollView->contentSize().width;
    const double gap = (barWidth - contentWidth) / double(bottomButtons.size() + 1);
    double x = gap;
    for (auto& b : bottomButtons) {
        auto f = b->frame();
        b->setFrame(Rect(x, f.y(), f.width(), f.height()));
        x += f.width() + gap;
    }
}

void NavigationDrawerView::bottomButtonAction(Button& button) {
    drawerActive(false, true);
    const int index = button.tag;
    // The tag is checked against the current items, so an index outside the list closes the drawer
    // and runs nothing.
    if (index < 0 || index >= int(bottomBarItems.size())) return;
    auto item = bottomBarItems[std::size_t(index)];
    if (item->action) item->action(*item);
}

// On a pad the panel width becomes 40% of the screen, replacing the one from loadFromNib: 768
// gives 307.2. The bar is spaced after that, as its width follows the panel.
void NavigationDrawerView::layoutSubviews() {
    View::layoutSubviews();
    if (Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad) {
        auto f = drawerView->frame();
        drawerView->setFrame(
            Rect(f.x(), f.y(), Screen::main().bounds().width() * kPadPanelWidthFraction, f.height()));
    }
    adjustBottomBar();
}

void NavigationDrawerView::adjustBottomBar() {
    // Layout runs many times, so adjustOnce limits the lift to a single time; otherwise the bar
    // would climb by 34 on every pass.
    if (DeviceDetector::hasNotch() && !adjustOnce) {
        adjustOnce = true;
        auto f = scrollView->frame();
        scrollView->setFrame(Rect(f.x(), f.y() - kNotchLift, f.width(), f.height()));
    }
    spaceBottomButtons();
}

// Both directions first set the starting state, then animate to the end state. Sizes are read from
// the parent on each call, or from the drawer's own bounds once the parent is gone. The closures
// hold the drawer strongly, so it lives until the animation lets go of them.
void NavigationDrawerView::drawerActive(bool active, bool animated) {
    auto parent = m_parent.lock();
    const Rect pb = parent ? parent->bounds() : bounds();
    const double w = pb.width(), h = pb.height(), d = drawerView->frame().width();
    const double duration = animated ? kAnimationDuration : 0;
    auto self = std::static_pointer_cast<NavigationDrawerView>(shared_from_this());
    if (active) {
        setHidden(false);
        setFrame(Rect(0, 0, w, h));
        drawerView->setFrame(Rect(-d, 0, d, h));
        drawerViewBackground->setAlpha(0);
        View::animateWithDuration(duration, [self, d, h] {
            self->drawerView->setFrame(Rect(0, 0, d, h));
            self->drawerViewBackground->setAlpha(kDimAlpha);
        });
        return;
    }
    drawerView->setFrame(Rect(0, 0, d, h));
    drawerViewBackground->setAlpha(kDimAlpha);
    setFrame(Rect(0, 0, w, h));
    View::animateWithDuration(
        duration,
        [self, d, h] {
            self->drawerView->setFrame(Rect(-d, 0, d, h));
            self->drawerViewBackground->setAlpha(0);
        },
        [self, w, h](bool) { self->setFrame(Rect(-w, 0, w, h)); });
}

void NavigationDrawerView::dimViewTapped() {
    drawerActive(false, true);
}

// The drawer closes only when the link can be opened. Otherwise it stays open and an alert appears
// over the visible screen, if there is one.
void NavigationDrawerView::handleGesture() {
    const auto link = ProductPages::socialProfileURL();
    auto& app = Application::shared();
    if (app.canOpenURL(link)) {
        app.openURL(link);
        drawerActive(false, true);
        return;
    }
    if (auto top = AppStoryboard::visibleViewController())
        FeedbackMail::showBriefAlert(*top, kInstagramMissing, false);
}

int NavigationDrawerView::tableViewNumberOfRowsInSection(TableView*, int) {
    return int(arrItems.size());
}

std::shared_ptr<TableViewCell> NavigationDrawerView::tableViewCellForRowAtIndexPath(TableView* tv,
                                                                                    const IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<NavigationDrawerItemCell>(
        tv->dequeueReusableCell(NavigationDrawerItemCell::kReuseIdentifier, ip));
    if (!cell) return TableViewCell::create();
    // A row outside the list leaves the cell without a new item instead of reading past the end.
    if (ip.row() >= 0 && ip.row() < int(arrItems.size())) cell->setItem(arrItems[std::size_t(ip.row())]);
    return cell;
}

std::optional<double> NavigationDrawerView::tableViewHeightForRowAtIndexPath(TableView*, const IndexPath&) {
    return itemHeight;
}

// Flashes the row, starts closing the drawer and then runs the item's action, so the action begins
// while the panel is still sliding out. The delayed reset holds the cell's content weakly and does
// nothing if it has gone by then.
void NavigationDrawerView::tableViewDidSelectRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    tv->deselectRowAtIndexPath(ip, false);
    if (auto cell = tv->cellForRowAtIndexPath(ip)) {
        auto content = cell->contentView();
        content->setBackgroundColor(NavigationDrawerItemCell::highlightColor());
        std::weak_ptr<View> weakContent = content;
        dispatch::main().after(kSelectionFlashSeconds, [weakContent] {
            if (auto c = weakContent.lock()) c->setBackgroundColor(Color::clear());
        });
    }
    drawerActive(false, true);
    if (ip.row() < 0 || ip.row() >= int(arrItems.size())) return;
    auto item = arrItems[std::size_t(ip.row())];
    if (item->action) item->action(*item);
}

} // namespace tintora
