#include "platform/graphics/AlphaBlur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform::graphics {

void blurAlphaPlane(unsigned char* data, int w, int h, int stride, double sigma) {
    if (sigma <= 0.3 || w <= 0 || h <= 0) return;
    int r = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    std::vector<unsigned char> line(std::size_t(std::max(w, h)));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            unsigned char* row = data + std::size_t(y) * stride;
            std::memcpy(line.data(), row, std::size_t(w));
            int sum = 0;
            for (int i = -r; i <= r; ++i)
                sum += line[std::size_t(std::clamp(i, 0, w - 1))];
            for (int x = 0; x < w; ++x) {
                row[x] = static_cast<unsigned char>(sum / (2 * r + 1));
                sum += line[std::size_t(std::min(x + r + 1, w - 1))] - line[std::size_t(std::max(x - r, 0))];
            }
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                line[std::size_t(y)] = data[std::size_t(y) * stride + x];
            int sum = 0;
            for (int i = -r; i <= r; ++i)
                sum += line[std::size_t(std::clamp(i, 0, h - 1))];
            for (int y = 0; y < h; ++y) {
                data[std::size_t(y) * stride + x] = static_cast<unsigned char>(sum / (2 * r + 1));
                sum += line[std::size_t(std::min(y + r + 1, h - 1))] - line[std::size_t(std::max(y - r, 0))];
            }
        }
    }
}

} // namespace platform::graphics
