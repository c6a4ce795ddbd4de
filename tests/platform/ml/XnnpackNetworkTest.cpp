// The XNNPACK runner against OpenCV's DNN module on the same ONNX files: a small generated graph
// that uses every operation the runner builds (at an odd size, where pooling and resizing round),
// and the installed salient-object network on real photos.

#include "platform/ml/opencv/XnnpackNetwork.h"
#include "platform/ml/SegmentationModel.h"
#include "platform/ml/opencv/OnnxModel.h"

#include "MlTestSupport.h"
#include "TinyOnnx.h"

#include <gtest/gtest.h>
#include <opencv2/dnn.hpp>

#include <cmath>
#include <filesystem>
#include <random>

using namespace platform::ml;
using platform::ml::opencv::OnnxModel;
using platform::ml::opencv::XnnpackNetwork;

namespace {

OnnxModel parsed(const std::string& bytes) {
    std::string error;
    auto model = OnnxModel::parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &error);
    EXPECT_TRUE(model) << error;
    return model ? std::move(*model) : OnnxModel{};
}

std::vector<float> randomValues(std::size_t n, std::mt19937& random) {
    std::uniform_real_distribution<float> value(-0.5f, 0.5f);
    std::vector<float> v(n);
    for (float& x : v)
        x = value(random);
    return v;
}

// Every operation the runner builds, in the forms a salient-object network uses them: convolutions
// with padding, dilation, stride and a fused or separate ReLU (3×3 ones wide enough for Winograd's
// method, reading and writing shares of a concatenation, among them), ceil-mode max pooling, a resize back to
// another tensor's size worked out through Shape/Slice/Concat, concatenations fed by layers, by the
// graph's input and by a tensor two of them take, an addition and the sigmoid.
std::string everyOperationGraph(std::int64_t height, std::int64_t width) {
    std::mt19937 random(7);
    tinyonnx::Graph g("x", {1, 3, height, width});
    auto conv = [&](const std::string& in, const std::string& out, std::int64_t inC, std::int64_t outC, int k,
                    std::vector<tinyonnx::Attribute> attributes) {
        g.weight(out + ".w", {outC, inC, k, k},
                 randomValues(static_cast<std::size_t>(outC * inC * k * k), random));
        g.weight(out + ".b", {outC}, randomValues(static_cast<std::size_t>(outC), random));
        attributes.push_back({"kernel_shape", {k, k}});
        g.node("Conv", {in, out + ".w", out + ".b"}, out, attributes);
    };
    conv("x", "c1", 3, 8, 3, {{"pads", {1, 1, 1, 1}}});
    g.node("Relu", {"c1"}, "r1");
    conv("r1", "c2", 8, 8, 3, {{"pads", {2, 2, 2, 2}}, {"dilations", {2, 2}}});
    g.node("Relu", {"c2"}, "r2");
    g.node("MaxPool", {"r2"}, "p", {{"kernel_shape", {2, 2}}, {"strides", {2, 2}}, {"ceil_mode", {1}, true}});
    conv("p", "c3", 8, 6, 3, {{"pads", {1, 1, 1, 1}}});
    g.node("Shape", {"r1"}, "shape");
    g.constant("two", tinyonnx::int64Tensor({1}, {2}));
    g.constant("four", tinyonnx::int64Tensor({1}, {4}));
    g.node("Slice", {"shape", "two", "four"}, "size");
    g.constant("batchAndChannels", tinyonnx::int64Tensor({2}, {1, 6}));
    g.node("Concat", {"batchAndChannels", "size"}, "sizes", {{"axis", {0}, true}});
    g.constant("none", tinyonnx::floatTensor("", {0}, {}));
    g.node(
        "Resize", {"c3", "none", "none", "sizes"}, "u",
        {{"mode", {}, false, "linear"}, {"coordinate_transformation_mode", {}, false, "pytorch_half_pixel"}});
    g.node("Concat", {"u", "r1", "x"}, "cat", {{"axis", {1}, true}});
    conv("cat", "c4", 17, 4, 1, {});
    conv("r1", "c5", 8, 4, 3, {{"pads", {1, 1, 1, 1}}});
    g.node("Add", {"c4", "c5"}, "a");
    g.node("Relu", {"a"}, "ra");
    conv("r1", "c7", 8, 16, 3, {{"pads", {1, 1, 1, 1}}});
    g.node("Relu", {"c7"}, "r7");
    conv("r7", "c8", 16, 16, 3, {{"pads", {1, 1, 1, 1}}});
    g.node("Concat", {"ra", "a", "r7", "c8"}, "cat2", {{"axis", {1}, true}});
    conv("cat2", "c6", 40, 1, 3, {{"pads", {1, 1, 1, 1}}, {"strides", {1, 1}}});
    g.node("Sigmoid", {"c6"}, "y");
    return g.model("y", {1, 1, height, width});
}

