/*
 * Builds a scrolling row of text tabs with a pill behind the chosen one. A short row gets all its
 * buttons at once; a row over a size limit caches positions and widths and builds only the buttons
 * near the visible part as the offset changes. A tap asks the delegate, selects the tab, starts
 * the scroll and pill animation, then tells the delegate. Each button's tag is its index into the
 * titles. Changing the titles or the size rebuilds the row and leaves no tab selected.
 */
#include "ui/VRNTabToolbar.h"

#include <algorithm>
#include <cctype>

namespace tintora {

using namespace platform::ui;
using platform::graphics::Font;

namespace {
std::string lowercased(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
} // namespace

VRNTabToolbar::VRNTabToolbar(std::vector<std::string> titles)
    : View(Rect(0, 100, 320, 40)), toolInfo(std::move(titles)) {}

void VRNTabToolbar::didCreate() {
    setBackgroundColor(getMainBackgroundColor());
    scView = make<ScrollView>(bounds());
    // A long row builds the tabs coming into sight as it moves.
    std::weak_ptr<VRNTabToolbar> weak =
        std::static_pointer_cast<VRNTabToolbar>(std::static_pointer_cast<View>(shared_from_this()));
    // Held weakly, since the toolbar owns the scroll view that keeps this observer; a strong
    // pointer would keep both alive.
    scView->addContentOffsetObserver([weak](Point) {
        if (auto bar = weak.lock(); bar && bar->m_onDemand) bar->showToolsInReach();
    });
    scView->accessibilityIdentifier = "scView";
    scView->showsHorizontalScrollIndicator = false;
    addSubview(scView);
    addToolsWithAutoSelection(true);
}

Font VRNTabToolbar::getToolTitleFont() const {
    return Font::named("Quicksand-Regular", 12);
}
Font VRNTabToolbar::getToolTitleSelectionFont() const {
    return Font::named("Quicksand-Regular", 12);
}

// Collecting only buttons leaves out the pill and the backing views. The sort by tag is needed
// because on-demand tabs are added as they come into reach, not in title order.
std::vector<std::shared_ptr<Button>> VRNTabToolbar::toolButtons() const {
    std::vector<std::shared_ptr<Button>> out;
    if (!scView) return out;
    for (auto& v : scView->subviews())
        if (auto b = std::dynamic_pointer_cast<Button>(v)) out.push_back(b);
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a->tag < b->tag; });
    return out;
}

void VRNTabToolbar::styleToolButton(Button& button, std::size_t i) const {
    button.setTitle(toolInfo[i], ControlStateNormal);
    button.setFont(getToolTitleFont());
    button.setTitleColor(getToolTitleColorForNormalState(), ControlStateNormal);
    button.setTitleColor(getToolTitleColorForSelectedState(), ControlStateSelected);
    if (auto t = getToolTitleAttributedTextForNormalStateForToolIndex(long(i), button))
        button.setAttributedTitle(*t, ControlStateNormal);
    if (auto t = getToolTitleAttributedTextForSelectedStateForToolIndex(long(i), button))
        button.setAttributedTitle(*t, ControlStateSelected);
    button.setBackgroundColor(getBackgroundColorForTool());
}

std::shared_ptr<Button> VRNTabToolbar::makeToolButton(std::size_t i, double x) {
    const double H = frame().height();
    auto button = Button::create(ButtonType::Custom, Rect(x, (H - 40) / 2, 40, 40));
    button->autoresizingMask = FlexibleHeight;
    styleToolButton(*button, i);
    button->sizeToFit();
    const double fitted = button->frame().width();
    button->setFrame(Rect(x, (H - 40) / 2, fitted + 10, 38));
    button->tag = int(i);
    button->accessibilityIdentifier = toolInfo[i];
    // A raw pointer, because a shared one held by the button's own target would keep the button
    // alive.
    Button* raw = button.get();
    button->addTarget([this, raw](Control&) { toolPressed(*raw); }, ControlEventTouchUpInside);
    return button;
}

double VRNTabToolbar::measureToolWidth(std::size_t i) {
    // One button, styled as each tab's would be, measures them all: the widths are exactly
    // the buttons' without a button made per tab.
    if (!m_measuringButton) m_measuringButton = Button::create(ButtonType::Custom, Rect(0, 0, 40, 40));
    styleToolButton(*m_measuringButton, i);
    m_measuringButton->sizeToFit();
    // The 10 must match makeToolButton, or the cached positions would not fit the tabs built from
    // them.
    return m_measuringButton->frame().width() + 10;
}

