#pragma once
// The base of the style generators: turns a text, the line-break flag, the text alignment
// (0 left, 1 centre, 2 right) and a style definition into a layout. The base answers nothing.

#include "text/StyleDetailInfo.h"
#include "text/StyleGeneratorUtils.h"
#include "text/StyleProperty.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tintora {

class StyleGenerator {
public:
    explicit StyleGenerator(StyleGeneratorUtilsPtr utils = std::make_shared<StyleGeneratorUtils>())
        : styleGeneratorUtils(std::move(utils)) {}
    virtual ~StyleGenerator() = default;

    virtual StyleDetailInfoPtr generateStyleForText(const std::string& text, bool isLineBreakOn,
                                                    std::int64_t textAlignment, const StyleProperty* style);

    StyleGeneratorUtilsPtr styleGeneratorUtils;

protected:
    // A layout with no lines and a zero frame, after a log line saying why.
    static StyleDetailInfoPtr emptyLayout(const std::string& reason);
};

using StyleGeneratorPtr = std::shared_ptr<StyleGenerator>;

} // namespace tintora
