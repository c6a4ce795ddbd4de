#pragma once
// The on-screen keyboard. It opens when a text input (a text view or text field) becomes
// the first responder and closes when the last one resigns; the application announces both
// with will-show / did-show and will-hide / did-hide, each carrying the keyboard's final
// frame in screen points and the duration of its slide. The keyboard's height comes from
// the device profile. Names and payload keys of those notifications live here only.

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Geometry.h"

#include <optional>

namespace platform::ui {

enum class KeyboardAppearance { Default, Dark, Light };

struct KeyboardInfo {
    static constexpr const char* WillShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* DidShowNotification = "UIKeyboardDidShowNotification";
    static constexpr const char* WillHideNotification = "UIKeyboardWillHideNotification";
    static constexpr const char* DidHideNotification = "UIKeyboardDidHideNotification";
    static constexpr const char* FrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* AnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
    // How long the keyboard takes to slide in or out.
    static constexpr double kAnimationDuration = 0.25;

    // Where the keyboard ends: along the bottom of the screen when shown, just below it when
    // hidden (the height stays the keyboard's).
    graphics::Rect frameEnd;
    double animationDuration = kAnimationDuration;

    foundation::Dictionary userInfo() const;
    // The payload of a keyboard notification; nullopt when it carries no frame.
    static std::optional<KeyboardInfo> from(const foundation::Notification& notification);
    // The shown keyboard's frame on the current device profile.
    static graphics::Rect shownFrame();
};

} // namespace platform::ui
