/*
 * Computes 3×3, stride-1 convolutions over float images stored with a pixel's channels side by
 * side, using the Winograd method. The constructor moves the kernels into a 36-position transform
 * domain once and packs them for the matrix kernel. A run splits the output into 4×4 tiles and
 * hands groups of them to a thread pool. For a group, the 6×6 input windows are transformed,
 * multiplied position by position with the packed weights, then transformed back with bias and
 * clamp. Neither the constructor nor run tests the CPU or the channel counts, so callers must
 * consult available and suits first.
 */
#include "platform/ml/opencv/WinogradConvolution.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::ml::opencv {

namespace {

constexpr int kPositions = 36; // a 6×6 input window per 4×4 output block
constexpr int kPanel = 16;     // output channels per column of the micro-kernel
constexpr int kRows = 6;       // output blocks per row of the micro-kernel
// Must stay a multiple of kRows, because rounding a short block up to whole kernel rows must not
// pass the scratch space sized by this value.
constexpr int kBlocks = 24;    // output blocks transformed and multiplied together (a multiple of kRows)

// G g Gᵀ for one 3×3 kernel, in double precision.
void transformKernel(const float* g, float* u) {
    // Row order here must match the order of results in inputColumn and of inputs in outputColumn.
    // A kernel whose only nonzero weight is a 1 in the centre gives u[21] = 1/12 · 1/12 = 1/144.
    static const double G[6][3] = {{1.0 / 4, 0, 0},
                                   {-1.0 / 6, -1.0 / 6, -1.0 / 6},
                                   {-1.0 / 6, 1.0 / 6, -1.0 / 6},
                                   {1.0 / 24, 1.0 / 12, 1.0 / 6},
                                   {1.0 / 24, -1.0 / 12, 1.0 / 6},
                                   {0, 0, 1}};
    double t[6][3];
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j)
            t[i][j] = G[i][0] * g[j] + G[i][1] * g[3 + j] + G[i][2] * g[6 + j];
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            u[i * 6 + j] = static_cast<float>(t[i][0] * G[j][0] + t[i][1] * G[j][1] + t[i][2] * G[j][2]);
}

// Enables AVX2 and FMA for single functions, so the rest of the file can still run on a CPU
// without them. The helpers carry it too, so they can be inlined into Job::run.
#define WINOGRAD_TARGET __attribute__((target("avx2,fma")))

// Bᵀ x for one column of six.
WINOGRAD_TARGET inline void inputColumn(const __m256* x, __m256* r) {
    const __m256 four = _mm256_set1_ps(4.0f), five = _mm256_set1_ps(5.0f), two = _mm256_set1_ps(2.0f);
    // x and r must not overlap, since r[1] is written before later lines read x[1]. Six ones give
    // −6 in r[1] and 0 elsewhere.
    r[0] = _mm256_add_ps(_mm256_fmsub_ps(four, x[0], _mm256_mul_ps(five, x[2])), x[4]);
    const __m256 a = _mm256_sub_ps(x[4], _mm256_mul_ps(four, x[2])); // x4 − 4x2
    const __m256 b = _mm256_sub_ps(x[3], _mm256_mul_ps(four, x[1])); // x3 − 4x1
    r[1] = _mm256_add_ps(a, b);
    r[2] = _mm256_sub_ps(a, b);
    const __m256 c = _mm256_sub_ps(x[4], x[2]);                     // x4 − x2
    const __m256 d = _mm256_mul_ps(two, _mm256_sub_ps(x[3], x[1])); // 2(x3 − x1)
    r[3] = _mm256_add_ps(c, d);
    r[4] = _mm256_sub_ps(c, d);
    r[5] = _mm256_add_ps(_mm256_fmsub_ps(four, x[1], _mm256_mul_ps(five, x[3])), x[5]);
}

// Aᵀ m for one column of six.
WINOGRAD_TARGET inline void outputColumn(const __m256* m, __m256* r) {
    // Sums and differences of paired inputs are shared by the four results. Continuing the six
    // ones with a 1-D kernel of ones: its transform holds −1/2 at index 1, the product is 3, and
    // all four outputs become 3, the kernel's sum.
    const __m256 a = _mm256_add_ps(m[1], m[2]), b = _mm256_sub_ps(m[1], m[2]);
    const __m256 c = _mm256_add_ps(m[3], m[4]), d = _mm256_sub_ps(m[3], m[4]);
    r[0] = _mm256_add_ps(_mm256_add_ps(m[0], a), c);
    r[1] = _mm256_fmadd_ps(_mm256_set1_ps(2.0f), d, b);
    r[2] = _mm256_fmadd_ps(_mm256_set1_ps(4.0f), c, a);
    r[3] = _mm256_add_ps(_mm256_fmadd_ps(_mm256_set1_ps(8.0f), d, b), m[5]);
}

