/*
 * Builds a bar of square tool buttons from two JSON files and runs their selection. Creation lays
 * a border, a blur and a scroll view, then reads and rescales the settings, reads the tools and
 * places one tagged item per tool. Later calls find the items again through the scroll view's
 * subviews, so no separate item list has to be kept in step. A tap comes back from the item
 * through its delegate link, moves the selection, starts the animation and then reaches the bar's
 * own delegate.
 */
#include "ui/VRToolBar.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "vrnkit/VRArray.h"

#include <algorithm>
#include <cmath>

namespace tintora {

using namespace platform::ui;
namespace log = platform::foundation::log;

void VRToolBar::didCreate() {
    const Rect b = bounds();
    m_upperBorder = Label::create("", Rect(0, -1, b.width(), 1));
    m_upperBorder->setAlpha(0.1);
    m_upperBorder->setBackgroundColor(getUpperBorderlineColor());
    addSubview(m_upperBorder);

    viewBlurBackground = VisualEffectView::create(getBlurEffectStyle(), b);
    viewBlurBackground->accessibilityIdentifier = "viewBlurBackground";
    addSubview(viewBlurBackground);

    scViewToolContainer = ScrollView::create(b);
    scViewToolContainer->accessibilityIdentifier = "scViewToolContainer";
    scViewToolContainer->alwaysBounceHorizontal = true;
    scViewToolContainer->bounces = true;
    scViewToolContainer->showsHorizontalScrollIndicator = false;
    scViewToolContainer->showsVerticalScrollIndicator = false;
    addSubview(scViewToolContainer);

    addTools();
    // Runs even when addTools gave up early, so an override has to allow for a null settingInfo
    // and no items.
    setAditionalThings();
}

void VRToolBar::sortToolsByOrder(std::vector<std::shared_ptr<VRToolInfo>>& tools) {
    vrnkit::VRArray::exchangeSort(tools, [](const auto& a, const auto& b) { return a->order < b->order; });
}

// Each item gets the bar itself as delegate through shared_from_this, so a shared_ptr must already
// own the bar; the constructor is too early for this call.
void VRToolBar::addTools() {
    const double W = frame().width(), H = frame().height();
    settingInfo = VRToolBarSettingInfo::getToolBarSettingInfoFromJsonFile(getSettingInfoJsonFilename());
    if (!settingInfo) {
        log::error("Tool bar shows no tools: its settings could not be read");
        return;
    }
    // Has to come before the inset and gap are read below, because it replaces the design values
    // with those for this bar's size.
    settingInfo->getUpdateValue(W, H);
    const double T = settingInfo->mintopInset;
    const double G = settingInfo->spaceBetweenTools;
    const int R = settingInfo->toolBarRows;
    const int perRow = settingInfo->maxVisibleTools;

    const Size scrollSize = scViewToolContainer->frame().size;
    const double s = std::max(scrollSize.height, double(settingInfo->toolHeight));
    // C is the step from one tool's left edge to the next: side plus gap.
    const double C = s + G;

    arrAllToolInfo = VRToolInfo::getAllToolsInfoFromJsonFile(getAllToolsInfoJsonFilename());
    if (shouldSortToolsByOrder()) sortToolsByOrder(arrAllToolInfo);
    const std::size_t N = arrAllToolInfo.size();

    const double count = R < 2 ? double(N) : double(perRow);
    // Centres the row, with minleftInset as the floor. With W 320, side 50, gap 10 and 4 tools,
    // the row is 230 wide and L is 45; 10 tools need 590, the half difference turns negative and
    // the minimum applies.
    const double L = std::max((W - (C * count - G)) / 2, double(settingInfo->minleftInset));

    double x = L, y = T;
    for (std::size_t i = 0; i < N; ++i) {
        auto item = VRToolItem::initWithFrame(Rect(x, y, s, s), arrAllToolInfo[i]);
        // The tag is the index into arrAllToolInfo after any sorting, and is what toolItems and
        // getToolViewOfIndex go by.
        item->tag = int(i);
        item->customDelegate = std::dynamic_pointer_cast<VRToolBar>(shared_from_this());
        scViewToolContainer->addSubview(item);
        modifyItem(*item, *arrAllToolInfo[i]);
        x = x + C;
        // Wraps after each full row except at the last tool: 8 tools at 4 per row wrap once, after
        // the fourth, so y still names the last used row when the content height is worked out.
        // The perRow test also prevents a modulo by zero.
        if (R >= 2 && perRow > 0 && (i + 1) % std::size_t(perRow) == 0 && i + 1 != N) {
            x = L;
            y = y + C;
        }
    }

    Size content = scViewToolContainer->contentSize();
    // x stands one step past the last tool, so x - G is that tool's right edge, and the added L
    // repeats the left margin on the right.
    if (x > scrollSize.width) content.width = L + (x - G);
    if (y > scrollSize.height) content.height = y + s + T;
    scViewToolContainer->setContentSize(content);
}

std::vector<std::shared_ptr<VRToolItem>> VRToolBar::toolItems() const {
    std::vector<std::shared_ptr<VRToolItem>> out;
    for (auto& v : scViewToolContainer->subviews())
        if (auto item = std::dynamic_pointer_cast<VRToolItem>(v)) out.push_back(item);
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a->tag < b->tag; });
    return out;
}

