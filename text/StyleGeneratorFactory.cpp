#include "text/StyleGeneratorFactory.h"

#include "text/StyleGeneratorCustom12.h"
#include "text/StyleGeneratorGeneric.h"

namespace tintora {

StyleGeneratorPtr StyleGeneratorFactory::getStyleGenerator(std::int64_t number) const {
    switch (number) {
    case 0:
        return std::make_shared<StyleGeneratorGeneric>(m_utils);
    case 12:
        return std::make_shared<StyleGeneratorCustom12>(m_utils);
    default:
        return nullptr;
    }
}

} // namespace tintora