// c[6×16] = a[6×k] · b[k×16]; rows of a `lda` apart, of c `ldc` apart.
WINOGRAD_TARGET inline void multiply6x16(std::size_t k, const float* a, std::size_t lda, const float* b,
                                         float* c, std::size_t ldc) {
    // Twelve accumulators plus b0, b1 and x take 15 of the 16 AVX registers, which is why the
    // kernel is 6 rows by 16 columns. Starting from zero means c is overwritten, not added to.
    __m256 c00 = _mm256_setzero_ps(), c01 = c00, c10 = c00, c11 = c00, c20 = c00, c21 = c00, c30 = c00,
           c31 = c00, c40 = c00, c41 = c00, c50 = c00, c51 = c00;
    const float *a0 = a, *a1 = a + lda, *a2 = a + 2 * lda, *a3 = a + 3 * lda, *a4 = a + 4 * lda,
                *a5 = a + 5 * lda;
    // b is read as k consecutive groups of 16 floats, one group per input channel, which is the
    // packing the constructor produces.
    for (std::size_t i = 0; i < k; ++i, b += kPanel) {
        const __m256 b0 = _mm256_loadu_ps(b), b1 = _mm256_loadu_ps(b + 8);
        __m256 x = _mm256_broadcast_ss(a0 + i);
        c00 = _mm256_fmadd_ps(x, b0, c00);
        c01 = _mm256_fmadd_ps(x, b1, c01);
        x = _mm256_broadcast_ss(a1 + i);
        c10 = _mm256_fmadd_ps(x, b0, c10);
        c11 = _mm256_fmadd_ps(x, b1, c11);
        x = _mm256_broadcast_ss(a2 + i);
        c20 = _mm256_fmadd_ps(x, b0, c20);
        c21 = _mm256_fmadd_ps(x, b1, c21);
        x = _mm256_broadcast_ss(a3 + i);
        c30 = _mm256_fmadd_ps(x, b0, c30);
        c31 = _mm256_fmadd_ps(x, b1, c31);
        x = _mm256_broadcast_ss(a4 + i);
        c40 = _mm256_fmadd_ps(x, b0, c40);
        c41 = _mm256_fmadd_ps(x, b1, c41);
        x = _mm256_broadcast_ss(a5 + i);
        c50 = _mm256_fmadd_ps(x, b0, c50);
        c51 = _mm256_fmadd_ps(x, b1, c51);
    }
    _mm256_storeu_ps(c, c00);
    _mm256_storeu_ps(c + 8, c01);
    _mm256_storeu_ps(c + ldc, c10);
    _mm256_storeu_ps(c + ldc + 8, c11);
    _mm256_storeu_ps(c + 2 * ldc, c20);
    _mm256_storeu_ps(c + 2 * ldc + 8, c21);
    _mm256_storeu_ps(c + 3 * ldc, c30);
    _mm256_storeu_ps(c + 3 * ldc + 8, c31);
    _mm256_storeu_ps(c + 4 * ldc, c40);
    _mm256_storeu_ps(c + 4 * ldc + 8, c41);
    _mm256_storeu_ps(c + 5 * ldc, c50);
    _mm256_storeu_ps(c + 5 * ldc + 8, c51);
}

} // namespace

// The arguments of one run call, shared read-only by the pool's threads. Blocks cover disjoint
// output tiles, so they need no locking.
struct WinogradConvolution::Job {
    const WinogradConvolution* conv;
    const float* input;
    // Strides count floats from one pixel to the next, so they may exceed the channel count; rows
    // follow each other without a gap.
    int inStride, height, width;
    float* output;
    int outStride, outHeight, outWidth;
    int tilesX, tiles;

    WINOGRAD_TARGET static void runBlock(void* context, std::size_t block) {
        static_cast<const Job*>(context)->run(block);
    }

