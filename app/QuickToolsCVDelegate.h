#pragma once
// What the quick-tools strip tells its panel.

#include "app/QuickToolsType.h"

namespace tintora {

class QuickToolsCVDelegate {
public:
    virtual ~QuickToolsCVDelegate() = default;
    virtual void didSelectQuickTool(QuickToolsType type) = 0;
};

} // namespace tintora
