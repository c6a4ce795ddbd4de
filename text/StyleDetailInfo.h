#pragma once
// The layout detail of a text item: its frame and background texts, background frame,
// position choices and the generated lines. The frame and background colour are kept as
// text forms (what the store keeps) with caches parsed on first use.

#include "text/LabelDetailInfo.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

// Where a text item sits along an axis of its background.
enum StylePosition : std::int64_t { StylePositionStart = 0, StylePositionCenter = 1, StylePositionEnd = 2 };

class StyleDetailInfo {
public:
    std::string strFrame;
    std::string strBackgroundColor;
    std::string strBackgroundImage;
    platform::graphics::Rect rectBackgroundFrame;
    bool hasBackgroundImage = false;
    bool boolImageAsLayer = false;
    bool boolBackgroundFrameCustom = false;
    std::int64_t xPosEnum = StylePositionStart;
    std::int64_t yPosEnum = StylePositionStart;
    std::vector<LabelDetailInfoPtr> arrMuLabelDetailInfo;

    // Stores the rectangle and its text form.
    void setFrame(const platform::graphics::Rect& rect);
    // The frame, parsed from `strFrame` once when it was not set here (a zero rectangle when
    // the text is empty or malformed).
    platform::graphics::Rect getFrame();
    bool isFrameAssigned() const { return m_frameAssigned; }

    void setBackgroundColor(const platform::graphics::Color& color);
    // The background colour, parsed once from its text form; nullopt when there is none.
    std::optional<platform::graphics::Color> getBackgroundColor();

    static std::string NSStringFromUIColor(const platform::graphics::Color& color);
    static std::optional<platform::graphics::Color> UIColorFromNSString(const std::string& text);

private:
    platform::graphics::Rect m_frame;
    bool m_frameAssigned = false;
    std::optional<platform::graphics::Color> m_backgroundColor;
};

using StyleDetailInfoPtr = std::shared_ptr<StyleDetailInfo>;

} // namespace tintora
