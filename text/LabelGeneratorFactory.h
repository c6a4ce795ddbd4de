#pragma once
// Label generators by number: 0 plain, 1 arc up, 2 arc down, 3 boxed, 4 bars above and below,
// 5 bars on the sides; any other number has none. One shared factory; each call makes a new
// generator drawing from the given utilities.

#include "text/LabelGenerator.h"

#include <cstdint>

namespace tintora {

class LabelGeneratorFactory {
public:
    static LabelGeneratorFactory& sharedInstance();
    LabelGeneratorPtr
    getLabelGenerator(std::int64_t number,
                      StyleGeneratorUtilsPtr utils = std::make_shared<StyleGeneratorUtils>()) const;

private:
    LabelGeneratorFactory() = default;
};

} // namespace tintora
