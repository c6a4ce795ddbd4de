/*
 * Checks the three kinds of random source behind one next32 call: a scripted list, a generator
 * repeatable from its seed, and the shared system source.
 */
#include "platform/foundation/RandomSource.h"

#include <gtest/gtest.h>

#include <set>

using platform::foundation::RandomSource;

TEST(RandomSource, ScriptedSeededAndSystemSources) {
    auto scripted = RandomSource::scripted({7, 0xFFFFFFFFu, 3});
    // The script wraps round: after three values the fourth draw is 7 again.
    const std::uint32_t expected[] = {7, 0xFFFFFFFFu, 3, 7, 0xFFFFFFFFu};
    for (std::uint32_t v : expected)
        EXPECT_EQ(scripted->next32(), v);
    EXPECT_EQ(RandomSource::scripted({})->next32(), 0u);

    auto a = RandomSource::seeded(42), b = RandomSource::seeded(42), c = RandomSource::seeded(43);
    bool differs = false;
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t va = a->next32();
        EXPECT_EQ(va, b->next32());
        differs |= va != c->next32();
    }
    EXPECT_TRUE(differs);

    // The system source is shared and not stuck on one value.
    EXPECT_EQ(RandomSource::system(), RandomSource::system());
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 16; ++i)
        seen.insert(RandomSource::system()->next32());
    // Nine distinct values of sixteen suffice, so a chance repeat does not fail the test.
    EXPECT_GT(seen.size(), 8u);
}
