/*
 * Exercises the palette of the default preference with known colours. Each write is followed by
 * its own save, and nothing is carried from one step to the next except the preference itself.
 */
#include "projects/services/CoreDataTest.h"

#include "projects/services/UserPreference.h"

namespace tintora {

using platform::graphics::Color;

CoreDataTest& CoreDataTest::sharedInstance() {
    // Built on the first call and kept until the program ends.
    static CoreDataTest harness;
    return harness;
}

std::vector<Color> CoreDataTest::fixedColors() {
    return {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1), Color(1, 1, 0), Color(0, 1, 1)};
}

std::vector<Color> CoreDataTest::fixedUpdateColors() {
    return {Color(1, 0, 1), Color(0.5, 0.5, 0.5)};
}

void CoreDataTest::testSetColors() {
    auto preference = UserPreference::defaultPreference();
    preference->setPreferredColors(fixedColors());
    preference->save();
}

std::vector<Color> CoreDataTest::testGetColors() {
    return UserPreference::defaultPreference()->preferredColors();
}

void CoreDataTest::testUpdateColors() {
    auto preference = UserPreference::defaultPreference();
    preference->updatePreferredColors(fixedUpdateColors());
    preference->save();
}

} // namespace tintora
