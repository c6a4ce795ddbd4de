/*
 * Shows a card with a title, a message, text fields and one button per action, centred as an alert
 * or resting at the bottom as a sheet. Actions and fields are collected first; loadView() then
 * builds the views from them once, so they must be added before the view loads. Each layout pass
 * recolours the card if the interface style changed and stacks its contents from the top down. A
 * tapped button goes through chooseAction(), which dismisses the alert before running the handler.
 */
#include "platform/ui/AlertController.h"
#include "platform/ui/VisualEffectView.h"

#include "platform/foundation/Log.h"

#include <algorithm>

namespace platform::ui {

namespace log = foundation::log;

namespace {
constexpr double kAlertWidth = 270;
constexpr double kButtonHeight = 44;
constexpr double kPadding = 16;

// The two looks of the card. A dark card stays translucent: the screen beneath is already
// blurred and dimmed by the backdrop, so it reads as a frosted panel.
struct AlertLook {
    Color card, title, message, separator, tint, destructive;
};
const AlertLook kLightLook{Color::white(0.97, 1),         Color::black(),    Color::black(),
                           Color(0.24, 0.24, 0.26, 0.29), Color(0, 0.48, 1), Color(1, 0.23, 0.19)};
const AlertLook kDarkLook{Color::white(0.17, 0.94),      Color::white(1, 1),   Color::white(0.92, 1),
                          Color(0.33, 0.33, 0.35, 0.65), Color(0.04, 0.52, 1), Color(1, 0.27, 0.23)};
} // namespace

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : m_message(std::move(message)), m_style(style) {
    setTitle(title);
    modalPresentationStyle = ModalPresentationStyle::OverFullScreen;
    modalTransitionStyle = ModalTransitionStyle::CrossDissolve;
}

std::shared_ptr<AlertController> AlertController::create(const std::string& title, const std::string& message,
                                                         AlertControllerStyle style) {
    return make<AlertController>(title, message, style);
}

void AlertController::setMessage(const std::string& m) {
    m_message = m;
    // Before loadView() there is no label yet; it will take the text from m_message. Afterwards a
    // new text may need another height, hence the layout pass.
    if (m_messageLabel) {
        m_messageLabel->setText(m);
        if (auto v = viewIfLoaded()) v->setNeedsLayout();
    }
}

void AlertController::addAction(const std::shared_ptr<AlertAction>& action) {
    if (!action) return;
    // A second cancel action is logged and dropped: loadView() has a single place for one.
    if (action->style() == AlertActionStyle::Cancel &&
        std::any_of(m_actions.begin(), m_actions.end(),
                    [](auto& a) { return a->style() == AlertActionStyle::Cancel; })) {
        log::error("An alert can only have one action with the cancel style");
        return;
    }
    m_actions.push_back(action);
}

void AlertController::addTextField(std::function<void(TextField&)> configure) {
    if (m_style != AlertControllerStyle::Alert) {
        log::error("Text fields can only be added to an alert of the alert style");
        return;
    }
    auto tf = TextField::create(Rect(0, 0, kAlertWidth - 2 * kPadding, 28));
    tf->borderStyle = TextBorderStyle::RoundedRect;
    tf->font = Font::systemFont(13);
    // Runs at once, before the field joins the card, so the caller can override the defaults
    // above; the frame is set again by layoutCard().
    if (configure) configure(*tf);
    m_textFields.push_back(tf);
}

std::shared_ptr<Button> AlertController::buttonForAction(const AlertAction* action) const {
    // The pairs exist only once the view has loaded; until then the result is null.
    for (auto& [b, a] : m_buttons)
        if (a.get() == action) return b;
    return nullptr;
}

void AlertController::chooseAction(const std::shared_ptr<AlertAction>& action) {
    // m_choosing blocks a second tap while the dismissal is still running, so one choice runs one
    // handler.
    if (!action || !action->enabled || m_choosing) return;
    m_choosing = true;
    // A strong reference, so the controller outlives its own dismissal until the handler has run.
    auto self = std::static_pointer_cast<AlertController>(shared_from_this());
    // The handler runs once the alert is gone, so it may present another screen.
    auto run = [self, action] {
        self->m_choosing = false;
        action->perform();
    };
    if (presentingViewController())
        dismissViewController(true, run);
    else
        run();
}

void AlertController::loadView() {
    auto root = View::create(Rect({0, 0}, screenSize()));
    root->autoresizingMask = FlexibleWidth | FlexibleHeight;
    root->setBackgroundColor(Color::white(0, 0.4));
    root->accessibilityIdentifier = "alertController";
    // The screen below is dimmed and blurred: its words must not read through the alert.
    auto backdrop = VisualEffectView::create(BlurEffectStyle::Dark, root->bounds());
    backdrop->autoresizingMask = FlexibleWidth | FlexibleHeight;
    backdrop->accessibilityIdentifier = "alertBackdrop";
    root->addSubview(backdrop);
    m_card = View::create();
    m_card->setCornerRadius(13);
    // Buttons and hairlines reach the card's edges; clipping keeps them inside the rounded
    // corners.
    m_card->setClipsToBounds(true);
    root->addSubview(m_card);
    m_titleLabel = Label::create(title());
    m_titleLabel->setFont(Font::boldSystemFont(17));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setNumberOfLines(0);
    m_messageLabel = Label::create(m_message);
    m_messageLabel->setFont(Font::systemFont(13));
    m_messageLabel->setTextAlignment(TextAlignment::Center);
    m_messageLabel->setNumberOfLines(0);
    m_card->addSubview(m_titleLabel);
    m_card->addSubview(m_messageLabel);
    for (auto& tf : m_textFields)
        m_card->addSubview(tf);
    // Buttons in the platform's order: the cancel action last in sheets and in stacks,
    // first in a row of two.
    std::vector<std::shared_ptr<AlertAction>> ordered;
    std::shared_ptr<AlertAction> cancel;
    // With two actions an alert gives Cancel, OK whichever was added first; with A, Cancel, B it
    // gives A, B, Cancel. The other actions keep the order they were added in.
    for (auto& a : m_actions) {
        if (a->style() == AlertActionStyle::Cancel)
            cancel = a;
        else
            ordered.push_back(a);
    }
    if (cancel) {
        if (m_style == AlertControllerStyle::Alert && m_actions.size() == 2)
            ordered.insert(ordered.begin(), cancel);
        else
            ordered.push_back(cancel);
    }
    // The controller owns the buttons and each button owns its callback, so a strong reference
    // here would form a cycle and neither would be freed.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    for (auto& a : ordered) {
        auto b = Button::create(ButtonType::System);
        b->setTitle(a->title());
        b->accessibilityLabel = a->title();
        b->setFont(a->style() == AlertActionStyle::Cancel || a == preferredAction ? Font::boldSystemFont(17)
                                                                                  : Font::systemFont(17));
        // Copied once, here; chooseAction() checks the action's own flag again at the tap.
        b->setEnabled(a->enabled);
        std::weak_ptr<AlertAction> weakAction = a;
        b->addTarget(
            [weakSelf, weakAction](Control&) {
                auto self = weakSelf.lock();
                auto act = weakAction.lock();
                if (self && act) static_cast<AlertController*>(self.get())->chooseAction(act);
            },
            ControlEventTouchUpInside);
        m_card->addSubview(b);
        m_buttons.emplace_back(b, a);
        // A hairline above each button; a row of two also gets one between them.
        auto line = View::create();
        line->userInteractionEnabled = false;
        m_card->addSubview(line);
        // Entry i of m_separators belongs to entry i of m_buttons; layoutCard() relies on the
        // shared index.
        m_separators.push_back(line);
    }
    // The extra line lands at index 2. This test must match the one for `row` in layoutCard(),
    // which reads that index.
    if (m_style == AlertControllerStyle::Alert && m_buttons.size() == 2) {
        auto line = View::create();
        line->userInteractionEnabled = false;
        m_card->addSubview(line);
        m_separators.push_back(line);
    }
    // Comes after the labels, buttons and lines are made, since it colours those that exist now
    // and then does nothing until the style changes.
    applyInterfaceStyle();
    setView(root);
}