    WINOGRAD_TARGET void run(std::size_t block) const {
        const WinogradConvolution& c = *conv;
        const std::size_t in = static_cast<std::size_t>(c.m_in),
                          outPadded = static_cast<std::size_t>(c.m_outPadded);
        // Each thread's working space: the block's transformed inputs and products, every position.
        thread_local std::vector<float> scratch;
        const std::size_t need = kPositions * kBlocks * (in + outPadded);
        // The buffer only grows, and a smaller job reuses it with stale contents. That is harmless
        // because the first two stages write every value that a later stage reads.
        if (scratch.size() < need) scratch.assign(need, 0.0f);
        float* v = scratch.data();                // [position][block][in]
        float* m = v + kPositions * kBlocks * in; // [position][block][outPadded]
        const int first = static_cast<int>(block) * kBlocks;
        const int count = std::min(kBlocks, tiles - first);
        // Rounds up to whole micro-kernel rows: 4 remaining tiles give 6 rows, 7 give 12.
        const int rows = (count + kRows - 1) / kRows * kRows;

        const __m256 zero = _mm256_setzero_ps();
        for (int t = 0; t < rows; ++t) {
            float* vt = v + static_cast<std::size_t>(t) * in;
            if (t >= count) { // rows the micro-kernel runs over but nothing reads
                for (int p = 0; p < kPositions; ++p)
                    std::memset(vt + static_cast<std::size_t>(p) * kBlocks * in, 0, in * sizeof(float));
                continue;
            }
            const int tile = first + t;
            // Top left of the input window, which may lie outside the image. With 3 tiles per row
            // and padding 1, tile 5 is row 1, column 2, so the window starts at y = 3, x = 7.
            const int y0 = tile / tilesX * 4 - c.m_padTop, x0 = tile % tilesX * 4 - c.m_padLeft;
            for (std::size_t ch = 0; ch < in; ch += 8) {
                __m256 d[6][6];
                for (int a = 0; a < 6; ++a) {
                    const int y = y0 + a;
                    for (int b = 0; b < 6; ++b) {
                        const int x = x0 + b;
                        // Pixels outside the image read as zero, which provides the padding on all
                        // four sides without a padded copy of the input.
                        d[b][a] = y >= 0 && y < height && x >= 0 && x < width
                                      ? _mm256_loadu_ps(
                                            input + (static_cast<std::size_t>(y) * width + x) * inStride + ch)
                                      : zero;
                    }
                }
                // d[b] is column b (its six rows); Bᵀ down each column, then across each row.
                __m256 cols[6][6], row[6], out[6];
                for (int b = 0; b < 6; ++b)
                    inputColumn(d[b], cols[b]);
                for (int i = 0; i < 6; ++i) {
                    for (int b = 0; b < 6; ++b)
                        row[b] = cols[b][i];
                    inputColumn(row, out);
                    // Scatters the 36 results so that each position holds a dense tiles × channels
                    // matrix, the form multiply6x16 takes as its left operand.
                    for (int j = 0; j < 6; ++j)
                        _mm256_storeu_ps(vt + static_cast<std::size_t>(i * 6 + j) * kBlocks * in + ch,
                                         out[j]);
                }
            }
        }

        const std::size_t panels = outPadded / kPanel;
        // Positions do not mix: this is 36 separate matrix products, each summing over the input
        // channels.
        for (int p = 0; p < kPositions; ++p) {
            const float* vp = v + static_cast<std::size_t>(p) * kBlocks * in;
            float* mp = m + static_cast<std::size_t>(p) * kBlocks * outPadded;
            for (std::size_t panel = 0; panel < panels; ++panel) {
                const float* w = c.m_weights.data() + (p * panels + panel) * in * kPanel;
                for (int r = 0; r < rows; r += kRows)
                    multiply6x16(in, vp + r * in, in, w, mp + r * outPadded + panel * kPanel, outPadded);
            }
        }

        const int outChannels = c.m_out;
        // A floor of minus infinity leaves ordinary values unchanged, so one max serves both with
        // and without ReLU.
        const __m256 floor = _mm256_set1_ps(c.m_relu ? 0.0f : -INFINITY);
        for (int t = 0; t < count; ++t) {
            const int tile = first + t;
            const int oy0 = tile / tilesX * 4, ox0 = tile % tilesX * 4;
            const float* mt = m + static_cast<std::size_t>(t) * outPadded;
            // Stops at the real channel count, so products in padded lanes never reach the output.
            for (int ch = 0; ch < outChannels; ch += 8) {
                __m256 cols[6][4], col[6], row[6], y[4];
                for (int j = 0; j < 6; ++j) {
                    for (int i = 0; i < 6; ++i)
                        col[i] = _mm256_loadu_ps(
                            mt + static_cast<std::size_t>(i * 6 + j) * kBlocks * outPadded + ch);
                    outputColumn(col, cols[j]);
                }
                const __m256 bias = _mm256_loadu_ps(c.m_bias.data() + ch);
                for (int r = 0; r < 4; ++r) {
                    const int oy = oy0 + r;
                    // Tiles may overhang the image. With outHeight 10 the third tile row starts at
                    // 8, writes rows 8 and 9, and stops here.
                    if (oy >= outHeight) break;
                    for (int j = 0; j < 6; ++j)
                        row[j] = cols[j][r];
                    outputColumn(row, y);
                    for (int s = 0; s < 4; ++s) {
                        const int ox = ox0 + s;
                        if (ox >= outWidth) break;
                        // Writes 8 channels at once, so the channel count must be a multiple of 8
                        // to stay within the pixel.
                        _mm256_storeu_ps(output + (static_cast<std::size_t>(oy) * outWidth + ox) * outStride +
                                             ch,
                                         _mm256_max_ps(_mm256_add_ps(y[s], bias), floor));
                    }
                }
            }
        }
    }
};

