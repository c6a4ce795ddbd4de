/*
 * Maps a style generator number to a newly made generator. The factory keeps no generator itself;
 * it hands the same utilities object to each one, so they share one random sequence.
 */
#include "text/StyleGeneratorFactory.h"

#include "text/StyleGeneratorCustom1.h"
#include "text/StyleGeneratorCustom10.h"
#include "text/StyleGeneratorCustom11.h"
#include "text/StyleGeneratorCustom12.h"
#include "text/StyleGeneratorCustom2.h"
#include "text/StyleGeneratorCustom3.h"
#include "text/StyleGeneratorCustom4.h"
#include "text/StyleGeneratorCustom5.h"
#include "text/StyleGeneratorCustom6.h"
#include "text/StyleGeneratorCustom7.h"
#include "text/StyleGeneratorCustom8.h"
#include "text/StyleGeneratorCustom9.h"
#include "text/StyleGeneratorGeneric.h"

namespace tintora {

// The number is the only key, so renumbering a case changes the layout for every caller that
// passes it. A new generator needs both its include above and a case here.
StyleGeneratorPtr StyleGeneratorFactory::getStyleGenerator(std::int64_t number) const {
    switch (number) {
    case 0:
        return std::make_shared<StyleGeneratorGeneric>(m_utils);
    case 1:
        return std::make_shared<StyleGeneratorCustom1>(m_utils);
    case 2:
        return std::make_shared<StyleGeneratorCustom2>(m_utils);
    case 3:
        return std::make_shared<StyleGeneratorCustom3>(m_utils);
    case 4:
        return std::make_shared<StyleGeneratorCustom4>(m_utils);
    case 5:
        return std::make_shared<StyleGeneratorCustom5>(m_utils);
    case 6:
        return std::make_shared<StyleGeneratorCustom6>(m_utils);
    case 7:
        return std::make_shared<StyleGeneratorCustom7>(m_utils);
    case 8:
        return std::make_shared<StyleGeneratorCustom8>(m_utils);
    case 9:
        return std::make_shared<StyleGeneratorCustom9>(m_utils);
    case 10:
        return std::make_shared<StyleGeneratorCustom10>(m_utils);
    case 11:
        return std::make_shared<StyleGeneratorCustom11>(m_utils);
    case 12:
        return std::make_shared<StyleGeneratorCustom12>(m_utils);
    default:
        // An unknown number is not an error here: the caller gets a null pointer and must test it
        // before use.
        return nullptr;
    }
}

} // namespace tintora
