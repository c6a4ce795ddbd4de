/*
 * Works out an image's next orientation by table lookup. The public methods differ in the table
 * column they pass: 0 rotates, 1 mirrors and 2 flips. Those that take an image go through
 * rotatorRemap, which reads the current orientation and asks for a new image with the looked-up
 * one.
 */
#include "collage/VRNImageRotator.h"

#include <array>

namespace tintora {
namespace {

using RotatorOrientation = platform::graphics::Orientation;

// Rows in the order Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored,
// RightMirrored; columns rotate, mirror, flip.
constexpr std::array<std::array<int, 3>, 8> kRotatorOrientationTable{{
    {2, 4, 5},
    {3, 5, 4},
    {1, 7, 6},
    {0, 6, 7},
    {7, 0, 1},
    {6, 1, 0},
    {4, 3, 2},
    {5, 2, 3},
}};

// The column is not checked, so callers must pass 0 to 2. With column 0, Up (0) gives 2, then 1,
// then 3, then 0 again, which closes the cycle.
RotatorOrientation rotatorLookup(RotatorOrientation o, int column) {
    const int index = static_cast<int>(o);
    // An enum can carry a number outside its named values, so the bounds test comes before the
    // table read.
    if (index < 0 || index >= static_cast<int>(kRotatorOrientationTable.size())) return o;
    return static_cast<RotatorOrientation>(
        kRotatorOrientationTable[static_cast<std::size_t>(index)][static_cast<std::size_t>(column)]);
}

platform::graphics::ImagePtr rotatorRemap(const platform::graphics::ImagePtr& image, int column) {
    // Null in gives null out; the next line dereferences the image.
    if (!image) return image;
    return image->withOrientation(rotatorLookup(image->orientation(), column));
}

} // namespace

VRNImageRotator::Orientation VRNImageRotator::rotatedAntiClockwise(Orientation o) {
    return rotatorLookup(o, 0);
}
VRNImageRotator::Orientation VRNImageRotator::mirroredLeftToRight(Orientation o) {
    return rotatorLookup(o, 1);
}
VRNImageRotator::Orientation VRNImageRotator::flippedTopToBottom(Orientation o) {
    return rotatorLookup(o, 2);
}

platform::graphics::ImagePtr
VRNImageRotator::rotateImageAntiClockWiseOfImage(const platform::graphics::ImagePtr& image) const {
    return rotatorRemap(image, 0);
}
platform::graphics::ImagePtr
VRNImageRotator::flipImageLeftToRightOfImage(const platform::graphics::ImagePtr& image) const {
    return rotatorRemap(image, 1);
}
platform::graphics::ImagePtr
VRNImageRotator::flipImageTopToBottomOfImage(const platform::graphics::ImagePtr& image) const {
    return rotatorRemap(image, 2);
}

} // namespace tintora