// The two runners of one file.
struct Runners {
    std::unique_ptr<XnnpackNetwork> fast;
    cv::dnn::Net reference;

    Runners(const std::string& path, const OnnxModel& model, int height, int width, bool winograd = true) {
        std::string error;
        fast = XnnpackNetwork::build(model, height, width, &error, 0, winograd);
        EXPECT_TRUE(fast) << error;
        reference = cv::dnn::readNetFromONNX(path);
    }

    // The largest difference between their first channels on the same planar input.
    float largestDifference(const cv::Mat& blob) {
        if (!fast) return INFINITY;
        const int height = blob.size[2], width = blob.size[3], channels = blob.size[1];
        const float* planes = blob.ptr<float>();
        float* in = fast->input();
        for (int i = 0; i < height * width; ++i)
            for (int c = 0; c < channels; ++c)
                in[i * channels + c] = planes[c * height * width + i];
        std::vector<float> map(static_cast<std::size_t>(fast->outputHeight()) * fast->outputWidth());
        EXPECT_TRUE(fast->run(map.data()));

        reference.setInput(blob);
        const cv::Mat expected = reference.forward(reference.getUnconnectedOutLayersNames().front());
        EXPECT_EQ(expected.size[2], fast->outputHeight());
        EXPECT_EQ(expected.size[3], fast->outputWidth());
        float largest = 0;
        const float* r = expected.ptr<float>();
        for (std::size_t i = 0; i < map.size(); ++i)
            largest = std::max(largest, std::abs(r[i] - map[i]));
        return largest;
    }
};

} // namespace

TEST(XnnpackNetworkTest, EveryOperationMatchesOpenCv) {
    platform_test::TempDir dir("tintora-xnn");
    const struct { int height, width; } sizes[] = {{37, 29}, {32, 32}};
    for (const auto& size : sizes)
        for (const bool winograd : {true, false}) {
            SCOPED_TRACE(std::to_string(size.height) + "x" + std::to_string(size.width) +
                         (winograd ? " with Winograd's 3x3 layers" : " on XNNPACK alone"));
            const std::string bytes = everyOperationGraph(size.height, size.width);
            const std::string path = dir.write("every.onnx", bytes).string();
            cv::Mat blob(std::vector<int>{1, 3, size.height, size.width}, CV_32F);
            cv::randu(blob, -2.0, 2.0);
            const float difference =
                Runners(path, parsed(bytes), size.height, size.width, winograd).largestDifference(blob);
            RecordProperty("largest_difference", std::to_string(difference));
            // Winograd's transforms round differently from a direct sum: a few units in the fifth place.
            EXPECT_LT(difference, winograd ? 5e-5f : 1e-5f);
        }
}

