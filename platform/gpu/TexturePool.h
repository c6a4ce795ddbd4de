#pragma once
// Storage of textures let go, kept for the next texture of the same size and format.
//
// A software driver fills a new texture's storage with zeros and the process then faults
// every page of it in: for a working-size picture that costs more than the editor's first
// frame. Editors make the same few picture-sized textures each time they open, so the
// storage of those let go stays allocated here, up to a bound, and the next texture of that
// size takes it over (cleared, unless its maker replaces every texel at once).
//
// Main thread only, like the rest of the GPU layer. Only 8-bit colour storage is kept (the
// picture-sized textures); smaller textures of other formats are cheap to make.

#include "platform/gpu/GlName.h"
#include "platform/gpu/GpuTypes.h"

#include <cstddef>
#include <deque>
#include <optional>

namespace platform::gpu {

class TexturePool {
public:
    struct Storage {
        GlName texture;
        GlName framebuffer; // 0 until a pass drew into it
        int width = 0;
        int height = 0;
        PixelFormat format = PixelFormat::Invalid;
        bool bgraStorage = false;
        std::size_t bytes() const;
    };

    // At most this many bytes of storage are kept; the oldest go first.
    static constexpr std::size_t kDefaultMaxBytes = std::size_t(160) << 20;

    explicit TexturePool(std::size_t maxBytes = kDefaultMaxBytes) : m_maxBytes(maxBytes) {}

    static bool keeps(PixelFormat format);
    // Storage of exactly that size and layout, the newest kept; nothing when none is kept.
    std::optional<Storage> take(int width, int height, PixelFormat format, bool bgraStorage);
    // Keeps `storage` (deleting the oldest beyond the bound), or deletes it at once when it
    // is of a format not kept or larger than the bound.
    void put(Storage storage);
    // Deletes everything kept.
    void purge();

    std::size_t count() const { return m_kept.size(); }
    // Storage kept of exactly that size and layout.
    std::size_t countOf(int width, int height, PixelFormat format, bool bgraStorage) const;
    std::size_t bytes() const { return m_bytes; }
    std::size_t maxBytes() const { return m_maxBytes; }
    // Takes served from the pool since the process started (for benchmarks and tests).
    std::size_t reuses() const { return m_reuses; }

private:
    std::deque<Storage> m_kept; // oldest first
    std::size_t m_bytes = 0;
    std::size_t m_maxBytes;
    std::size_t m_reuses = 0;
};

} // namespace platform::gpu
