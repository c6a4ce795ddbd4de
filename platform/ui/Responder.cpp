#include "platform/ui/Responder.h"

namespace platform::ui {

namespace {
Responder* g_firstResponder = nullptr;
}

Responder::~Responder() {
    if (g_firstResponder == this) g_firstResponder = nullptr;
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
    if (g_firstResponder && !g_firstResponder->resignFirstResponder()) return false;
    g_firstResponder = this;
    didBecomeFirstResponder();
    return true;
}

bool Responder::resignFirstResponder() {
    if (g_firstResponder != this) return true;
    if (!canResignFirstResponder()) return false;
    g_firstResponder = nullptr;
    didResignFirstResponder();
    return true;
}

bool Responder::isFirstResponder() const {
    return g_firstResponder == this;
}

Responder* Responder::currentFirstResponder() {
    return g_firstResponder;
}

} // namespace platform::ui