// Bilinear resizes up and down in each of ONNX's coordinate transformations, on more channels than one
// vector holds (a 1×1 layer mixes them all into the map compared).
TEST(XnnpackNetworkTest, ResizesMatchOpenCvInEveryCoordinateMode) {
    platform_test::TempDir dir("tintora-xnn");
    const struct { int inHeight, inWidth, outHeight, outWidth; } changes[] = {{7, 5, 16, 11}, {16, 11, 7, 5}};
    const char* modes[] = {"half_pixel", "pytorch_half_pixel", "align_corners", "asymmetric"};
    constexpr std::int64_t kChannels = 6;
    std::mt19937 random(11);
    for (const auto& change : changes)
        for (const char* mode : modes) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(change.inHeight) + "x" +
                         std::to_string(change.inWidth) + " to " + std::to_string(change.outHeight) + "x" +
                         std::to_string(change.outWidth));
            tinyonnx::Graph g("x", {1, kChannels, change.inHeight, change.inWidth});
            g.constant("none", tinyonnx::floatTensor("", {0}, {}));
            g.constant("sizes",
                       tinyonnx::int64Tensor({4}, {1, kChannels, change.outHeight, change.outWidth}));
            g.node("Resize", {"x", "none", "none", "sizes"}, "u",
                   {{"mode", {}, false, "linear"}, {"coordinate_transformation_mode", {}, false, mode}});
            g.weight("m.w", {1, kChannels, 1, 1}, randomValues(kChannels, random));
            g.node("Conv", {"u", "m.w"}, "y", {{"kernel_shape", {1, 1}}});
            const std::string bytes = g.model("y", {1, 1, change.outHeight, change.outWidth});
            const std::string path = dir.write("resize.onnx", bytes).string();
            cv::Mat blob(std::vector<int>{1, kChannels, change.inHeight, change.inWidth}, CV_32F);
            cv::randu(blob, -2.0, 2.0);
            EXPECT_LT(Runners(path, parsed(bytes), change.inHeight, change.inWidth).largestDifference(blob),
                      1e-5f);
        }
}

// The installed salient-object network (skipped without it) on photos: the map XNNPACK makes is
// OpenCV's, to float rounding.
TEST(XnnpackNetworkTest, SalientNetworkMatchesOpenCvOnPhotos) {
    const std::string path = SegmentationModel::modelPath("u2netp");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "salient-object network not installed (run scripts/setup)";
    std::string error;
    auto model = OnnxModel::readFile(path, &error);
    ASSERT_TRUE(model) << error;
    Runners runners(path, *model, 320, 320);
    for (const char* name : {"robin.jpg", "flower_moss.jpg"}) {
        SCOPED_TRACE(name);
        cv::Mat bgr = cv::imread(std::string(SUBJECT_FIXTURES_DIR) + "/" + name, cv::IMREAD_COLOR);
        ASSERT_FALSE(bgr.empty());
        cv::Mat blob =
            cv::dnn::blobFromImage(bgr, 1.0 / 255.0, cv::Size(320, 320), cv::Scalar(), true, false);
        const float difference = runners.largestDifference(blob);
        std::cout << name << ": largest difference from OpenCV's map " << difference << "\n";
        RecordProperty(std::string("largest_difference_") + name, std::to_string(difference));
        EXPECT_LT(difference, 1e-3f);
    }

    // Through the model interface: the same mask as OpenCV's runner, and XNNPACK is what loads.
    SegmentationModel::Options onOpenCv;
    onOpenCv.runner = SegmentationRunner::OpenCvDnn;
    auto fast = SegmentationModel::loadFile(path, {}, &error);
    auto reference = SegmentationModel::loadFile(path, onOpenCv, &error);
    ASSERT_TRUE(fast && reference) << error;
    EXPECT_EQ(fast->runner(), SegmentationRunner::Xnnpack);
    EXPECT_EQ(reference->runner(), SegmentationRunner::OpenCvDnn);
    auto photo =
        mltest::fromBgr(cv::imread(std::string(SUBJECT_FIXTURES_DIR) + "/robin.jpg", cv::IMREAD_COLOR));
    auto a = fast->predictAtModelSize(*photo, MaskPolarity::SubjectDark);
    auto b = reference->predictAtModelSize(*photo, MaskPolarity::SubjectDark);
    ASSERT_TRUE(a && b);
    int largest = 0;
    for (std::size_t i = 0; i < a->pixels().size(); ++i)
        largest = std::max(largest, std::abs(int(a->pixels()[i]) - int(b->pixels()[i])));
    EXPECT_LE(largest, 1);
}

