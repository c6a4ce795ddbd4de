/*
 * Supplies the base's null answer and the logged, zero-frame layout that generators return when
 * they can build no lines.
 */
#include "text/StyleGenerator.h"

#include "platform/foundation/Log.h"

namespace tintora {

StyleDetailInfoPtr StyleGenerator::generateStyleForText(const std::string&, bool, std::int64_t,
                                                        const StyleProperty*) {
    return nullptr;
}

StyleDetailInfoPtr StyleGenerator::emptyLayout(const std::string& reason) {
    platform::foundation::log::warning("Text layout left empty: " + reason);
    auto detail = std::make_shared<StyleDetailInfo>();
    // Going through the setter also marks the frame as assigned.
    detail->setFrame({0, 0, 0, 0});
    return detail;
}

} // namespace tintora
