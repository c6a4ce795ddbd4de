#include "platform/ml/SegmentationModel.h"
#include "platform/foundation/Log.h"
#include "platform/ml/SubjectSegmenter.h"

#include "MlTestSupport.h"
#include "TinyOnnx.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::ml;
using platform::graphics::Orientation;

namespace {

const std::vector<std::int64_t> kInput{1, 3, 320, 320};

std::string sigmoidModel() {
    return tinyonnx::model({"Sigmoid", {}}, kInput, kInput);
}

// The value the runner must produce for a solid colour through Sigmoid: the red plane comes
// first (RGB order), normalised with red's mean and deviation.
int expectedSigmoid(double red) {
    double x = (red / 255.0 - 0.485) / 0.229;
    return static_cast<int>(std::lround(255.0 / (1.0 + std::exp(-x))));
}

} // namespace

TEST(SegmentationModelTest, RunsAGeneratedNetworkAtPhotoSizeInBothPolarities) {
    platform_test::TempDir dir("tintora-ml");
    dir.write("tiny.onnx", sigmoidModel());
    std::string error;
    auto model = SegmentationModel::load("tiny", dir.path().string(), {}, &error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->path(), (dir / "tiny.onnx").string());

    auto photo = mltest::solidImage(64, 48, {/*r*/ 200, /*g*/ 100, /*b*/ 50});
    auto light = model->predict(*photo, MaskPolarity::SubjectLight);
    ASSERT_TRUE(light);
    EXPECT_EQ(light->width(), 64);
    EXPECT_EQ(light->height(), 48);
    EXPECT_NEAR(light->at(0, 0), expectedSigmoid(200), 1);
    EXPECT_NEAR(light->at(63, 47), expectedSigmoid(200), 1);

    auto dark = model->predict(*photo, MaskPolarity::SubjectDark, 10, 7);
    ASSERT_TRUE(dark);
    EXPECT_EQ(dark->width(), 10);
    EXPECT_EQ(dark->height(), 7);
    EXPECT_EQ(dark->polarity(), MaskPolarity::SubjectDark);
    EXPECT_NEAR(dark->at(5, 3), 255 - expectedSigmoid(200), 1);
}

TEST(SegmentationModelTest, OutputShapesAndRanges) {
    struct Case {
        const char* name;
        tinyonnx::Node node;
        std::vector<std::int64_t> output;
        SegmentationModel::OutputRange range;
        int modelW, modelH;
        int expected; // for a solid (b 50, g 100, r 200) photo
    };
    // Means of the three normalised planes, for the ReduceMean case.
    double nr = (200 / 255.0 - 0.485) / 0.229, ng = (100 / 255.0 - 0.456) / 0.224,
           nb = (50 / 255.0 - 0.406) / 0.225;
    int reduced = static_cast<int>(std::lround(127.5 * (nr + ng + nb) / 3 + 127.5));
    const Case cases[] = {
        {"sigmoid keeps the input size",
         {"Sigmoid", {}},
         kInput,
         SegmentationModel::OutputRange::ZeroToOne,
         320,
         320,
         expectedSigmoid(200)},
        {"half-size output",
         {"AveragePool", {{"kernel_shape", {2, 2}}, {"strides", {2, 2}}}},
         {1, 3, 160, 160},
         SegmentationModel::OutputRange::MinusOneToOne,
         160,
         160,
         // a raw normalised red plane of ~1.31 clamps to white
         255},
        {"single-channel output",
         {"ReduceMean", {{"axes", {1}}, {"keepdims", {1}, true}}},
         {1, 1, 320, 320},
         SegmentationModel::OutputRange::MinusOneToOne,
         320,
         320,
         reduced},
    };
    platform_test::TempDir dir("tintora-ml");
    auto photo = mltest::solidImage(30, 20, {200, 100, 50});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.write("m.onnx", tinyonnx::model(c.node, kInput, c.output)).string();
        SegmentationModel::Options options;
        options.outputRange = c.range;
        std::string error;
        auto model = SegmentationModel::loadFile(path, options, &error);
        ASSERT_TRUE(model) << error;
        auto mask = model->predictAtModelSize(*photo, MaskPolarity::SubjectLight);
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->width(), c.modelW);
        EXPECT_EQ(mask->height(), c.modelH);
        EXPECT_NEAR(mask->at(c.modelW / 2, c.modelH / 2), c.expected, 1);
    }
}

TEST(SegmentationModelTest, MapFollowsTheDisplayedOrientation) {
    platform_test::TempDir dir("tintora-ml");
    dir.write("tiny.onnx", sigmoidModel());
    auto model = SegmentationModel::load("tiny", dir.path().string());
    ASSERT_TRUE(model);
    // Stored: left half white, right half black. Displayed turned clockwise: white on top.
    std::vector<std::uint8_t> px(80 * 40 * 4, 255);
    for (int y = 0; y < 40; ++y)
        for (int x = 40; x < 80; ++x)
            for (int k = 0; k < 3; ++k)
                px[(y * 80 + x) * 4 + k] = 0;
    auto photo =
        platform::graphics::Image::create(80, 40, std::move(px))->withOrientation(Orientation::Right);
    auto mask = model->predict(*photo, MaskPolarity::SubjectLight);
    ASSERT_TRUE(mask);
    ASSERT_EQ(mask->width(), 40);
    ASSERT_EQ(mask->height(), 80);
    EXPECT_NEAR(mask->at(20, 5), expectedSigmoid(255), 2);
    EXPECT_NEAR(mask->at(20, 75), expectedSigmoid(0), 2);
}

