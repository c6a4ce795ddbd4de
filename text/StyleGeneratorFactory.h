#pragma once
// Style generators by number: 0 the generic generator, 1 to 11 the custom ones, 12 the one
// every font style uses; any other number has none. Each call makes a new generator drawing
// from the factory's utilities (and so its random source).

#include "text/StyleGenerator.h"

#include <cstdint>

namespace tintora {

class StyleGeneratorFactory {
public:
    explicit StyleGeneratorFactory(StyleGeneratorUtilsPtr utils = std::make_shared<StyleGeneratorUtils>())
        : m_utils(std::move(utils)) {}
    StyleGeneratorPtr getStyleGenerator(std::int64_t number) const;

private:
    StyleGeneratorUtilsPtr m_utils;
};

} // namespace tintora
