#pragma once
// Pixel statistics that tell a drawn picture from a blank one.

#include "platform/graphics/Image.h"

namespace platform_test {

// True when the image is not a single colour.
bool isNonBlank(const platform::graphics::ImagePtr& img);

// How many different colours (alpha ignored) a grid of every `sampleStep`-th pixel holds.
int distinctColours(const platform::graphics::ImagePtr& img, int sampleStep = 7);

} // namespace platform_test
