/*
 * Keeps the frame and the background colour each as a text and as a parsed value: the setters
 * write both forms, the getters parse the text only while no value is cached.
 */
#include "text/StyleDetailInfo.h"

#include "text/TextColorForm.h"

#include "platform/graphics/GeometryStrings.h"

namespace tintora {

void StyleDetailInfo::setFrame(const platform::graphics::Rect& rect) {
    m_frame = rect;
    m_frameAssigned = true;
    strFrame = platform::graphics::GeometryStrings::fromRect(rect);
}

platform::graphics::Rect StyleDetailInfo::getFrame() {
    // Once a frame is set or parsed, later writes to `strFrame` no longer change the answer; only
    // `setFrame` does.
    if (!m_frameAssigned) {
        m_frame = platform::graphics::GeometryStrings::rectFrom(strFrame);
        m_frameAssigned = true;
    }
    return m_frame;
}

void StyleDetailInfo::setBackgroundColor(const platform::graphics::Color& color) {
    m_backgroundColor = color;
    strBackgroundColor = TextColorForm::toString(color);
}

std::optional<platform::graphics::Color> StyleDetailInfo::getBackgroundColor() {
    // A parse that yields no colour leaves the cache empty, so the next call parses again.
    if (!m_backgroundColor && !strBackgroundColor.empty())
        m_backgroundColor = TextColorForm::fromString(strBackgroundColor);
    return m_backgroundColor;
}

std::string StyleDetailInfo::NSStringFromUIColor(const platform::graphics::Color& color) {
    return TextColorForm::toString(color);
}

std::optional<platform::graphics::Color> StyleDetailInfo::UIColorFromNSString(const std::string& text) {
    return TextColorForm::fromString(text);
}

} // namespace tintora
