#pragma once
// The quick tools the home screen offers, always the same six in the same order; the last,
// "AI Art", is the way to the text-to-image screen.

#include "app/QuickToolsModel.h"

#include <string>
#include <vector>

namespace tintora {

class QuickToolsList {
public:
    QuickToolsList() = delete;
    static std::vector<QuickToolsModelPtr> getQuickTools();
    // The images of the tools' thumbnails, in the same order.
    static std::vector<std::string> thumbNames();
};

} // namespace tintora
