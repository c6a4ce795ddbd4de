#pragma once
// The side menu's "More Apps" button.

#include "app/AllButtonTutorial.h"

namespace tintora {

class AllButtonApps : public AllButtonTutorial {
public:
    using AllButtonTutorial::AllButtonTutorial;
    std::string className() const override { return "AllButtonApps"; }
    std::string getText() const override { return "More Apps"; }
    std::string getImageName() const override { return "ALL_more_apps"; }
};

} // namespace tintora
