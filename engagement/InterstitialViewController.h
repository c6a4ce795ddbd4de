#pragma once
// The invisible screen interstitials are presented from: its empty view sits hidden in the
// key window, and it keeps the status bar hidden.

#include "platform/ui/ViewController.h"

namespace tintora {

class InterstitialViewController : public platform::ui::ViewController {
public:
    std::string className() const override { return "InterstitialViewController"; }
    bool prefersStatusBarHidden() const override { return true; }
};

} // namespace tintora
