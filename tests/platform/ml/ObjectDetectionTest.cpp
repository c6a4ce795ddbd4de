#include "platform/graphics/ImageUtils.h"
#include "platform/ml/ObjectDetectionNetwork.h"
#include "platform/ml/PersonSegmenter.h"
#include "platform/ml/SalientObjectDetector.h"
#include "platform/ml/SubjectSegmenter.h"
#include "tests/platform/ml/MlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace platform::ml;

namespace {

namespace fs = std::filesystem;

const std::string kSubjects = std::string(SUBJECT_FIXTURES_DIR);

#define REQUIRE_DETECTOR(network)                                                                            \
    std::string whyMissing;                                                                                  \
    auto network = ObjectDetectionNetwork::shared(&whyMissing);                                              \
    if (!network) GTEST_SKIP() << "object-detection model not installed (run scripts/setup): " << whyMissing

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

// The graph read by our own reader finds what the package's own graph finds: the reference is the
// package's graph run by its own runtime on this photo, stretched to the graph's own input as here.
TEST(ObjectDetectionTest, FindsWhatThePackagesOwnGraphFinds) {
    REQUIRE_DETECTOR(shared);
    std::string why;
    auto network = ObjectDetectionNetwork::load({}, &why, 0);
    ASSERT_TRUE(network) << why;
    ASSERT_EQ(network->inputSide(), 512);
    auto photo = mltest::fromBgr(cv::imread(kSubjects + "/squirrel_branch.jpg"));
    ASSERT_TRUE(photo);
    const auto found = network->detect(*photo, 0.1, 4);
    const struct {
        double score, left, top, right, bottom; // box in the 512-pixel input
    } expected[] = {
        {0.2062, 117.70, 118.29, 369.47, 505.55},
        {0.1787, 117.26, 119.72, 372.41, 504.30},
        {0.1703, 118.76, 118.70, 375.47, 499.53},
        {0.1029, 296.75, 104.50, 508.21, 504.60},
    };
    ASSERT_EQ(found.size(), std::size(expected));
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].classId, 14); // a bird: the nearest of its classes to a squirrel
        EXPECT_NEAR(found[i].score, expected[i].score, 1e-3);
        EXPECT_NEAR(found[i].left * 512, expected[i].left, 0.5);
        EXPECT_NEAR(found[i].top * 512, expected[i].top, 0.5);
        EXPECT_NEAR(found[i].right * 512, expected[i].right, 0.5);
        EXPECT_NEAR(found[i].bottom * 512, expected[i].bottom, 0.5);
    }
}

// A missing or damaged model is refused with a reason naming what is wrong; nothing crashes.
TEST(ObjectDetectionTest, RefusesMissingAndDamagedModels) {
    REQUIRE_DETECTOR(network);
    const fs::path installed = ObjectDetectionNetwork::defaultModelDir();
    const std::string graph = readText(installed / "centernet.json");
    const std::string weights = readText(installed / "centernet.bin");
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    const struct {
        const char* name;
        std::string graph, weights; // empty graph: no files at all
        const char* reason;
    } cases[] = {
        {"no files", "", "", "cannot be read"},
        {"weights cut short", graph, weights.substr(0, weights.size() / 2), "shorter than the graph says"},
        {"weights too long", graph, weights + "xx", "longer than the graph says"},
        {"graph not JSON", graph.substr(0, graph.size() / 3), weights, "not JSON"},
        {"an operation we do not read", replaced(graph, "\"op\":\"Relu6\"", "\"op\":\"Gelu\""), weights,
         "unsupported operation Gelu"},
        {"weights in another file", replaced(graph, "\"centernet.bin\"", "\"other.bin\""), weights,
         "must be the one file"},
    };
    std::string why;
    EXPECT_EQ(ObjectDetectionNetwork::load({}, &why, 300), nullptr);
    EXPECT_NE(why.find("cannot run at 300 pixels"), std::string::npos) << why;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform_test::TempDir dir;
        if (!c.graph.empty()) {
            writeText(dir.path() / "centernet.json", c.graph);
            writeText(dir.path() / "centernet.bin", c.weights);
        }
        std::string why;
        EXPECT_EQ(ObjectDetectionNetwork::load(dir.path().string(), &why), nullptr);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

// The person network also answers to apples, flower beds and leaves. Its faceless find stands as
// sure subject only where the detector reports a person or an animal holding most of it; the
// caller's own sure subject is kept whatever the detector sees.
TEST(ObjectDetectionTest, AFacelessPersonFindStandsOnlyWhereThePhotoHoldsAPersonOrAnimal) {
    REQUIRE_DETECTOR(network);
    const SalientObjectDetector detector(SalientObjectOptions{}, &FaceDetector::shared(), network);
    const struct {
        const char* photo;
        double left, top, right, bottom; // the find, as shares of the photo
        SureSubjectSource source;
        bool kept;
    } cases[] = {
        // Ground beside a red flower, where the detector sees no person or animal.
        {"flower_garden", 0.0, 0.0, 0.3, 0.3, SureSubjectSource::FacelessPerson, false},
        {"flower_garden", 0.0, 0.0, 0.3, 0.3, SureSubjectSource::Caller, true},
        // Ground beside a cat's head, inside the box the detector draws round the cat: the find stands.
        {"cat_chelsea", 0.82, 0.05, 0.95, 0.3, SureSubjectSource::FacelessPerson, true},
        {"cat_chelsea", 0.82, 0.05, 0.95, 0.3, SureSubjectSource::Caller, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.photo) +
                     (c.source == SureSubjectSource::Caller ? " caller" : " faceless"));
        const cv::Mat bgr = cv::imread(kSubjects + "/" + c.photo + ".jpg");
        ASSERT_FALSE(bgr.empty());
        const cv::Rect find(cvRound(c.left * bgr.cols), cvRound(c.top * bgr.rows),
                            cvRound((c.right - c.left) * bgr.cols), cvRound((c.bottom - c.top) * bgr.rows));
        GreyMask sure(bgr.cols, bgr.rows, 0, MaskPolarity::SubjectLight);
        for (int y = find.y; y < find.br().y; ++y)
            for (int x = find.x; x < find.br().x; ++x)
                sure.data()[static_cast<std::size_t>(y) * bgr.cols + x] = 255;
        auto mask =
            detector.detect(*mltest::fromBgr(bgr), sure, MaskPolarity::SubjectLight, 0, 0, nullptr, c.source);
        ASSERT_TRUE(mask);
        const cv::Mat coloured(mask->height(), mask->width(), CV_8U, mask->data());
        const double inColour = double(cv::countNonZero(coloured(find) >= 128)) / find.area();
        if (c.kept)
            EXPECT_GE(inColour, 0.75);
        else
            EXPECT_LE(inColour, 0.1);
    }
}