void VRNTabToolbar::addToolsWithAutoSelection(bool autoSelect) {
    const double S = getSpaceBetweenTools();
    m_onDemand = toolInfo.size() > kAllTabsBuiltLimit;
    m_selectedTool.reset();
    m_toolX.clear();
    m_toolWidth.clear();
    if (m_onDemand) {
        showToolsInReach();
        if (autoSelect)
            if (auto first = buttonForTool(0)) toolPressed(*first);
    }
    double x = S;
    std::vector<std::shared_ptr<Button>> buttons;
    for (std::size_t i = 0; i < toolInfo.size() && !m_onDemand; ++i) {
        auto button = makeToolButton(i, x);
        scView->addSubview(button);
        buttons.push_back(button);
        // At creation the pill does not exist yet, so this first selection marks the tab without
        // showing a pill.
        if (i == 0 && autoSelect) toolPressed(*button);
        x = x + button->frame().width() + S;
    }

    const double W = scView->frame().width();
    if (m_onDemand) {
        // Sized by showToolsInReach.
    } else if (x > W) {
        scView->setContentSize(Size{x, scView->contentSize().height});
    } else if (x < W) {
        // A row narrower than the bar is centred; the content size stays as it was.
        const double shift = (W - x) / 2;
        // x counts a gap at both ends, so one shift centres the row: a row of 200 in a bar of 320
        // moves each tab by 60.
        for (auto& b : buttons) {
            Rect f = b->frame();
            f.origin.x += shift;
            b->setFrame(f);
        }
    }

    // Made after the tabs and sent to the back so that it lies behind the titles.
    viewSelector = View::create(Rect(0, 0, 0, kSelectorHeight));
    viewSelector->accessibilityIdentifier = "viewSelector";
    viewSelector->setHidden(true);
    scView->addSubview(viewSelector);
    scView->sendSubviewToBack(viewSelector);
    viewSelector->setBackgroundColor(getSelectorBackgroundColor());
    viewSelector->setCornerRadius(kSelectorHeight / 2);
}

// Extends the cache in order, since each position rests on the one before: with a gap of 5, widths
// of 60 and 50 put the first three tabs at 5, 70 and 125. There must be at least one title, or
// size() - 1 would wrap round; the callers check this first.
void VRNTabToolbar::measureToolsThrough(std::size_t index) {
    const double S = getSpaceBetweenTools();
    index = std::min(index, toolInfo.size() - 1);
    while (m_toolX.size() <= index) {
        const double x = m_toolX.empty() ? S : m_toolX.back() + m_toolWidth.back() + S;
        m_toolX.push_back(x);
        m_toolWidth.push_back(measureToolWidth(m_toolX.size() - 1));
    }
}

void VRNTabToolbar::showToolsInReach() {
    if (!scView || toolInfo.empty()) return;
    // The row may move inside an animation (a tap scrolls the chosen tab to the centre):
    // tabs built on the way appear where they belong at once and take touches at once.
    View::performWithoutAnimation([this] { buildToolsInReach(); });
}

void VRNTabToolbar::buildToolsInReach() {
    const double S = getSpaceBetweenTools();
    const double W = std::max(scView->frame().width(), 1.0);
    // Reach extends one bar width past each edge: offset 640 in a bar of 320 covers 320 to 1280.
    const double left = scView->contentOffset().x - W, right = scView->contentOffset().x + 2 * W;
    while (m_toolX.size() < toolInfo.size() && (m_toolX.empty() || m_toolX.back() < right))
        measureToolsThrough(m_toolX.size());
    // The tabs not measured yet count at the mean width of those that are.
    const double measuredEnd = m_toolX.back() + m_toolWidth.back() + S;
    // The mean includes one gap. If 20 of 100 tabs end at 1410 with a gap of 10, it is 70 and the
    // width is 1410 + 80 * 70 = 7010; it is exact once all are measured.
    const double mean = (measuredEnd - S) / double(m_toolX.size());
    const double width = measuredEnd + mean * double(toolInfo.size() - m_toolX.size());
    if (scView->contentSize().width != width)
        scView->setContentSize(Size{width, scView->contentSize().height});
    auto inReach = [&](std::size_t i) { return m_toolX[i] + m_toolWidth[i] >= left && m_toolX[i] <= right; };
    std::vector<bool> built(m_toolX.size(), false);
    for (auto& b : toolButtons()) {
        const auto i = std::size_t(b->tag);
        // The current tab stays even when out of reach; a second button for the same index is
        // dropped.
        const bool keep = i < built.size() && !built[i] && (inReach(i) || long(i) == m_currentToolIndex);
        if (!keep) {
            b->removeFromSuperview();
            continue;
        }
        built[i] = true;
    }
    // Positions ascend, so a binary search works. It starts a further bar width to the left
    // because a tab that begins before the reach may still extend into it; inReach makes the exact
    // test.
    const auto first =
        std::size_t(std::lower_bound(m_toolX.begin(), m_toolX.end(), left - W) - m_toolX.begin());
    for (std::size_t i = first; i < m_toolX.size() && m_toolX[i] <= right; ++i)
        if (!built[i] && inReach(i)) buttonForTool(long(i));
}

