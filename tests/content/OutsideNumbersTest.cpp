// Numbers the catalogue's server (or a database snapshot) gives that size what the app builds:
// a pack's preview count and an artwork pack's picture count. Each is taken up to its bound,
// refused with a logged reason one past it and far past it, and memory stays within a small
// cap throughout (a count of 10^8 once built 10^8 URL strings, 22 GB, at launch).

#include "content/ArtworkDataController.h"
#include "content/SPArtwork.h"
#include "content/SPShopInfo.h"
#include "content/SPShopInfoSection.h"
#include "platform/foundation/Log.h"
#include "tests/content/ContentFixture.h"
#include "tests/support/platform/MemoryCap.h"

namespace content_test {
namespace {

namespace fnd = platform::foundation;
using tintora::ArtworkDataController;
using tintora::SPShopInfo;
using tintora::SPShopItem;

class OutsideNumbersTest : public ContentFixture {};

// A reader given one number: how many things it built from it, or nullopt when it refused;
// `logged` collects what it logged.
struct Reader {
    const char* name;
    long long bound;
    std::function<std::optional<long long>(long long count)> read;
};

// Every item of one section read from a catalogue node naming `count` preview images.
std::optional<long long> catalogueDetails(const char* section, long long count) {
    fnd::Dictionary item{{"content", "packs/Autumn.zip"},
                         {"category", "Autumn"},
                         {"detail", fnd::Dictionary{{"count", count}, {"directory", "autumn"}}}};
    fnd::Dictionary node{{section, fnd::Dictionary{{"items", fnd::Array{item}}}}};
    auto info = vrnkit::VRObject::initWithInfo<SPShopInfo>(node);
    if (info->sections.empty() || !info->sections[0]->items || info->sections[0]->items->empty())
        return std::nullopt;
    auto shop = std::dynamic_pointer_cast<SPShopItem>(info->sections[0]->items->at(0));
    if (!shop || shop->detailImages.empty()) return std::nullopt;
    return static_cast<long long>(shop->detailImages.size());
}

TEST_F(OutsideNumbersTest, EveryCountIsTakenToItsBoundAndRefusedPastIt) {
    const Reader readers[] = {
        {"Filters detail.count", SPShopItem::kMaxDetailImages,
         [](long long n) { return catalogueDetails("Filters", n); }},
        {"Fonts detail.count", SPShopItem::kMaxDetailImages,
         [](long long n) { return catalogueDetails("Fonts", n); }},
        {"CreativeLayouts detail.count", SPShopItem::kMaxDetailImages,
         [](long long n) { return catalogueDetails("CreativeLayouts", n); }},
        {"Artworks detail.count", SPShopItem::kMaxDetailImages,
         [](long long n) { return catalogueDetails("Artworks", n); }},
        {"artwork pack items", SPShopItem::kMaxDetailImages,
         [](long long n) -> std::optional<long long> {
             auto& packs = ArtworkDataController::sharedInstance();
             packs.applyNodeValue(fnd::Dictionary{
                 {"items", fnd::Array{fnd::Dictionary{{"category", "Autumn"}, {"items", n}}}}});
             const auto pictures = packs.getArtWorkPacks().size() > 1 ? packs.numberOfFilesInCategory(1) : 0;
             packs.resetForTesting();
             return pictures > 0 ? std::optional<long long>(pictures) : std::nullopt;
         }},
    };
    for (const auto& reader : readers) {
        for (long long n :
             {reader.bound, reader.bound + 1, 100'000'000LL, std::numeric_limits<long long>::max()}) {
            SCOPED_TRACE(std::string(reader.name) + " = " + std::to_string(n));
            const bool within = n <= reader.bound;
            // The child's verdict: the count built in full, or refused with a logged reason.
            EXPECT_TRUE(platform_test::runsWithinMemory(64u << 20, [&] {
                std::string logged;
                fnd::log::setSink([&](fnd::log::Level, const std::string& line) { logged += line + "\n"; });
                const auto built = reader.read(n);
                fnd::log::setSink({});
                if (within) return built == n;
                return !built && logged.find("more than a pack can hold") != std::string::npos;
            }));
        }
    }
}

} // namespace
} // namespace content_test
