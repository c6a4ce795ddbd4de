/*
 * Packs the keyboard's final frame and slide time into a notification payload and reads them back.
 * Both directions rely on the order x, y, width, height.
 */
#include "platform/ui/Keyboard.h"

#include "platform/ui/DeviceProfile.h"

namespace platform::ui {

namespace fnd = foundation;

fnd::Dictionary KeyboardInfo::userInfo() const {
    return fnd::Dictionary{
        {FrameEndUserInfoKey, fnd::Array{frameEnd.x(), frameEnd.y(), frameEnd.width(), frameEnd.height()}},
        {AnimationDurationUserInfoKey, animationDuration}};
}

std::optional<KeyboardInfo> KeyboardInfo::from(const fnd::Notification& notification) {
    auto it = notification.userInfo.find(FrameEndUserInfoKey);
    if (it == notification.userInfo.end()) return std::nullopt;
    const fnd::Array* parts = it->second.asArray();
    // A frame of the wrong type or length, or with a non-number in it, rejects the whole payload.
    if (!parts || parts->size() != 4) return std::nullopt;
    double v[4];
    for (std::size_t i = 0; i < 4; ++i) {
        if (!(*parts)[i].isNumber()) return std::nullopt;
        v[i] = (*parts)[i].toDouble();
    }
    KeyboardInfo info;
    info.frameEnd = graphics::Rect(v[0], v[1], v[2], v[3]);
    auto duration = notification.userInfo.find(AnimationDurationUserInfoKey);
    // The duration is optional: if missing or not a number, the default of 0.25 s stays.
    if (duration != notification.userInfo.end())
        if (duration->second.isNumber()) info.animationDuration = duration->second.toDouble();
    return info;
}

graphics::Rect KeyboardInfo::shownFrame() {
    const auto& profile = DeviceProfile::current();
    const double h = profile.keyboardHeight;
    // On a screen 800 high with a 300-high keyboard, the frame starts at y = 500.
    return graphics::Rect(0, profile.screenSize.height - h, profile.screenSize.width, h);
}

} // namespace platform::ui
