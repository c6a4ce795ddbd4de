#include "platform/ui/Responder.h"

#include "platform/ui/Application.h"

namespace platform::ui {

namespace {
Responder* g_firstResponder = nullptr;
// Set while one responder hands over to another, so the keyboard does not close and
// reopen between two text inputs.
bool g_handingOver = false;

void keyboardFollows() {
    if (g_handingOver) return;
    Application::shared().keyboardFollowsFirstResponder(g_firstResponder && g_firstResponder->usesKeyboard());
}
} // namespace

Responder::~Responder() {
    // A text input going away takes its keyboard with it, without announcements (observers
    // may be going away too).
    if (g_firstResponder == this) {
        g_firstResponder = nullptr;
        Application::forgetKeyboard();
    }
}

void Responder::touchesBegan(const std::set<Touch*>& touches, const Event* event) {
    if (auto* n = nextResponder()) n->touchesBegan(touches, event);
}
void Responder::touchesMoved(const std::set<Touch*>& touches, const Event* event) {
    if (auto* n = nextResponder()) n->touchesMoved(touches, event);
}
void Responder::touchesEnded(const std::set<Touch*>& touches, const Event* event) {
    if (auto* n = nextResponder()) n->touchesEnded(touches, event);
}
void Responder::touchesCancelled(const std::set<Touch*>& touches, const Event* event) {
    if (auto* n = nextResponder()) n->touchesCancelled(touches, event);
}

bool Responder::becomeFirstResponder() {
    if (g_firstResponder == this) return true;
    if (!canBecomeFirstResponder()) return false;
    if (g_firstResponder) {
        g_handingOver = true;
        const bool resigned = g_firstResponder->resignFirstResponder();
        g_handingOver = false;
        if (!resigned) return false;
    }
    g_firstResponder = this;
    didBecomeFirstResponder();
    keyboardFollows();
    return true;
}

bool Responder::resignFirstResponder() {
    if (g_firstResponder != this) return true;
    if (!canResignFirstResponder()) return false;
    g_firstResponder = nullptr;
    didResignFirstResponder();
    keyboardFollows();
    return true;
}

bool Responder::isFirstResponder() const {
    return g_firstResponder == this;
}

Responder* Responder::currentFirstResponder() {
    return g_firstResponder;
}

} // namespace platform::ui
