/*
 * Turns a generator number into a freshly made label generator, handed back through the common
 * LabelGeneratorPtr so that callers do not depend on the concrete class.
 */
#include "text/LabelGeneratorFactory.h"

#include "text/LabelGeneratorBoxedRect.h"
#include "text/LabelGeneratorCurveDown.h"
#include "text/LabelGeneratorCurveUp.h"
#include "text/LabelGeneratorDefault.h"
#include "text/LabelGeneratorLineAboveBelow.h"
#include "text/LabelGeneratorLineOnSides.h"

namespace tintora {

LabelGeneratorFactory& LabelGeneratorFactory::sharedInstance() {
    // Built on the first call; the language makes that initialisation thread-safe.
    static LabelGeneratorFactory factory;
    return factory;
}

LabelGeneratorPtr LabelGeneratorFactory::getLabelGenerator(std::int64_t number,
                                                           StyleGeneratorUtilsPtr utils) const {
    // One case runs per call, so the by-value utils can be moved into the generator.
    switch (number) {
    case 0:
        return std::make_shared<LabelGeneratorDefault>(std::move(utils));
    case 1:
        return std::make_shared<LabelGeneratorCurveUp>(std::move(utils));
    case 2:
        return std::make_shared<LabelGeneratorCurveDown>(std::move(utils));
    case 3:
        return std::make_shared<LabelGeneratorBoxedRect>(std::move(utils));
    case 4:
        return std::make_shared<LabelGeneratorLineAboveBelow>(std::move(utils));
    case 5:
        return std::make_shared<LabelGeneratorLineOnSides>(std::move(utils));
    default:
        // Numbers such as 6 or -1 end here, so callers must test the result.
        return nullptr;
    }
}

} // namespace tintora
