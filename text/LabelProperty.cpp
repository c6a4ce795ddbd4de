/*
 * Resolves a rule's position codes against the current line count and tests whether the rule
 * covers a line.
 */
#include "text/LabelProperty.h"

namespace tintora {

std::int64_t LabelProperty::lineIndexForCode(std::optional<std::int64_t> code, std::int64_t totalLines) {
    if (!code) return -1;
    switch (*code) {
    case LinePositionFirst:
        return 0;
    case LinePositionMiddle:
        return totalLines / 2;
    case LinePositionLast:
        return totalLines - 1;
    default:
        return -1;
    }
}

bool LabelProperty::isPropertiesApplicableForLineNumber(std::int64_t line, std::int64_t totalLines) const {
    if (iLineNumber) return *iLineNumber == line;
    if (iLineNumberBegin && iLineNumberEnd)
        return getBeginRangeIndexWithTotalLines(totalLines) <= line &&
               line <= getEndRangeIndexWithTotalLines(totalLines);
    return false;
}

} // namespace tintora