// Respaces the items so that n of them show, where a fraction leaves a tool cut off at the edge as
// a hint to scroll. With W 375, tools 50 wide, n 5.5 and leftInset 10, the gap is (375 - 275 - 10)
// / 5 = 18; the sixth tool starts at 350 and shows 25 points, half its width.
void VRToolBar::adjustToolsForMaxVisibleTool(double n, double leftInset) {
    auto items = toolItems();
    const double k = std::trunc(n);
    // Below one whole tool k is 0 and the gap would divide by zero.
    if (items.empty() || k <= 0) return;
    const double W = frame().width();
    const double w = items.front()->frame().width();
    const double g = (W - w * n - 10) / k;
    double x = leftInset;
    for (auto& item : items) {
        Rect f = item->frame();
        f.origin.x = x;
        item->setFrame(f);
        x = x + g + f.width();
    }
    if (x > scViewToolContainer->frame().width()) {
        Size content = scViewToolContainer->contentSize();
        content.width = x - g + leftInset;
        scViewToolContainer->setContentSize(content);
    }
}

// Tools sharing a title are all selected; an unknown title leaves none selected.
void VRToolBar::selectToolOfTitle(const std::string& title) {
    deselectAllTools();
    for (auto& item : toolItems())
        if (item->infoTool && item->infoTool->title == title) item->setSelected(true);
}

void VRToolBar::deselectAllTools() {
    for (auto& item : toolItems())
        item->setSelected(false);
}

// Gives the first match in tag order, in the bar's coordinates and so shifted by the current
// scroll; an empty rectangle means no match.
Rect VRToolBar::getToolRectOfTitle(const std::string& title) const {
    for (auto& item : toolItems())
        if (item->infoTool && item->infoTool->title == title)
            return scViewToolContainer->convertRectTo(item->frame(), this);
    return Rect();
}

std::shared_ptr<Button> VRToolBar::getToolViewOfIndex(long index) const {
    for (auto& v : scViewToolContainer->subviews())
        if (auto b = std::dynamic_pointer_cast<Button>(v); b && b->tag == index) return b;
    return nullptr;
}

// Makes each button a square as high as the scroll view while keeping its horizontal centre. All
// of them land at y 0, so this suits a single row; the content size is left alone.
void VRToolBar::fitToolBarItems() {
    const double side = scViewToolContainer->frame().height();
    for (auto& v : scViewToolContainer->subviews()) {
        auto b = std::dynamic_pointer_cast<Button>(v);
        if (!b) continue;
        const double cx = b->center().x;
        b->setFrame(Rect(cx - side / 2, 0, side, side));
    }
}

void VRToolBar::toolItemPressed(VRToolItem& item) {
    deselectAllTools();
    item.setSelected(true);
    auto shared = std::dynamic_pointer_cast<VRToolItem>(item.shared_from_this());
    animateToolBarForTool(shared);
    log::debug("Tool pressed: " + (item.infoTool ? item.infoTool->title : std::string()));
    // Told last, so the delegate already sees the new selection; a delegate that no longer exists
    // is skipped.
    if (auto d = customDelegate.lock()) d->toolPressed(item);
}

void VRToolBar::animateToolBarForTool(const std::shared_ptr<VRToolItem>& item) {
    if (!item) return;
    auto scroll = scViewToolContainer;
    const double sw = scroll->frame().width();
    double o = item->center().x - sw / 2;
    // The right limit is applied before the left one. With a view 320 wide, content 600 and a tool
    // centred at 500, 340 is cut to 280; content narrower than the view makes this limit negative,
    // and the next line brings it back to 0.
    if (o > scroll->contentSize().width - sw) o = scroll->contentSize().width - sw;
    if (o < 0) o = 0;
    const double pop = getTransformMaxValue();
    // Touches anywhere in the app are ignored while the tool pops.
    Application::shared().beginIgnoringInteractionEvents();
    // The closures hold the item and scroll view by shared_ptr, so both outlive the animation. The
    // completion must end the ignoring begun above, or the app would stay deaf to touches.
    View::animateWithDuration(
        0.2,
        [item, scroll, o, pop] {
            item->setTransform(AffineTransform::scale(pop, pop));
            scroll->setContentOffset(Point{o, scroll->contentOffset().y});
        },
        [item](bool) {
            Application::shared().endIgnoringInteractionEvents();
            View::animateWithDuration(0.1, [item] { item->setTransform(AffineTransform::identity()); });
        });
}

} // namespace tintora
