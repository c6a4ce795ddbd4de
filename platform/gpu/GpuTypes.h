#pragma once
// Small value types shared by the GPU layer: pixel formats, texture usages, pass actions,
// blend settings, regions and dispatch sizes. They keep the meaning (and, where callers
// store them, the raw values) the app's drawers were written against.

#include <cstdint>

namespace platform::gpu {

// Texture formats. BGRA8Unorm is the app's working format: premultiplied alpha, bytes in
// B, G, R, A order when uploaded or read back. Shaders always see (r, g, b, a).
enum class PixelFormat {
    Invalid = 0,
    R8Unorm = 10,
    RGBA8Unorm = 70,
    BGRA8Unorm = 80,
    RGBA16Float = 115,
    R32Float = 55,
};

// Bytes per pixel of a format as uploaded and read back (RGBA16Float = 4 halves).
int bytesPerPixel(PixelFormat format);

// Texture usages; the editors create their textures with all three (value 7).
enum TextureUsage : unsigned {
    TextureUsageUnknown = 0,
    TextureUsageShaderRead = 1,
    TextureUsageShaderWrite = 2,
    TextureUsageRenderTarget = 4,
};

enum class LoadAction { DontCare = 0, Load = 1, Clear = 2 };
enum class StoreAction { DontCare = 0, Store = 1 };

struct ClearColor {
    double red = 0, green = 0, blue = 0, alpha = 1; // opaque black unless set
    bool operator==(const ClearColor&) const = default;
};

enum class PrimitiveType { Point = 0, Line = 1, LineStrip = 2, Triangle = 3, TriangleStrip = 4 };

enum class BlendOperation { Add = 0, Subtract = 1, ReverseSubtract = 2, Min = 3, Max = 4 };
enum class BlendFactor {
    Zero = 0,
    One = 1,
    SourceColor = 2,
    OneMinusSourceColor = 3,
    SourceAlpha = 4,
    OneMinusSourceAlpha = 5,
    DestinationColor = 6,
    OneMinusDestinationColor = 7,
    DestinationAlpha = 8,
    OneMinusDestinationAlpha = 9,
};

// A rectangle of texels; origin at the top-left texel, y down.
struct Region {
    int x = 0, y = 0, width = 0, height = 0;
    static Region make2D(int x, int y, int width, int height) { return {x, y, width, height}; }
    bool operator==(const Region&) const = default;
};

// Viewport in target pixels, origin top-left.
struct Viewport {
    double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1;
};

// Threads per group, groups per grid, or threads per grid.
struct Size3 {
    int width = 1, height = 1, depth = 1;
};

} // namespace platform::gpu
