#pragma once
// The quick tools the home screen offers, always the same five in the same order. The
// AI-art type has no entry.

#include "app/QuickToolsModel.h"

#include <vector>

namespace tintora {

class QuickToolsList {
public:
    QuickToolsList() = delete;
    static std::vector<QuickToolsModelPtr> getQuickTools();
};

} // namespace tintora
