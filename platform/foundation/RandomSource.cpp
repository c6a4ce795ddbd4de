/*
 * Supplies three interchangeable 32-bit generators behind one interface, their classes local to
 * this file and reached through the factory functions. The system one keeps no state of its own;
 * the seeded and scripted ones lock around each draw, so threads sharing an instance take turns on
 * one stream, and which thread gets which value depends on timing.
 */
#include "platform/foundation/RandomSource.h"

#include <cstdlib>
#include <mutex>
#include <random>

namespace platform::foundation {

namespace {

class SystemRandomSource final : public RandomSource {
public:
    std::uint32_t next32() override { return arc4random(); }
};

class SeededRandomSource final : public RandomSource {
public:
    explicit SeededRandomSource(std::uint64_t seed) : m_engine(seed) {}
    std::uint32_t next32() override {
        std::lock_guard lock(m_mutex);
        // One engine step per draw: the low 32 bits of its 64-bit output are kept.
        return static_cast<std::uint32_t>(m_engine());
    }

private:
    std::mutex m_mutex;
    std::mt19937_64 m_engine; // its output is fixed by the standard for a given seed
};

class ScriptedRandomSource final : public RandomSource {
public:
    explicit ScriptedRandomSource(std::vector<std::uint32_t> values) : m_values(std::move(values)) {}
    std::uint32_t next32() override {
        std::lock_guard lock(m_mutex);
        // Must come before the index and the modulo below, which an empty list would break.
        if (m_values.empty()) return 0;
        std::uint32_t v = m_values[m_next];
        m_next = (m_next + 1) % m_values.size();
        return v;
    }

private:
    std::mutex m_mutex;
    std::vector<std::uint32_t> m_values;
    std::size_t m_next = 0;
};

} // namespace

std::shared_ptr<RandomSource> RandomSource::system() {
    static const auto shared = std::make_shared<SystemRandomSource>();
    return shared;
}

std::shared_ptr<RandomSource> RandomSource::seeded(std::uint64_t seed) {
    return std::make_shared<SeededRandomSource>(seed);
}

std::shared_ptr<RandomSource> RandomSource::scripted(std::vector<std::uint32_t> values) {
    return std::make_shared<ScriptedRandomSource>(std::move(values));
}

} // namespace platform::foundation
