/*
 * Supplies only names and a title; the inherited setup reads the title and image name through
 * virtual getters at creation.
 */
#pragma once
// The side menu's "Review" button.

#include "app/AllButtonTutorial.h"

namespace tintora {

class AllButtonReview : public AllButtonTutorial {
public:
    using AllButtonTutorial::AllButtonTutorial;
    std::string className() const override { return "AllButtonReview"; }
    std::string getText() const override { return "Review"; }
    std::string getImageName() const override { return "ALL_rate"; }
};

} // namespace tintora