// Returns nullptr for an index outside the titles. In an on-demand row a missing tab is built on
// the spot, after measuring those before it, so a far tab can be selected without scrolling to it
// first.
std::shared_ptr<Button> VRNTabToolbar::buttonForTool(long index) {
    if (index < 0 || std::size_t(index) >= toolInfo.size()) return nullptr;
    for (auto& b : toolButtons())
        if (b->tag == index) return b;
    if (!m_onDemand) return nullptr;
    std::shared_ptr<Button> button;
    View::performWithoutAnimation([&] {
        measureToolsThrough(std::size_t(index));
        button = makeToolButton(std::size_t(index), m_toolX[std::size_t(index)]);
        // deselectAllTools touches only buttons that exist, so a new one takes its state from
        // m_selectedTool.
        if (m_selectedTool == index) {
            button->setSelected(true);
            button->setFont(getToolTitleSelectionFont());
        }
        scView->addSubview(button);
        if (viewSelector) scView->sendSubviewToBack(viewSelector);
    });
    return button;
}

// Also removes backgrounds added by setFixedBackgroundColor and leaves no tab selected, so a
// caller that wants either must set it again.
void VRNTabToolbar::adjustToolPositions() {
    removeAllSubViews();
    addToolsWithAutoSelection(false);
}

void VRNTabToolbar::removeAllSubViews() {
    if (!scView) return;
    // A copy, as removal changes the scroll view's own list.
    auto subs = scView->subviews();
    for (auto& v : subs)
        v->removeFromSuperview();
    viewSelector.reset();
}

// The delegate can refuse the selection but is told of the press either way; without a delegate
// the tab is selected.
void VRNTabToolbar::toolPressed(Button& button) {
    auto d = customDelegate();
    bool shouldSelect = d ? d->shouldSelectTabToolPressed(button.tag) : true;
    if (shouldSelect) selectBtn(button);
    if (d) d->tabToolPressed(button.tag);
}

void VRNTabToolbar::selectBtn(Button& button) {
    // deselectAllTools hides the pill, so its state is saved and put back: a visible pill slides
    // to the new tab, a hidden one appears only when the animation ends.
    const bool pillHidden = viewSelector ? viewSelector->isHidden() : true;
    deselectAllTools();
    if (viewSelector) viewSelector->setHidden(pillHidden);

    m_currentToolIndex = button.tag;
    m_selectedTool = button.tag;
    button.setSelected(true);
    button.setFont(getToolTitleSelectionFont());

    if (viewSelector) {
        Point c = viewSelector->center();
        Rect f = viewSelector->frame();
        f.size.width = button.frame().width() + 10;
        viewSelector->setFrame(f);
        viewSelector->setCenter(c);
        viewSelector->setBackgroundColor(getSelectorBackgroundColorForToolIndex(m_currentToolIndex));
    }

    // Centre the tab as far as the content allows. A content narrower than the bar counts
    // as the bar's width, so the row never scrolls to a negative offset.
    const Point bc = button.center();
    const double W = scView->frame().width();
    const double C = std::max(scView->contentSize().width, W);
    // With a bar of 320 and content of 1000, a tab centred at 500 scrolls to 340, one at 50 to 0
    // and one at 950 to 680.
    double c = bc.x;
    if (c < W / 2)
        c = W / 2;
    else if (c > C - W / 2)
        c = C - W / 2;

    auto scroll = scView;
    auto pill = viewSelector;
    View::animateWithDuration(
        0.2, 0, AnimationOptionCurveLinear,
        [scroll, pill, c, W, bc] {
            scroll->setContentOffset(Point{c - W / 2, 0});
            if (pill) pill->setCenter(Point{bc.x, bc.y + 1});
        },
        [pill](bool) {
            if (pill) pill->setHidden(false);
        });
}