bool WinogradConvolution::available() {
    static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return yes;
}

// Input and output are loaded and stored 8 channels at a time, hence the multiples of 8. An output
// count such as 24 is accepted and padded to 32 internally.
bool WinogradConvolution::suits(int inChannels, int outChannels) {
    return inChannels >= 8 && inChannels % 8 == 0 && outChannels >= kPanel && outChannels % 8 == 0;
}

WinogradConvolution::WinogradConvolution(const float* weights, const float* bias, int inChannels,
                                         int outChannels, int padTop, int padLeft, bool relu)
    : m_in(inChannels), m_out(outChannels), m_outPadded((outChannels + kPanel - 1) / kPanel * kPanel),
      m_padTop(padTop), m_padLeft(padLeft), m_relu(relu) {
    const std::size_t in = static_cast<std::size_t>(m_in);
    const std::size_t panels = static_cast<std::size_t>(m_outPadded / kPanel);
    // The zero fill matters: lanes past the last real output channel are never assigned below.
    m_weights.assign(kPositions * panels * in * kPanel, 0.0f);
    float u[kPositions];
    for (int o = 0; o < m_out; ++o)
        for (int i = 0; i < m_in; ++i) {
            transformKernel(weights + (static_cast<std::size_t>(o) * in + i) * 9, u);
            const std::size_t panel = static_cast<std::size_t>(o / kPanel),
                              lane = static_cast<std::size_t>(o % kPanel);
            // Layout is [position][panel][input channel][lane]. With 8 input channels and 2
            // panels, output 20, input 3, position 1 lands in panel 1, lane 4, at
            // ((1·2+1)·8+3)·16+4 = 436.
            for (std::size_t p = 0; p < kPositions; ++p)
                m_weights[((p * panels + panel) * in + i) * kPanel + lane] = u[p];
        }
    m_bias.assign(static_cast<std::size_t>(m_outPadded), 0.0f);
    // Without a bias the zeros stay, so run adds it unconditionally.
    if (bias) std::copy(bias, bias + m_out, m_bias.begin());
}

void WinogradConvolution::run(const float* input, int inStride, int height, int width, float* output,
                              int outStride, int outHeight, int outWidth, pthreadpool_t pool) const {
    // The values follow the field order of Job. The tile count starts at 0 because it depends on
    // tilesX.
    Job job{this,      input,    inStride,           height, width, output, outStride,
            outHeight, outWidth, (outWidth + 3) / 4, 0};
    job.tiles = (outHeight + 3) / 4 * job.tilesX;
    // The call returns only after all blocks finish, so job can live on the stack. A 56×56 output
    // has 196 tiles and makes 9 blocks, the last with 4 tiles; an empty output makes none.
    pthreadpool_parallelize_1d(pool, &Job::runBlock, &job,
                               static_cast<std::size_t>((job.tiles + kBlocks - 1) / kBlocks),
                               PTHREADPOOL_FLAG_YIELD_WORKERS);
}

} // namespace platform::ml::opencv