namespace {

// One photo of the real-photo set as the automatic mask coloured it.
struct RealPhotoScore {
    std::string name;
    bool heldOut = false; // named heldout_*: a second set nobody tunes on
    double iou = 0;
    double subjectShare = 0; // of the hand-checked subject, the share in colour
    double groundShare = 0;  // of the rest, the share in colour
};

// The longer side of the copy of a picked photo that the app masks (the picker's copy, made larger
// from a smaller photo too).
constexpr int kAppSide = 2048;

// `bgr` as the app masks it: scaled as the picker scales a picked photo, `side` pixels along its longer
// side and the shorter one rounded down.
platform::graphics::ImagePtr atAppSize(const cv::Mat& bgr, int side) {
    const double w = bgr.cols, h = bgr.rows;
    int width = side, height = static_cast<int>(std::floor(side * h / w));
    if (height > side) width = static_cast<int>(std::floor(side * w / h)), height = side;
    return platform::graphics::ImageUtils::resize(mltest::fromBgr(bgr), std::max(width, 1),
                                                  std::max(height, 1));
}

// The automatic mask of every photo of the real-photo set through `people` (the app's road: faces to
// the person network, the rest to the subject segmenter), scored against its hand-checked mask. Each
// photo is masked at the size the app masks it (its picked copy), and the mask read at the hand-checked
// mask's size: a photo may be kept larger than its mask (the plant's, at the size it was published).
// The table is printed, so that a change shows what it gains and loses photo by photo.
std::vector<RealPhotoScore> scoreRealPhotos(const PersonSegmenter& people) {
    std::set<fs::path> photos; // in name order, so the printout reads the same on every machine
    for (const auto& entry : fs::directory_iterator(kSubjects))
        if (entry.path().extension() == ".jpg") photos.insert(entry.path());
    std::vector<RealPhotoScore> scores;
    std::printf("%-22s %6s %8s %8s\n", "photo", "IoU", "subject", "ground"); // shares in colour
    for (const auto& path : photos) {
        RealPhotoScore score;
        score.name = path.stem().string();
        score.heldOut = score.name.rfind("heldout_", 0) == 0;
        SCOPED_TRACE(score.name);
        const cv::Mat bgr = cv::imread(path.string());
        const cv::Mat truth =
            cv::imread(kSubjects + "/" + score.name + ".mask.png", cv::IMREAD_GRAYSCALE) >= 128;
        EXPECT_FALSE(bgr.empty());
        EXPECT_FALSE(truth.empty());
        if (bgr.empty() || truth.empty()) continue;
        // The same framing: a larger photo is its mask's photo at a larger size.
        EXPECT_NEAR(double(bgr.cols) / bgr.rows, double(truth.cols) / truth.rows, 0.01);
        const auto photo = atAppSize(bgr, kAppSide);
        auto result = people.segment(photo, MaskPolarity::SubjectLight);
        EXPECT_TRUE(result);
        if (!result) continue;
        EXPECT_EQ(result->mask.width(), photo->pixelWidth());
        cv::Mat weight;
        cv::resize(cv::Mat(result->mask.height(), result->mask.width(), CV_8U,
                           const_cast<std::uint8_t*>(result->mask.data())),
                   weight, truth.size(), 0, 0, cv::INTER_AREA);
        const cv::Mat coloured = weight >= 128;
        score.iou = mltest::intersectionOverUnion(coloured, truth);
        score.subjectShare = double(cv::countNonZero(coloured & truth)) / cv::countNonZero(truth);
        score.groundShare = double(cv::countNonZero(coloured & ~truth)) / cv::countNonZero(~truth);
        std::printf("%-22s %6.3f %8.2f %8.2f\n", score.name.c_str(), score.iou, score.subjectShare,
                    score.groundShare);
        scores.push_back(score);
    }
    return scores;
}

// Mean IoU of the first set (heldOut false) or the held-out one, after checking the set is whole.
double meanIou(const std::vector<RealPhotoScore>& scores, bool heldOut) {
    double sum = 0;
    int count = 0;
    for (const auto& s : scores)
        if (s.heldOut == heldOut) sum += s.iou, ++count;
    EXPECT_EQ(count, heldOut ? 10 : 20);
    return count ? sum / count : 0;
}

} // namespace