void AlertController::viewWillLayoutSubviews() {
    applyInterfaceStyle();
    layoutCard();
}

void AlertController::applyInterfaceStyle() {
    if (!m_card || m_appliedStyle == overrideUserInterfaceStyle) return;
    m_appliedStyle = overrideUserInterfaceStyle;
    // Every style other than Dark gets the light look.
    const AlertLook& look = overrideUserInterfaceStyle == UserInterfaceStyle::Dark ? kDarkLook : kLightLook;
    m_card->setBackgroundColor(look.card);
    m_titleLabel->setTextColor(look.title);
    m_messageLabel->setTextColor(look.message);
    for (auto& line : m_separators)
        line->setBackgroundColor(look.separator);
    for (auto& [b, a] : m_buttons)
        b->setTitleColor(a->style() == AlertActionStyle::Destructive ? look.destructive : look.tint);
}

void AlertController::layoutCard() {
    auto root = viewIfLoaded();
    if (!root || !m_card) return;
    Rect b = root->bounds();
    bool sheet = m_style == AlertControllerStyle::ActionSheet;
    // A sheet leaves 8 on each side up to a width of 400: 304 on a screen 320 wide, 400 on one 768
    // wide.
    double width = sheet ? std::min(b.width() - 16, 400.0) : kAlertWidth;
    double inner = width - 2 * kPadding;
    // Running top edge, and in the end the card's height. With a title 20 high and a message 16
    // high it goes 16, 40, 60, then 72 after the padding, and 116 after a row of buttons.
    double y = kPadding;
    // Read again at each pass, so a title changed after loading appears at the next layout.
    m_titleLabel->setText(title());
    for (auto& l : {m_titleLabel, m_messageLabel}) {
        // An empty text takes neither height nor gap.
        if (l->text().empty()) {
            l->setFrame(Rect());
            continue;
        }
        Size s = l->sizeThatFits({inner, 0});
        l->setFrame(Rect(kPadding, y, inner, s.height));
        y += s.height + 4;
    }
    for (auto& tf : m_textFields) {
        tf->setFrame(Rect(kPadding, y + 4, inner, 28));
        // Fields are 28 high and start 4 below y, so a step of 34 leaves 6 between two of them.
        y += 34;
    }
    // The label loop already left 4 below the last text; this brings the gap to the full 16.
    y += kPadding - 4;
    bool row = !sheet && m_buttons.size() == 2;
    constexpr double hairline = 0.5;
    if (row) {
        for (std::size_t i = 0; i < 2; ++i) {
            m_buttons[i].first->setFrame(Rect(i * width / 2, y, width / 2, kButtonHeight));
            m_separators[i]->setFrame(Rect(i * width / 2, y, width / 2, hairline));
        }
        // Centred on the boundary between the buttons: for a width of 270 it starts at 134.75.
        m_separators[2]->setFrame(Rect(width / 2 - hairline / 2, y, hairline, kButtonHeight));
        y += kButtonHeight;
    } else {
        for (std::size_t i = 0; i < m_buttons.size(); ++i) {
            m_buttons[i].first->setFrame(Rect(0, y, width, kButtonHeight));
            m_separators[i]->setFrame(Rect(0, y, width, hairline));
            y += kButtonHeight;
        }
    }
    // A sheet's bottom edge stays 8 above the safe area; an alert is centred in the whole root
    // view.
    Rect card = sheet ? Rect((b.width() - width) / 2, b.height() - y - 8 - safeAreaInsets().bottom, width, y)
                      : Rect((b.width() - width) / 2, (b.height() - y) / 2, width, y);
    m_card->setFrame(card);
}

} // namespace platform::ui
