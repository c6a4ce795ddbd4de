#pragma once
// The responder chain: touches travel from the hit view up through its superviews and
// view controllers; keyboard text goes to the first responder.

#include <set>
#include <string>

namespace platform::ui {

class Touch;
class Event;

class Responder {
public:
    virtual ~Responder();
    virtual Responder* nextResponder() const { return nullptr; }

    // Default implementations forward to the next responder.
    virtual void touchesBegan(const std::set<Touch*>& touches, const Event* event);
    virtual void touchesMoved(const std::set<Touch*>& touches, const Event* event);
    virtual void touchesEnded(const std::set<Touch*>& touches, const Event* event);
    virtual void touchesCancelled(const std::set<Touch*>& touches, const Event* event);

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    static Responder* currentFirstResponder();

    // Whether this responder takes typing from the on-screen keyboard: the keyboard opens
    // while such a responder is first (see Keyboard.h).
    virtual bool usesKeyboard() const { return false; }

    // Keyboard input delivered to the first responder.
    virtual void insertText(const std::string& text) { (void)text; }
    virtual void deleteBackward() {}

protected:
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
};

} // namespace platform::ui