// The automatic mask on real photos without the salient-object network, each with a subject and a
// hand-checked mask: the detector's box seeds the object where it is sure of one, the salient-object
// rules answer elsewhere (inside the box where it covers most of the photo), and people go to the
// person network as before. The held-out mean is held on its own, so a rule that only fits the first
// set shows as a gap between the two.
TEST(ObjectDetectionTest, SubjectMasksOnRealPhotos) {
    REQUIRE_DETECTOR(network);
    SubjectSegmenter::Options options;
    options.modelName = "";
    options.objects = network;
    const SubjectSegmenter segmenter(options);
    const PersonSegmenter people(segmenter, PersonSegmenter::sharedNetwork());
    // Small subjects in busy or open ground, an animal the detector is unsure of, and animals whose
    // boxes cover most of the photo (the salient rules decide, the box bounds and trims them): most of
    // each in colour, little of the ground.
    const std::set<std::string> detected = {"ladybird",    "kite_sky",       "squirrel_branch",
                                            "flower_moss", "butterfly_leaf", "robin"};
    // Boxes covering most of the photo trim the rules' subject: the handlebar the robin stands on and
    // the leaf behind the butterfly, which run out of the box, stay grey.
    const std::set<std::string> trimmed = {"butterfly_leaf", "robin"};
    const auto scores = scoreRealPhotos(people);
    for (const auto& s : scores) {
        SCOPED_TRACE(s.name);
        if (detected.count(s.name)) {
            EXPECT_GE(s.subjectShare, 0.8);
            EXPECT_LE(s.groundShare, 0.15);
        }
        if (trimmed.count(s.name)) {
            EXPECT_LE(s.groundShare, 0.1);
        }
    }
    const double first = meanIou(scores, false), heldOut = meanIou(scores, true);
    std::printf("mean IoU: first set %.3f, held-out set %.3f\n", first, heldOut);
    // At the size the app masks (0.789 and 0.563 when this was set; the 320-px photos themselves gave
    // 0.824 and 0.450 before the rules' colours were worked out exactly).
    EXPECT_GE(first, 0.78);
    EXPECT_GE(heldOut, 0.55);
}

// The same photos with the salient-object network installed: its map is the subject wherever it is
// decisive about one; where it is unsure (a close-up filling the frame, a leaf among leaves) the
// detector and the rules answer as above, held to the region around what the map is still sure of
// (the maple leaf's lobes, where the rules colour the fallen leaves around it too). The network was
// trained on real photos, and it carries over to the held-out set where the rules do not.
TEST(ObjectDetectionTest, SalientNetworkMasksOnRealPhotos) {
    REQUIRE_DETECTOR(network);
    SubjectSegmenter::Options options;
    options.objects = network;
    const SubjectSegmenter segmenter(options);
    if (!segmenter.hasModel())
        GTEST_SKIP() << "salient-object network not installed (run scripts/setup): "
                     << segmenter.modelError();
    const PersonSegmenter people(segmenter, PersonSegmenter::sharedNetwork());
    // Small subjects in busy or open ground and animals with their perch: most of each in colour,
    // little of the ground.
    const std::set<std::string> inClutter = {"ladybird",       "kite_sky", "squirrel_branch", "flower_moss",
                                             "butterfly_leaf", "robin",    "leaf_fallen"};
    const auto scores = scoreRealPhotos(people);
    for (const auto& s : scores) {
        SCOPED_TRACE(s.name);
        if (inClutter.count(s.name)) {
            EXPECT_GE(s.subjectShare, 0.8);
            EXPECT_LE(s.groundShare, 0.15);
        }
    }
    const double first = meanIou(scores, false), heldOut = meanIou(scores, true);
    std::printf("mean IoU: first set %.3f, held-out set %.3f\n", first, heldOut);
    // At the size the app masks (0.856 and 0.765 when this was set; the 320-px photos themselves gave
    // 0.859 and 0.713 before the unsure map held the rules). The network is decisive about the plant on
    // the desk there and keeps only its pot and clip (run again on the part of the photo around them, it
    // marks the same): neither the detector (which boxes only the pot) nor the rules (which also flood the
    // ground around a dandelion) tell that case apart from a whole subject.
    EXPECT_GE(first, 0.85);
    EXPECT_GE(heldOut, 0.76);
}
