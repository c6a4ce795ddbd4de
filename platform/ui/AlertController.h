#pragma once
// An alert or action sheet, presented modally over the full screen. Each action is a
// button whose displayed text is the action's title, so scripts tap it by title; choosing
// one dismisses the alert and then runs the action's handler. At most one cancel action.

#include "platform/ui/AlertAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <optional>
#include <vector>

namespace platform::ui {

enum class AlertControllerStyle { ActionSheet, Alert };

class AlertController : public ViewController {
public:
    AlertController(std::string title, std::string message, AlertControllerStyle style);
    static std::shared_ptr<AlertController> create(const std::string& title, const std::string& message,
                                                   AlertControllerStyle style = AlertControllerStyle::Alert);
    std::string className() const override { return "UIAlertController"; }

    const std::string& message() const { return m_message; }
    void setMessage(const std::string& m);
    AlertControllerStyle preferredStyle() const { return m_style; }

    // A second cancel action is refused (logged), as the platform refuses it.
    void addAction(const std::shared_ptr<AlertAction>& action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return m_actions; }
    std::shared_ptr<AlertAction> preferredAction;
    // Text fields (alerts only); `configure` runs on the new field at once.
    void addTextField(std::function<void(TextField&)> configure = {});
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return m_textFields; }

    // Chooses an action as a tap on its button does: dismiss, then the handler.
    void chooseAction(const std::shared_ptr<AlertAction>& action);
    // The button of an action (after the view loaded).
    std::shared_ptr<Button> buttonForAction(const AlertAction* action) const;

    void loadView() override;
    void viewWillLayoutSubviews() override;

private:
    void layoutCard();
    // Colours the card, texts, buttons and separators for the interface style in force: when
    // the view is made, and at a layout only when the style changed since (a style set after
    // loading still takes; an unchanged one repaints nothing).
    void applyInterfaceStyle();
    std::string m_message;
    AlertControllerStyle m_style;
    std::vector<std::shared_ptr<AlertAction>> m_actions;
    std::vector<std::shared_ptr<TextField>> m_textFields;
    std::vector<std::pair<std::shared_ptr<Button>, std::shared_ptr<AlertAction>>> m_buttons;
    ViewPtr m_card;
    std::vector<ViewPtr> m_separators;
    std::shared_ptr<Label> m_titleLabel, m_messageLabel;
    std::optional<UserInterfaceStyle> m_appliedStyle; // the style the colours are for
    bool m_choosing = false;
};

} // namespace platform::ui
