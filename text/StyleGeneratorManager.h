#pragma once
// Lays a text out with the generator its style definition names. A definition whose
// generator number is unknown gives no layout (nullptr); no definition reads as generator 0,
// which gives an empty layout and a log line.

#include "text/StyleGeneratorFactory.h"

#include "platform/foundation/RandomSource.h"

#include <string>

namespace tintora {

class StyleGeneratorManager {
public:
    explicit StyleGeneratorManager(
        platform::foundation::RandomSourcePtr random = platform::foundation::RandomSource::system())
        : m_factory(std::make_shared<StyleGeneratorUtils>(std::move(random))) {}

    StyleDetailInfoPtr generateStyleForText(const std::string& text, bool isLineBreakOn,
                                            std::int64_t textAlignment, const StyleProperty* style) const;

private:
    StyleGeneratorFactory m_factory;
};

} // namespace tintora