// A graph the runner does not build still loads, on OpenCV's runner, unless XNNPACK was asked for;
// the reason names what is missing.
TEST(XnnpackNetworkTest, GraphsItCannotBuildFallBackToOpenCv) {
    platform_test::TempDir dir("tintora-xnn");
    const std::vector<std::int64_t> shape{1, 3, 320, 320};
    const std::string path =
        dir.write("pool.onnx",
                  tinyonnx::model({"AveragePool", {{"kernel_shape", {2, 2}}, {"strides", {2, 2}}}}, shape,
                                  {1, 3, 160, 160}))
            .string();
    std::string error;
    EXPECT_FALSE(XnnpackNetwork::build(
        parsed(tinyonnx::model({"AveragePool", {{"kernel_shape", {2, 2}}}}, shape, {1, 3, 319, 319})), 320,
        320, &error));
    EXPECT_NE(error.find("AveragePool"), std::string::npos) << error;

    auto model = SegmentationModel::loadFile(path, {}, &error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->runner(), SegmentationRunner::OpenCvDnn);
    SegmentationModel::Options onlyXnnpack;
    onlyXnnpack.runner = SegmentationRunner::Xnnpack;
    EXPECT_FALSE(SegmentationModel::loadFile(path, onlyXnnpack, &error));
    EXPECT_NE(error.find("AveragePool"), std::string::npos) << error;

    // A graph fixed to another input size is not forced onto it.
    EXPECT_FALSE(
        XnnpackNetwork::build(parsed(tinyonnx::model({"Sigmoid", {}}, shape, shape)), 160, 160, &error));
}

// A file cut anywhere inside its graph is refused with a reason, never read past its end.
TEST(XnnpackNetworkTest, TruncatedOrCorruptFilesAreRefused) {
    const std::string bytes = everyOperationGraph(9, 9);
    const std::size_t opsetBytes = 6; // the opset entry after the graph: without it the file still reads
    for (std::size_t n = 0; n + opsetBytes < bytes.size(); ++n) {
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        std::string error;
        EXPECT_FALSE(OnnxModel::parse(cut.data(), cut.size(), &error)) << "cut to " << n << " bytes";
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(XnnpackNetwork::build(parsed(bytes.substr(0, bytes.size() - opsetBytes)), 9, 9, nullptr));

    // A tensor whose data does not fill its shape.
    tinyonnx::Graph g("x", {1, 3, 8, 8});
    g.weight("w", {1, 3, 3, 3}, std::vector<float>(26, 0.1f));
    g.node("Conv", {"x", "w"}, "y");
    std::string error;
    const std::string short_ = g.model("y", {1, 1, 6, 6});
    EXPECT_FALSE(
        OnnxModel::parse(reinterpret_cast<const std::uint8_t*>(short_.data()), short_.size(), &error));
    EXPECT_NE(error.find("does not match its shape"), std::string::npos) << error;

    // Shapes that would ask for gigabytes of tensors are refused before anything is allocated.
    tinyonnx::Graph huge("x", {1, 3, 4096, 4096});
    huge.weight("w", {16, 3, 1, 1}, std::vector<float>(48, 0.1f));
    huge.node("Conv", {"x", "w"}, "y", {{"kernel_shape", {1, 1}}});
    EXPECT_FALSE(XnnpackNetwork::build(parsed(huge.model("y", {1, 16, 4096, 4096})), 4096, 4096, &error));
    EXPECT_NE(error.find("too much memory"), std::string::npos) << error;
}
