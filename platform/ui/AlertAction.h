#pragma once
// One button of an alert: a title, a style and the handler run when it is chosen.

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {

enum class AlertActionStyle { Default, Cancel, Destructive };

class AlertAction {
public:
    using Handler = std::function<void(AlertAction&)>;
    AlertAction(std::string title, AlertActionStyle style, Handler handler)
        : m_title(std::move(title)), m_style(style), m_handler(std::move(handler)) {}
    static std::shared_ptr<AlertAction> create(const std::string& title, AlertActionStyle style,
                                               Handler handler = {}) {
        return std::make_shared<AlertAction>(title, style, std::move(handler));
    }
    const std::string& title() const { return m_title; }
    AlertActionStyle style() const { return m_style; }
    bool enabled = true;
    // Runs the handler (once per choice).
    void perform() {
        if (m_handler) m_handler(*this);
    }

private:
    std::string m_title;
    AlertActionStyle m_style;
    Handler m_handler;
};

} // namespace platform::ui
