#pragma once
// The landing list's delegate (the home screen) hears every tool call of both tool panels.
// The two calls the panels share are declared once more here so that one implementation
// answers both.

#include "app/DefaultToolsNibDelegate.h"
#include "app/QuickToolsNibDelegate.h"

namespace tintora {

class LandingCVDelegate : public DefaultToolsNibDelegate, public QuickToolsNibDelegate {
public:
    void openColorization() override = 0;
    void openAIArt() override = 0;
};

} // namespace tintora
