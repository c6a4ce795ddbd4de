#pragma once
// Images by name from a bundle, the one loader every library asks: a vector source rendered
// at the screen's scale, else the bitmap drawn for the scale nearest it, cached per file and
// scale. A name nothing answers is logged once and kept in ImageNameRegistry.

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"

#include <string>
#include <vector>

namespace platform::ui {

class NamedImages {
public:
    NamedImages() = delete;

    // The named image at the main screen's scale: "<name>.svg" rendered at that scale (sharp
    // at 1x, 2x and 3x), else "<name>@3x.png", "<name>@2x.png" or "<name>.png" (the one nearest
    // the screen's scale first, each with its own scale; a photo may be ".jpg" in place of
    // ".png"), else the file named exactly `name`. Files are recognised by content. A name
    // with a '/' is a path inside the bundle; any other is looked for in all its folders.
    // An empty name asks for nothing and gets nullptr; so does a name nothing answers.
    static graphics::ImagePtr imageNamed(const std::string& name, const foundation::Bundle& bundle);
    // The same at an explicit scale (renderers and tools that draw for another screen).
    static graphics::ImagePtr imageNamed(const std::string& name, const foundation::Bundle& bundle,
                                         double scale);
    // Decodes the main bundle's images of these names on the background queue into the cache;
    // whoever asks for one of them meanwhile waits for its decode rather than repeating it.
    // For pictures a screen to come needs: on the background queue's few threads they leave
    // the processor to the work waited for now (at launch, the fonts' set-up that the first
    // video's start waits for took several times as long with a decode on every core).
    static void prefetch(const std::vector<std::string>& names);
    // Drops the cached images and bundle indexes (a cold start in benchmarks; memory warnings).
    static void clearCache();
};

} // namespace platform::ui
