#include "platform/ml/opencv/SalientGrabCut.h"

#include "platform/ml/opencv/Beside.h"

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace platform::ml::salient {

namespace {

// OpenCV's constants: the smoothness weight and its k-means start. (A sure pixel's link to its
// terminal, nine times the smoothness weight, is more than all eight links to its neighbours: it
// is never cut, and sure pixels are left out of the graph.)
constexpr double kGamma = 50;
constexpr int kComponents = 5;
constexpr int kMeansRounds = 10;
// Unsure pixels whose costs one task works out.
constexpr int kCostBatch = 4096;
static_assert(kComponents <= kMaxClusters);

bool isGround(std::uint8_t label) {
    return label == cv::GC_BGD || label == cv::GC_PR_BGD;
}

bool isUnsure(std::uint8_t label) {
    return label == cv::GC_PR_BGD || label == cv::GC_PR_FGD;
}

// A Gaussian mixture of colours, computed as OpenCV computes it (the same operations in the same
// order), so that every density and every component choice is the same number.
class Mixture {
public:
    double density(int ci, const cv::Vec3d& colour) const {
        if (m_weight[ci] <= 0) return 0;
        const double* m = m_mean[ci];
        const double d0 = colour[0] - m[0], d1 = colour[1] - m[1], d2 = colour[2] - m[2];
        const auto& inv = m_inverse[ci];
        const double mult = d0 * (d0 * inv[0][0] + d1 * inv[1][0] + d2 * inv[2][0]) +
                            d1 * (d0 * inv[0][1] + d1 * inv[1][1] + d2 * inv[2][1]) +
                            d2 * (d0 * inv[0][2] + d1 * inv[1][2] + d2 * inv[2][2]);
        return m_scale[ci] * std::exp(-0.5f * mult);
    }

    double density(const cv::Vec3d& colour) const {
        double sum = 0;
        for (int ci = 0; ci < kComponents; ++ci)
            sum += m_weight[ci] * density(ci, colour);
        return sum;
    }

    int component(const cv::Vec3d& colour) const {
        int best = 0;
        double most = 0;
        for (int ci = 0; ci < kComponents; ++ci) {
            const double p = density(ci, colour);
            if (p > most) best = ci, most = p;
        }
        return best;
    }

    void startLearning() {
        for (int ci = 0; ci < kComponents; ++ci) {
            for (int i = 0; i < 3; ++i) {
                m_sums[ci][i] = 0;
                for (int j = 0; j < 3; ++j)
                    m_products[ci][i][j] = 0;
            }
            m_counts[ci] = 0;
        }
        m_total = 0;
    }

    void add(int ci, const cv::Vec3d& c) {
        for (int i = 0; i < 3; ++i) {
            m_sums[ci][i] += c[i];
            for (int j = 0; j < 3; ++j)
                m_products[ci][i][j] += c[i] * c[j];
        }
        ++m_counts[ci];
        ++m_total;
    }

    void endLearning() {
        for (int ci = 0; ci < kComponents; ++ci) {
            const int n = m_counts[ci];
            if (n == 0) {
                m_weight[ci] = 0;
                continue;
            }
            const double inv = 1.0 / n;
            m_weight[ci] = static_cast<double>(n) / m_total;
            double* m = m_mean[ci];
            for (int i = 0; i < 3; ++i)
                m[i] = m_sums[ci][i] * inv;
            double* c = m_cov[ci];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    c[3 * i + j] = m_products[ci][i][j] * inv - m[i] * m[j];
            invert(ci, 0.01);
        }
    }

private:
    void invert(int ci, double singularFix) {
        double* c = m_cov[ci];
        double det = c[0] * (c[4] * c[8] - c[5] * c[7]) - c[1] * (c[3] * c[8] - c[5] * c[6]) +
                     c[2] * (c[3] * c[7] - c[4] * c[6]);
        if (det <= 1e-6 && singularFix > 0) {
            // White noise keeps a component of one colour invertible.
            c[0] += singularFix;
            c[4] += singularFix;
            c[8] += singularFix;
            det = c[0] * (c[4] * c[8] - c[5] * c[7]) - c[1] * (c[3] * c[8] - c[5] * c[6]) +
                  c[2] * (c[3] * c[7] - c[4] * c[6]);
        }
        CV_Assert(det > std::numeric_limits<double>::epsilon());
        // The density's factor, worked out once rather than for every pixel: the same number.
        m_scale[ci] = 1.0f / std::sqrt(det);
        const double inv = 1.0 / det;
        auto& r = m_inverse[ci];
        r[0][0] = (c[4] * c[8] - c[5] * c[7]) * inv;
        r[1][0] = -(c[3] * c[8] - c[5] * c[6]) * inv;
        r[2][0] = (c[3] * c[7] - c[4] * c[6]) * inv;
        r[0][1] = -(c[1] * c[8] - c[2] * c[7]) * inv;
        r[1][1] = (c[0] * c[8] - c[2] * c[6]) * inv;
        r[2][1] = -(c[0] * c[7] - c[1] * c[6]) * inv;
        r[0][2] = (c[1] * c[5] - c[2] * c[4]) * inv;
        r[1][2] = -(c[0] * c[5] - c[2] * c[3]) * inv;
        r[2][2] = (c[0] * c[4] - c[1] * c[3]) * inv;
    }

    double m_weight[kComponents] = {};
    double m_mean[kComponents][3] = {};
    double m_cov[kComponents][9] = {};
    double m_inverse[kComponents][3][3] = {};
    double m_scale[kComponents] = {};
    double m_sums[kComponents][3] = {};
    double m_products[kComponents][3][3] = {};
    int m_counts[kComponents] = {};
    int m_total = 0;
};

// The minimum cut of a graph with terminals (the augmenting-path method with two search trees that
// are kept between augmentations). Vertex v is on the source's side afterwards when
// `onSourceSide(v)`.
class Graph {
public:
    explicit Graph(int vertices, int edges) {
        m_vertices.resize(vertices);
        m_edges.reserve(2 + 2 * static_cast<std::size_t>(edges));
        m_edges.resize(2); // edge 0 stands for "none"
    }

    void addTerminalWeights(int v, double fromSource, double toSink) {
        const double w = m_vertices[v].weight;
        if (w > 0)
            fromSource += w;
        else
            toSink -= w;
        m_vertices[v].weight = fromSource - toSink;
    }

    void addEdges(int i, int j, double w, double reverse) {
        const int e = static_cast<int>(m_edges.size());
        m_edges.push_back({j, m_vertices[i].first, w});
        m_edges.push_back({i, m_vertices[j].first, reverse});
        m_vertices[i].first = e;
        m_vertices[j].first = e + 1;
    }

    bool onSourceSide(int v) const { return m_vertices[v].tree == 0; }

    void maxFlow() {
        constexpr int kTerminal = -1, kOrphan = -2;
        Vertex nil;
        Vertex* const none = &nil;
        Vertex* first = none;
        Vertex* last = none;
        nil.next = none;
        int stamp = 0;
        std::vector<Vertex*> orphans;
        Vertex* const vertices = m_vertices.data();
        Edge* const edges = m_edges.data();
        for (auto& v : m_vertices) {
            v.stamp = 0;
            if (v.weight != 0) {
                last = last->next = &v;
                v.dist = 1;
                v.parent = kTerminal;
                v.tree = v.weight < 0;
            } else {
                v.parent = 0;
            }
        }
        first = first->next;
        last->next = none;
        nil.next = nullptr;

        for (;;) {
            int e0 = -1, ei = 0, ej = 0;
            // Grow the two trees until they meet.
            while (first != none) {
                Vertex* v = first;
                if (v->parent) {
                    const int vt = v->tree;
                    for (ei = v->first; ei != 0; ei = edges[ei].next) {
                        if (edges[ei ^ vt].weight == 0) continue;
                        Vertex* u = vertices + edges[ei].dst;
                        if (!u->parent) {
                            u->tree = static_cast<std::uint8_t>(vt);
                            u->parent = ei ^ 1;
                            u->stamp = v->stamp;
                            u->dist = v->dist + 1;
                            if (!u->next) {
                                u->next = none;
                                last = last->next = u;
                            }
                            continue;
                        }
                        if (u->tree != vt) {
                            e0 = ei ^ vt;
                            break;
                        }
                        if (u->dist > v->dist + 1 && u->stamp <= v->stamp) {
                            u->parent = ei ^ 1;
                            u->stamp = v->stamp;
                            u->dist = v->dist + 1;
                        }
                    }
                    if (e0 > 0) break;
                }
                first = first->next;
                v->next = nullptr;
            }
            if (e0 <= 0) break;

            // The bottleneck of the path through edge e0.
            double least = edges[e0].weight;
            for (int k = 1; k >= 0; --k) {
                Vertex* v = vertices + edges[e0 ^ k].dst;
                for (;; v = vertices + edges[ei].dst) {
                    if ((ei = v->parent) < 0) break;
                    least = std::min(least, edges[ei ^ k].weight);
                }
                least = std::min(least, std::abs(v->weight));
            }
            // Push it along the path; saturated links leave orphans.
            edges[e0].weight -= least;
            edges[e0 ^ 1].weight += least;
            for (int k = 1; k >= 0; --k) {
                Vertex* v = vertices + edges[e0 ^ k].dst;
                for (;; v = vertices + edges[ei].dst) {
                    if ((ei = v->parent) < 0) break;
                    edges[ei ^ (k ^ 1)].weight += least;
                    if ((edges[ei ^ k].weight -= least) == 0) {
                        orphans.push_back(v);
                        v->parent = kOrphan;
                    }
                }
                v->weight = v->weight + least * (1 - k * 2);
                if (v->weight == 0) {
                    orphans.push_back(v);
                    v->parent = kOrphan;
                }
            }

            // Find the orphans new parents in their tree, or free them.
            ++stamp;
            while (!orphans.empty()) {
                Vertex* v = orphans.back();
                orphans.pop_back();
                int minDist = INT_MAX;
                e0 = 0;
                const int vt = v->tree;
                for (ei = v->first; ei != 0; ei = edges[ei].next) {
                    if (edges[ei ^ (vt ^ 1)].weight == 0) continue;
                    Vertex* u = vertices + edges[ei].dst;
                    if (u->tree != vt || u->parent == 0) continue;
                    // The distance from u to its tree's root, if it has one.
                    int d = 0;
                    for (;;) {
                        if (u->stamp == stamp) {
                            d += u->dist;
                            break;
                        }
                        ej = u->parent;
                        ++d;
                        if (ej < 0) {
                            if (ej == kOrphan)
                                d = INT_MAX - 1;
                            else {
                                u->stamp = stamp;
                                u->dist = 1;
                            }
                            break;
                        }
                        u = vertices + edges[ej].dst;
                    }
                    if (++d < INT_MAX) {
                        if (d < minDist) {
                            minDist = d;
                            e0 = ei;
                        }
                        for (u = vertices + edges[ei].dst; u->stamp != stamp;
                             u = vertices + edges[u->parent].dst) {
                            u->stamp = stamp;
                            u->dist = --d;
                        }
                    }
                }
                if ((v->parent = e0) > 0) {
                    v->stamp = stamp;
                    v->dist = minDist;
                    continue;
                }
                v->stamp = 0;
                for (ei = v->first; ei != 0; ei = edges[ei].next) {
                    Vertex* u = vertices + edges[ei].dst;
                    ej = u->parent;
                    if (u->tree != vt || !ej) continue;
                    if (edges[ei ^ (vt ^ 1)].weight != 0 && !u->next) {
                        u->next = none;
                        last = last->next = u;
                    }
                    if (ej > 0 && vertices + edges[ej].dst == v) {
                        orphans.push_back(u);
                        u->parent = kOrphan;
                    }
                }
            }
        }
    }

private:
    struct Vertex {
        Vertex* next = nullptr; // in the active list
        int parent = 0;         // edge to the parent, or terminal / orphan / 0 (free)
        int first = 0;          // first edge out
        int stamp = 0;
        int dist = 0;
        double weight = 0; // residual of the source's link (> 0) or the sink's (< 0)
        std::uint8_t tree = 0;
    };
    struct Edge {
        int dst;
        int next;
        double weight;
    };
    std::vector<Vertex> m_vertices;
    std::vector<Edge> m_edges;
};

double squared(const cv::Vec3b& a, const cv::Vec3b& b) {
    const cv::Vec3d d = cv::Vec3d(a) - cv::Vec3d(b);
    return d.dot(d);
}

// The contrast scale: the inverse of twice the mean squared colour step between 8-neighbours.
double contrastScale(const cv::Mat& image) {
    double sum = 0;
    for (int y = 0; y < image.rows; ++y) {
        const cv::Vec3b* row = image.ptr<cv::Vec3b>(y);
        const cv::Vec3b* up = y > 0 ? image.ptr<cv::Vec3b>(y - 1) : nullptr;
        for (int x = 0; x < image.cols; ++x) {
            if (x > 0) sum += squared(row[x], row[x - 1]);
            if (up && x > 0) sum += squared(row[x], up[x - 1]);
            if (up) sum += squared(row[x], up[x]);
            if (up && x + 1 < image.cols) sum += squared(row[x], up[x + 1]);
        }
    }
    if (sum <= std::numeric_limits<double>::epsilon()) return 0;
    return 1.f / (2 * sum / (4 * image.cols * image.rows - 3 * image.cols - 3 * image.rows + 2));
}

// Colours split into columns, so that one colour's distance to a centre is computed four colours
// at a time, each lane with the scalar sum's own operations in its order.
struct ColourColumns {
    explicit ColourColumns(const std::vector<cv::Vec3f>& colours)
        : count(static_cast<int>(colours.size())), padded((count + 3) / 4 * 4), c0(padded), c1(padded),
          c2(padded) {
        for (int i = 0; i < count; ++i) {
            c0[i] = colours[i][0];
            c1[i] = colours[i][1];
            c2[i] = colours[i][2];
        }
        // The padding repeats the last colour: its distances are computed and never read.
        for (int i = count; i < padded; ++i) {
            c0[i] = c0[count - 1];
            c1[i] = c1[count - 1];
            c2[i] = c2[count - 1];
        }
    }

    // ((0 + d0²) + d1²) + d2² in single precision, as OpenCV's squared distance of three floats.
    static float distance(const float* a, const float* b) {
        float d = 0.f, t = a[0] - b[0];
        d += t * t;
        t = a[1] - b[1];
        d += t * t;
        t = a[2] - b[2];
        d += t * t;
        return d;
    }

    cv::v_float32x4 distances(int i, const float* centre) const {
        const cv::v_float32x4 t0 = cv::v_load(&c0[i]) - cv::v_setall_f32(centre[0]);
        const cv::v_float32x4 t1 = cv::v_load(&c1[i]) - cv::v_setall_f32(centre[1]);
        const cv::v_float32x4 t2 = cv::v_load(&c2[i]) - cv::v_setall_f32(centre[2]);
        return t0 * t0 + t1 * t1 + t2 * t2;
    }

    int count, padded;
    std::vector<float> c0, c1, c2;
};

// The k-means++ start: the first centre drawn at random, each next one the best of three drawn in
// proportion to the squared distance from the centres so far.
void startCentres(const ColourColumns& data, const std::vector<cv::Vec3f>& colours, int clusters,
                  cv::RNG& rng, float (*centres)[3]) {
    const int n = data.count;
    std::vector<float> buffer(3 * static_cast<std::size_t>(data.padded));
    float* dist = buffer.data();
    float* best = dist + data.padded;
    float* trial = best + data.padded;
    std::vector<int> chosen(clusters);
    chosen[0] = static_cast<int>(static_cast<unsigned>(rng) % static_cast<unsigned>(n));
    double total = 0;
    for (int i = 0; i < data.padded; i += 4)
        cv::v_store(dist + i, data.distances(i, &colours[chosen[0]][0]));
    for (int i = 0; i < n; ++i)
        total += dist[i];
    for (int k = 1; k < clusters; ++k) {
        double bestSum = DBL_MAX;
        int bestCentre = -1;
        for (int attempt = 0; attempt < 3; ++attempt) {
            double p = static_cast<double>(rng) * total;
            int ci = 0;
            for (; ci < n - 1; ++ci) {
                p -= dist[ci];
                if (p <= 0) break;
            }
            for (int i = 0; i < data.padded; i += 4)
                cv::v_store(trial + i, cv::v_min(data.distances(i, &colours[ci][0]), cv::v_load(dist + i)));
            // Eight at a time in single precision, then added up in double: OpenCV's order.
            double sum = 0;
            int i = 0;
            for (; i + 7 < n; i += 8)
                sum += trial[i] + trial[i + 1] + trial[i + 2] + trial[i + 3] + trial[i + 4] + trial[i + 5] +
                       trial[i + 6] + trial[i + 7];
            for (; i < n; ++i)
                sum += trial[i];
            if (sum < bestSum) {
                bestSum = sum;
                bestCentre = ci;
                std::swap(best, trial);
            }
        }
        if (bestCentre < 0)
            CV_Error(cv::Error::StsNoConv, "k-means: no centre to take (huge or NaN colours)");
        chosen[k] = bestCentre;
        total = bestSum;
        std::swap(dist, best);
    }
    for (int k = 0; k < clusters; ++k)
        for (int j = 0; j < 3; ++j)
            centres[k][j] = colours[chosen[k]][j];
}

} // namespace

std::vector<int> clusterColours(const std::vector<cv::Vec3f>& colours, int clusters, int rounds,
                                cv::RNG& rng) {
    CV_Assert(clusters > 0 && clusters <= kMaxClusters && static_cast<int>(colours.size()) >= clusters);
    const ColourColumns data(colours);
    const int n = data.count;
    if (clusters == 1) rounds = 2;
    rounds = std::clamp(rounds, 2, 100);
    const double settled = static_cast<double>(FLT_EPSILON) * FLT_EPSILON;
    float centres[kMaxClusters][3], previous[kMaxClusters][3];
    int counts[kMaxClusters];
    std::vector<int> labels(data.padded, 0);
    for (int round = 0;;) {
        double shift = round == 0 ? DBL_MAX : 0.0;
        if (round == 0) {
            startCentres(data, colours, clusters, rng, centres);
        } else {
            std::copy(&centres[0][0], &centres[0][0] + 3 * kMaxClusters, &previous[0][0]);
            for (int k = 0; k < clusters; ++k) {
                centres[k][0] = centres[k][1] = centres[k][2] = 0;
                counts[k] = 0;
            }
            // Summed in single precision in the colours' order. Neighbouring colours mostly share a
            // cluster: its sums stay in registers along the run, not written and read back per colour.
            int current = labels[0], run = 0;
            float s0 = 0, s1 = 0, s2 = 0;
            for (int i = 0; i < n; ++i) {
                if (labels[i] != current) {
                    centres[current][0] = s0, centres[current][1] = s1, centres[current][2] = s2;
                    counts[current] += run;
                    current = labels[i], run = 0;
                    s0 = centres[current][0], s1 = centres[current][1], s2 = centres[current][2];
                }
                s0 += data.c0[i], s1 += data.c1[i], s2 += data.c2[i];
                ++run;
            }
            centres[current][0] = s0, centres[current][1] = s1, centres[current][2] = s2;
            counts[current] += run;
            for (int k = 0; k < clusters; ++k) {
                if (counts[k] != 0) continue;
                // An empty cluster takes the colour farthest from the centre of the largest one.
                int largest = 0;
                for (int k1 = 1; k1 < clusters; ++k1)
                    if (counts[largest] < counts[k1]) largest = k1;
                float mean[3];
                const float scale = 1.f / counts[largest];
                for (int j = 0; j < 3; ++j)
                    mean[j] = centres[largest][j] * scale;
                double farthest = 0;
                int far = -1;
                for (int i = 0; i < n; ++i) {
                    if (labels[i] != largest) continue;
                    const double d = ColourColumns::distance(&colours[i][0], mean);
                    if (farthest <= d) farthest = d, far = i;
                }
                --counts[largest];
                ++counts[k];
                labels[far] = k;
                for (int j = 0; j < 3; ++j) {
                    centres[largest][j] -= colours[far][j];
                    centres[k][j] += colours[far][j];
                }
            }
            for (int k = 0; k < clusters; ++k) {
                const float scale = 1.f / counts[k];
                double d = 0;
                for (int j = 0; j < 3; ++j) {
                    centres[k][j] *= scale;
                    const double t = centres[k][j] - previous[k][j];
                    d += t * t;
                }
                shift = std::max(shift, d);
            }
        }
        // The last round's centres keep the labels they were computed from.
        if (++round == rounds || shift <= settled) break;
        cv::v_float32x4 centre[kMaxClusters][3];
        cv::v_int32x4 cluster[kMaxClusters];
        for (int k = 0; k < clusters; ++k) {
            for (int j = 0; j < 3; ++j)
                centre[k][j] = cv::v_setall_f32(centres[k][j]);
            cluster[k] = cv::v_setall_s32(k);
        }
        for (int i = 0; i < data.padded; i += 4) {
            const cv::v_float32x4 x0 = cv::v_load(&data.c0[i]), x1 = cv::v_load(&data.c1[i]),
                                  x2 = cv::v_load(&data.c2[i]);
            auto distance = [&](int k) {
                const cv::v_float32x4 t0 = x0 - centre[k][0], t1 = x1 - centre[k][1], t2 = x2 - centre[k][2];
                return t0 * t0 + t1 * t1 + t2 * t2;
            };
            cv::v_float32x4 nearest = distance(0);
            cv::v_int32x4 label = cluster[0];
            for (int k = 1; k < clusters; ++k) {
                const cv::v_float32x4 d = distance(k);
                const cv::v_float32x4 closer = d < nearest;
                nearest = cv::v_select(closer, d, nearest);
                label = cv::v_select(cv::v_reinterpret_as_s32(closer), cluster[k], label);
            }
            cv::v_store(&labels[i], label);
        }
    }
    labels.resize(n);
    return labels;
}

namespace {

// The two mixtures' start: k-means of each kind's colours, as OpenCV starts them (the same samples
// in the same order, drawn from the calling thread's random generator) when `step` is 1; otherwise
// of every `step`-th colour of each kind.
void startMixtures(const cv::Mat& image, const cv::Mat& labels, int step, Mixture& ground, Mixture& subject) {
    std::vector<cv::Vec3f> groundSamples, subjectSamples;
    int groundSeen = 0, subjectSeen = 0;
    for (int y = 0; y < image.rows; ++y) {
        const cv::Vec3b* row = image.ptr<cv::Vec3b>(y);
        const std::uint8_t* label = labels.ptr<std::uint8_t>(y);
        for (int x = 0; x < image.cols; ++x) {
            const bool ground = isGround(label[x]);
            int& seen = ground ? groundSeen : subjectSeen;
            if (seen++ % step == 0) (ground ? groundSamples : subjectSamples).push_back(cv::Vec3f(row[x]));
        }
    }
    CV_Assert(!groundSamples.empty() && !subjectSamples.empty());
    auto start = [](const std::vector<cv::Vec3f>& samples, Mixture& mixture) {
        const std::vector<int> clusters = clusterColours(
            samples, std::min(kComponents, static_cast<int>(samples.size())), kMeansRounds, cv::theRNG());
        mixture.startLearning();
        for (std::size_t i = 0; i < samples.size(); ++i)
            mixture.add(clusters[i], cv::Vec3d(samples[i]));
        mixture.endLearning();
    };
    start(groundSamples, ground);
    start(subjectSamples, subject);
}

} // namespace

void grabCut(const cv::Mat& image, cv::Mat& labels, int iterations, int sampleStep) {
    CV_Assert(image.type() == CV_8UC3 && labels.type() == CV_8UC1 && labels.size() == image.size());
    Mixture ground, subject;
    if (iterations <= 0) {
        startMixtures(image, labels, std::max(1, sampleStep), ground, subject);
        return;
    }

    const int w = image.cols, h = image.rows;
    // The unsure pixels are the graph's vertices, numbered in row order; the rest stay as they are.
    cv::Mat index(image.size(), CV_32S, cv::Scalar(-1));
    std::vector<cv::Point> unsure;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* label = labels.ptr<std::uint8_t>(y);
        int* id = index.ptr<int>(y);
        for (int x = 0; x < w; ++x)
            if (isUnsure(label[x])) {
                id[x] = static_cast<int>(unsure.size());
                unsure.emplace_back(x, y);
            }
    }

    // The links between 8-neighbours that touch an unsure pixel, as OpenCV weighs them: worked out
    // beside the colour models' start, which draws from this thread's random generator.
    struct Link {
        int to;       // the vertex of an unsure neighbour, or -1
        bool subject; // a sure neighbour's kind
        double weight;
    };
    std::vector<Link> links;
    std::vector<int> firstLink(unsure.size() + 1, 0);
    opencv::Beside linking([&] {
        const double beta = contrastScale(image);
        const double diagonal = kGamma / std::sqrt(2.0f);
        links.reserve(unsure.size() * 8);
        for (std::size_t v = 0; v < unsure.size(); ++v) {
            firstLink[v] = static_cast<int>(links.size());
            const cv::Point p = unsure[v];
            const cv::Vec3b colour = image.at<cv::Vec3b>(p);
            // Each pair once: towards the neighbours before it in row order (left, up-left, up, up-right)
            // and towards sure neighbours after it; unsure ones after it add the pair themselves.
            const cv::Point around[8] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1},
                                         {1, 0},  {1, 1},   {0, 1},  {-1, 1}};
            for (int k = 0; k < 8; ++k) {
                const cv::Point q = p + around[k];
                if (q.x < 0 || q.y < 0 || q.x >= w || q.y >= h) continue;
                const int to = index.at<int>(q);
                if (k >= 4 && to >= 0) continue;
                const double gamma = (around[k].x != 0 && around[k].y != 0) ? diagonal : kGamma;
                const double weight = gamma * std::exp(-beta * squared(colour, image.at<cv::Vec3b>(q)));
                links.push_back({to, !isGround(labels.at<std::uint8_t>(q)), weight});
            }
        }
        firstLink[unsure.size()] = static_cast<int>(links.size());
    });
    startMixtures(image, labels, std::max(1, sampleStep), ground, subject);
    linking.join();

    cv::Mat components(image.size(), CV_32S);
    std::vector<double> groundCost(unsure.size()), subjectCost(unsure.size());
    for (int round = 0; round < iterations; ++round) {
        // Each pixel's component in its kind's mixture; the mixtures learnt again from them.
        cv::parallel_for_(cv::Range(0, h), [&](const cv::Range& rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                const cv::Vec3b* row = image.ptr<cv::Vec3b>(y);
                const std::uint8_t* label = labels.ptr<std::uint8_t>(y);
                int* out = components.ptr<int>(y);
                for (int x = 0; x < w; ++x)
                    out[x] = (isGround(label[x]) ? ground : subject).component(cv::Vec3d(row[x]));
            }
        });
        ground.startLearning();
        subject.startLearning();
        for (int y = 0; y < h; ++y) {
            const cv::Vec3b* row = image.ptr<cv::Vec3b>(y);
            const std::uint8_t* label = labels.ptr<std::uint8_t>(y);
            const int* ci = components.ptr<int>(y);
            for (int x = 0; x < w; ++x)
                (isGround(label[x]) ? ground : subject).add(ci[x], cv::Vec3d(row[x]));
        }
        ground.endLearning();
        subject.endLearning();
        if (unsure.empty()) continue;

        // The graph of the unsure pixels: a sure neighbour's link joins the pixel's terminal link
        // (cut when the pixel takes the other kind).
        // Each pixel's cost of either kind (ten densities and two logarithms) on every core first.
        const int count = static_cast<int>(unsure.size());
        cv::parallel_for_(cv::Range(0, (count + kCostBatch - 1) / kCostBatch), [&](const cv::Range& batches) {
            for (int v = batches.start * kCostBatch; v < std::min(count, batches.end * kCostBatch); ++v) {
                const cv::Vec3d colour(image.at<cv::Vec3b>(unsure[v]));
                groundCost[v] = -std::log(ground.density(colour));
                subjectCost[v] = -std::log(subject.density(colour));
            }
        });
        Graph graph(static_cast<int>(unsure.size()), static_cast<int>(links.size()));
        for (std::size_t v = 0; v < unsure.size(); ++v) {
            graph.addTerminalWeights(static_cast<int>(v), groundCost[v], subjectCost[v]);
            for (int l = firstLink[v]; l < firstLink[v + 1]; ++l) {
                const Link& link = links[l];
                if (link.to >= 0)
                    graph.addEdges(static_cast<int>(v), link.to, link.weight, link.weight);
                else if (link.subject)
                    graph.addTerminalWeights(static_cast<int>(v), link.weight, 0);
                else
                    graph.addTerminalWeights(static_cast<int>(v), 0, link.weight);
            }
        }
        graph.maxFlow();
        for (std::size_t v = 0; v < unsure.size(); ++v)
            labels.at<std::uint8_t>(unsure[v]) =
                graph.onSourceSide(static_cast<int>(v)) ? cv::GC_PR_FGD : cv::GC_PR_BGD;
    }
}

} // namespace platform::ml::salient
