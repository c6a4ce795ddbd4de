/*
 * Chooses a generator by the number in the style definition and hands it the request unchanged.
 * The style pointer is passed on even when null, so the generator has to cope with that case
 * itself.
 */
#include "text/StyleGeneratorManager.h"

#include "platform/foundation/Log.h"

namespace tintora {

StyleDetailInfoPtr StyleGeneratorManager::generateStyleForText(const std::string& text, bool isLineBreakOn,
                                                               std::int64_t textAlignment,
                                                               const StyleProperty* style) const {
    const std::int64_t number = style ? style->styleGeneratorEnum : 0;
    StyleGeneratorPtr generator = m_factory.getStyleGenerator(number);
    if (!generator) {
        platform::foundation::log::warning("No text style generator " + std::to_string(number));
        return nullptr;
    }
    return generator->generateStyleForText(text, isLineBreakOn, textAlignment, style);
}

} // namespace tintora
