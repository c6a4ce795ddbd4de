// Every icon shipped as SVG, loaded by name the way screens load it, at the three screen
// scales: it must render, have something in it and soft (anti-aliased) edges, and no two
// icons may share a name (the second would never be seen).

#include "platform/foundation/Bundle.h"
#include "ui/ImageEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

namespace {

using platform::foundation::Bundle;
using tintora::ImageEffects;

TEST(IconArtwork, EveryIconRendersSoftEdgedAtEachScale) {
    const auto& bundle = Bundle::main();
    const auto paths = bundle.pathsForResourcesOfType("svg");
    ASSERT_FALSE(paths.empty());
    std::map<std::string, std::string> byName;
    for (const auto& path : paths) {
        const std::string name = std::filesystem::path(path).stem().string();
        SCOPED_TRACE(path);
        auto [it, fresh] = byName.emplace(name, path);
        EXPECT_TRUE(fresh) << "icon name also used by " << it->second;
        double pointWidth = 0;
        for (double scale : {1.0, 2.0, 3.0}) {
            SCOPED_TRACE(scale);
            auto image = ImageEffects::imageWithName(name, bundle, scale);
            ASSERT_TRUE(image);
            EXPECT_DOUBLE_EQ(image->scale(), scale);
            if (scale == 1.0) pointWidth = image->size().width;
            EXPECT_NEAR(image->size().width, pointWidth, 1.0 / scale) << "same size in points at every scale";
            int opaque = 0, partial = 0;
            const std::uint8_t* p = image->data();
            const std::size_t n = static_cast<std::size_t>(image->pixelWidth()) * image->pixelHeight();
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint8_t a = p[i * 4 + 3];
                if (a == 255) ++opaque;
                if (a > 0 && a < 255) ++partial;
            }
            EXPECT_GT(opaque + partial, 0) << "empty icon";
            // A full-bleed picture (a tile pattern) has no outline to smooth.
            if (opaque != static_cast<int>(n)) {
                EXPECT_GT(partial, 0) << "hard, aliased edges";
            }
        }
    }
}

} // namespace
