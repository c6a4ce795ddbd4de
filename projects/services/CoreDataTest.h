#pragma once
// A developer harness for the preference record: stores five fixed colours, reads the
// colours back and passes two fixed colours to the record's update, saving after each
// write. Nothing in the app calls it; it is run by hand when the record's store changes.

#include "platform/graphics/Color.h"

#include <vector>

namespace tintora {

class CoreDataTest {
public:
    static CoreDataTest& sharedInstance();

    // Nothing by default; a developer puts the steps of the moment here.
    void run() {}
    // The five fixed colours, stored as the palette and saved.
    void testSetColors();
    // The palette as the record holds it.
    std::vector<platform::graphics::Color> testGetColors();
    // The two fixed colours handed to the record's update of the palette, then saved.
    void testUpdateColors();

    static std::vector<platform::graphics::Color> fixedColors();
    static std::vector<platform::graphics::Color> fixedUpdateColors();

private:
    CoreDataTest() = default;
};

} // namespace tintora