TEST(SegmentationModelTest, MissingOrBrokenFilesMeanNoModel) {
    platform_test::TempDir dir("tintora-ml");
    std::string good = sigmoidModel();
    struct Case {
        const char* name;
        std::string resource;
        std::string bytes; // not written when empty and `write` is false
        bool write;
    };
    const Case cases[] = {
        {"absent", "absent", "", false},
        {"empty file", "empty", "", true},
        {"garbage", "garbage", std::string("\x08\x07\x3a\xff\xff\xff\xff\x0f not a model", 20), true},
        {"truncated", "truncated", good.substr(0, good.size() / 2), true},
        {"unknown operator", "unknownop", tinyonnx::model({"NoSuchOperator", {}}, kInput, kInput), true},
        {"no map out", "nomap",
         tinyonnx::model({"ReduceMean", {{"axes", {1, 2, 3}}, {"keepdims", {0}, true}}}, kInput, {1}), true},
        {"path outside the folder", "../escape", "", false},
    };
    std::vector<std::string> logged;
    platform::foundation::log::setSink([&](auto, const std::string& line) { logged.push_back(line); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.write) dir.write(c.resource + ".onnx", c.bytes);
        std::string error;
        EXPECT_FALSE(SegmentationModel::load(c.resource, dir.path().string(), {}, &error));
        EXPECT_FALSE(error.empty());

        SubjectSegmenter::Options options;
        options.modelName = c.resource;
        options.resourcesDir = dir.path().string();
        const std::size_t linesBefore = logged.size();
        SubjectSegmenter segmenter(options);
        EXPECT_FALSE(segmenter.hasModel());
        // No model is the usual case: the log names no file that nothing supplies.
        if (!c.write) {
            for (std::size_t i = linesBefore; i < logged.size(); ++i)
                EXPECT_EQ(logged[i].find(".onnx"), std::string::npos) << logged[i];
        }
        // The segmenter still answers, through the fallback.
        auto mask = segmenter.mask(mltest::solidImage(20, 20, {9, 9, 9}), MaskPolarity::SubjectDark);
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->at(10, 10), 255);
    }
    platform::foundation::log::setSink({});
}

// The installed network answers where its map is decisive; where most of what it calls subject it is
// unsure of, the model-free fallback answers instead (a featureless photo: no subject).
TEST(SegmentationModelTest, SegmenterPrefersAnInstalledModelWhereItIsDecisive) {
    platform_test::TempDir dir("tintora-ml");
    dir.write("u2netp.onnx", sigmoidModel());
    SubjectSegmenter::Options options;
    options.resourcesDir = dir.path().string();
    options.fallback.useFaces = false;
    SubjectSegmenter segmenter(options);
    ASSERT_TRUE(segmenter.hasModel());
    ASSERT_GT(expectedSigmoid(255), 230); // sure subject everywhere
    ASSERT_LT(expectedSigmoid(200), 230); // subject everywhere, but unsure of all of it
    struct Case {
        const char* name;
        std::uint8_t red;
        int expected; // in the subject-light mask, anywhere
    } cases[] = {{"decisive map: the network's subject", 255, 255},
                 {"unsure map: the fallback's answer", 200, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mask = segmenter.mask(mltest::solidImage(16, 16, {c.red, 100, 50}), MaskPolarity::SubjectLight);
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->width(), 16);
        EXPECT_NEAR(mask->at(8, 8), c.expected, 1);
        auto dark = segmenter.mask(mltest::solidImage(16, 16, {c.red, 100, 50}), MaskPolarity::SubjectDark);
        ASSERT_TRUE(dark);
        EXPECT_NEAR(dark->at(8, 8), 255 - c.expected, 1);
    }
    EXPECT_FALSE(segmenter.mask(nullptr, MaskPolarity::SubjectLight));
}

// A map is an answer only where it calls a fair share of the photo subject: a speck (under a
// thousandth of the map, sure both ways) is no subject, and the fallback answers instead; a fair
// square is the network's answer. The network here passes the red plane through, read from -1
// to 1: black is sure ground, white sure subject.
TEST(SegmentationModelTest, ASpeckIsNoSubjectTheNetworkIsSureOf) {
    platform_test::TempDir dir("tintora-ml");
    dir.write("u2netp.onnx", tinyonnx::model({"AveragePool", {{"kernel_shape", {1, 1}}, {"strides", {1, 1}}}},
                                             kInput, kInput));
    SubjectSegmenter::Options options;
    options.resourcesDir = dir.path().string();
    options.model.outputRange = SegmentationModel::OutputRange::MinusOneToOne;
    options.fallback.useFaces = false;
    SubjectSegmenter segmenter(options);
    ASSERT_TRUE(segmenter.hasModel());
    const struct {
        const char* name;
        int side; // of the white square in a black 320 x 320 photo, the network's own size
        bool networkAnswers;
    } cases[] = {{"a 4 x 4 speck: 16 of the map's 102,400 pixels", 4, false}, {"a 96 x 96 square", 96, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto photo = mltest::solidImage(320, 320, {0, 0, 0});
        std::vector<std::uint8_t> px = photo->pixels();
        for (int y = 160 - c.side / 2; y < 160 + c.side / 2; ++y)
            for (int x = 160 - c.side / 2; x < 160 + c.side / 2; ++x)
                std::fill_n(&px[(std::size_t(y) * 320 + x) * 4], 4, 255);
        bool unsure = false;
        platform::foundation::log::setSink([&](auto, const std::string& line) {
            if (line.find("the network is unsure") != std::string::npos) unsure = true;
        });
        auto mask = segmenter.mask(platform::graphics::Image::create(320, 320, std::move(px)),
                                   MaskPolarity::SubjectLight);
        platform::foundation::log::setSink({});
        ASSERT_TRUE(mask);
        EXPECT_EQ(unsure, !c.networkAnswers);
    }
}