// m_currentToolIndex keeps its value, so buildToolsInReach still spares the last chosen tab.
void VRNTabToolbar::deselectAllTools() {
    if (viewSelector) viewSelector->setHidden(true);
    m_selectedTool.reset();
    for (auto& b : toolButtons()) {
        b->setSelected(false);
        b->setFont(getToolTitleFont());
    }
}

// Acts as a tap does, delegate calls included; changeSelectionToDefaultTool selects without them.
void VRNTabToolbar::selectDefaultTool(long index) {
    if (auto b = buttonForTool(index)) toolPressed(*b);
}

void VRNTabToolbar::changeSelectionToDefaultTool(long index) {
    if (auto b = buttonForTool(index)) selectBtn(*b);
}

// Case is ignored and the first match wins; no match changes nothing.
void VRNTabToolbar::selectToolOfTitle(const std::string& title) {
    const std::string wanted = lowercased(title);
    for (std::size_t i = 0; i < toolInfo.size(); ++i)
        if (lowercased(toolInfo[i]) == wanted) {
            selectDefaultTool(long(i));
            return;
        }
}

void VRNTabToolbar::setFixedBackgroundColor(std::optional<Color> background, std::optional<Color> titleColor,
                                            long toolNo) {
    std::shared_ptr<Button> tab = buttonForTool(toolNo);
    if (!tab) return;
    if (background) {
        // The backing copies the pill's height and corners, or uses the defaults while there is no
        // pill, and goes in at the back so the title draws over it.
        const double h = viewSelector ? viewSelector->frame().height() : kSelectorHeight;
        auto back = View::create(Rect(0, 0, tab->frame().width() + 10, h));
        back->setCenter(tab->center());
        back->setBackgroundColor(*background);
        back->setCornerRadius(viewSelector ? viewSelector->cornerRadius() : kSelectorHeight / 2);
        back->setClipsToBounds(viewSelector ? viewSelector->clipsToBounds() : false);
        scView->insertSubview(back, 0);
    }
    if (titleColor) {
        tab->setTitleColor(*titleColor, ControlStateNormal);
        tab->setTitleColor(*titleColor, ControlStateSelected);
    }
}

void VRNTabToolbar::animateToolBarForTool(const std::shared_ptr<Button>& button) {
    if (!button) return;
    const Point bc = button->center();
    const double W = scView->frame().width();
    // Kept at 0 or above because std::clamp needs a lower bound no greater than the upper; content
    // of 1000 in a bar of 320 allows 680.
    const double maxOffset = std::max(0.0, scView->contentSize().width - W);
    const double o = std::clamp(bc.x - W / 2, 0.0, maxOffset);
    auto scroll = scView;
    auto pill = viewSelector;
    View::animateWithDuration(0.2, [scroll, pill, o, bc] {
        scroll->setContentOffset(Point{o, scroll->contentOffset().y});
        if (pill) pill->setCenter(bc);
    });
}

void VRNTabToolbar::updateToolBarSize(double width, double height) {
    Rect f = frame();
    setFrame(Rect(f.origin.x, f.origin.y, width, height));
    scView->setFrame(bounds());
    const Size old = scView->contentSize();
    const Size sv = scView->frame().size;
    // The size does not shrink here: content 900 wide stays 900 in a bar narrowed to 320. The
    // rebuild then sets the width again if the tabs overflow the bar.
    scView->setContentSize(Size{std::max(old.width, sv.width), std::max(old.height, sv.height)});
    adjustToolPositions();
}

// The rebuild replaces the given width when the tabs overflow the bar or are built on demand; the
// height is kept.
void VRNTabToolbar::updateToolBarContentSize(double width, double height) {
    scView->setContentSize(Size{width, height});
    adjustToolPositions();
}

void VRNTabToolbar::adjustToolPositionsForToolInfo(const std::vector<std::string>& titles) {
    toolInfo = titles;
    adjustToolPositions();
}

} // namespace tintora
