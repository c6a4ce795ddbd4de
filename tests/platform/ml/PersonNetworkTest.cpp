#include "platform/foundation/Dispatch.h"
#include "platform/ml/FaceDetector.h"
#include "platform/ml/PersonSegmentationNetwork.h"
#include "platform/ml/PersonSegmenter.h"
#include "platform/ml/TfliteNetwork.h"
#include "tests/platform/ml/MlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

using namespace platform::ml;

namespace {

// The subject (dark) pixels of a subject-dark mask as 0/255.
cv::Mat subjectPixels(const GreyMask& mask) {
    cv::Mat view(mask.height(), mask.width(), CV_8U, const_cast<std::uint8_t*>(mask.data()));
    return view < 128;
}

std::shared_ptr<const PersonSegmentationNetwork> installedNetwork(std::string* why) {
    return PersonSegmenter::sharedNetwork(why);
}

#define REQUIRE_PERSON_MODEL(network)                                                                        \
    std::string whyMissing;                                                                                  \
    auto network = installedNetwork(&whyMissing);                                                            \
    if (!network)                                                                                            \
    GTEST_SKIP() << "person-segmentation model not installed (run scripts/setup): " << whyMissing

} // namespace

TEST(PersonNetworkTest, AstronautMatchesTracedOutline) {
    REQUIRE_PERSON_MODEL(network);
    auto photo = mltest::samplePhoto("astronaut.png");
    ASSERT_TRUE(photo);
    PersonSegmenter segmenter(SubjectSegmenter::shared(), network);
    auto result = segmenter.segment(photo, MaskPolarity::SubjectDark);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->fromNetwork);
    ASSERT_EQ(result->mask.width(), 512);
    const cv::Mat traced =
        mltest::tracedOutline(std::string(ML_FIXTURES_DIR) + "/astronaut_person.polygon", cv::Size(512, 512));
    const double iou = mltest::intersectionOverUnion(subjectPixels(result->mask), traced);
    std::cout << "astronaut person IoU against the traced outline: " << iou << "\n";
    EXPECT_GE(iou, 0.90);
    // Subject dark: the face is dark, the flag corner light.
    EXPECT_LT(result->mask.mean(190, 90, 70, 70), 30);
    EXPECT_GT(result->mask.mean(0, 0, 60, 200), 220);

    // A wide photo goes through the landscape model: the same person on a stretched background.
    cv::Mat bgr = cv::imread(std::string(TINTORA_RESOURCES_DIR) + "/SamplePhotos/astronaut.png");
    cv::Mat wide;
    cv::copyMakeBorder(bgr, wide, 0, 0, 256, 256, cv::BORDER_REPLICATE);
    auto wideResult = segmenter.segment(mltest::fromBgr(wide), MaskPolarity::SubjectDark);
    ASSERT_TRUE(wideResult);
    EXPECT_TRUE(wideResult->fromNetwork);
    cv::Mat wideTraced = cv::Mat::zeros(wide.size(), CV_8U);
    traced.copyTo(wideTraced(cv::Rect(256, 0, 512, 512)));
    EXPECT_GE(mltest::intersectionOverUnion(subjectPixels(wideResult->mask), wideTraced), 0.85);
}

// The person is fitted to the photo's edges at the photo's own size and in its upright layout: a
// large photo, and a photo stored on its side. Either polarity is the other's
// complement.
TEST(PersonNetworkTest, MaskFollowsThePhotoAtItsSizeAndOrientation) {
    REQUIRE_PERSON_MODEL(network);
    const cv::Mat bgr = cv::imread(std::string(TINTORA_RESOURCES_DIR) + "/SamplePhotos/astronaut.png");
    ASSERT_FALSE(bgr.empty());
    PersonSegmenter segmenter(SubjectSegmenter::shared(), network);
    cv::Mat large, sideways;
    cv::resize(bgr, large, cv::Size(2048, 2048), 0, 0, cv::INTER_CUBIC);
    cv::rotate(bgr, sideways, cv::ROTATE_90_COUNTERCLOCKWISE);
    const struct {
        const char* name;
        platform::graphics::ImagePtr photo;
        cv::Size upright;
    } cases[] = {
        {"2048x2048", mltest::fromBgr(large), cv::Size(2048, 2048)},
        {"stored sideways",
         mltest::fromBgr(sideways)->withOrientation(platform::graphics::Orientation::Right),
         cv::Size(512, 512)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dark = segmenter.segment(c.photo, MaskPolarity::SubjectDark);
        ASSERT_TRUE(dark);
        EXPECT_TRUE(dark->fromNetwork);
        ASSERT_EQ(cv::Size(dark->mask.width(), dark->mask.height()), c.upright);
        cv::Mat traced;
        cv::resize(mltest::tracedOutline(std::string(ML_FIXTURES_DIR) + "/astronaut_person.polygon",
                                         cv::Size(512, 512)),
                   traced, c.upright, 0, 0, cv::INTER_NEAREST);
        EXPECT_GE(mltest::intersectionOverUnion(subjectPixels(dark->mask), traced), 0.90);
        auto light = segmenter.segment(c.photo, MaskPolarity::SubjectLight);
        ASSERT_TRUE(light);
        const cv::Mat darkView(c.upright, CV_8U, const_cast<std::uint8_t*>(dark->mask.data()));
        const cv::Mat lightView(c.upright, CV_8U, const_cast<std::uint8_t*>(light->mask.data()));
        cv::Mat sum;
        cv::add(darkView, lightView, sum, cv::noArray(), CV_16U);
        double lo = 0, hi = 0;
        cv::minMaxLoc(sum, &lo, &hi);
        EXPECT_GE(lo, 254);
        EXPECT_LE(hi, 256);
    }
}

// The face check is handed to the pool while the person is drawn. With every pool thread held by
// other work the caller must run the check itself rather than wait for a pool that never gets to it.
TEST(PersonNetworkTest, ConfirmsThePersonWhileThePoolIsBusy) {
    REQUIRE_PERSON_MODEL(network);
    auto photo = mltest::samplePhoto("astronaut.png");
    ASSERT_TRUE(photo);
    PersonSegmenter segmenter(SubjectSegmenter::shared(), network);
    namespace dispatch = platform::foundation::dispatch;
    // The default pool has a thread per core, two at least.
    const int poolThreads = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    std::mutex mutex;
    std::condition_variable changed;
    int holding = 0;
    bool released = false;
    for (int i = 0; i < poolThreads; ++i)
        dispatch::global().async([&] {
            std::unique_lock lock(mutex);
            ++holding;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holding == poolThreads; });
    }
    auto result = segmenter.segment(photo, MaskPolarity::SubjectDark);
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    dispatch::waitForBackgroundWork();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->fromNetwork);
}

// At any size the person is the edge-fitting coefficients, upscaled bilinearly, applied to the guide's
// grey. On a flat guide that is the bilinear upscale of the drawing at the coefficients' own size
// (where neither is clamped to a byte): the upscale must hold at sizes that are no multiple of
// anything and on both guide paths (the stored colour read as it is, and a photo stored on its side,
// turned grey first).
TEST(PersonNetworkTest, DrawingAtAnySizeIsTheUpscaledCoefficientsOnTheGuide) {
    REQUIRE_PERSON_MODEL(network);
    auto photo = mltest::samplePhoto("astronaut.png");
    ASSERT_TRUE(photo);
    const auto found = network->find(*photo);
    ASSERT_TRUE(found);
    // A square photo fills the square network's input.
    const int side = network->squareNetwork().inputWidth();
    const cv::Size size(1001, 777);
    for (const std::uint8_t level : {std::uint8_t(70), std::uint8_t(200)}) {
        SCOPED_TRACE(int(level));
        const GreyMask small = PersonSegmentationNetwork::draw(
            *mltest::solidImage(side, side, {level, level, level}), *found, MaskPolarity::SubjectLight);
        ASSERT_EQ(small.width(), side);
        const cv::Mat smallView(side, side, CV_8U, const_cast<std::uint8_t*>(small.data()));
        cv::Mat expected, unclamped;
        cv::resize(smallView, expected, size, 0, 0, cv::INTER_LINEAR);
        // Pixels whose coefficients and their neighbours' give a value inside the byte's range.
        cv::erode((smallView > 0) & (smallView < 255), unclamped, cv::Mat::ones(3, 3, CV_8U));
        cv::resize(unclamped, unclamped, size, 0, 0, cv::INTER_NEAREST);
        ASSERT_GT(cv::countNonZero(unclamped), 5000);
        const struct {
            const char* name;
            platform::graphics::ImagePtr guide;
        } guides[] = {
            {"stored upright", mltest::solidImage(size.width, size.height, {level, level, level})},
            {"stored sideways", mltest::solidImage(size.height, size.width, {level, level, level})
                                    ->withOrientation(platform::graphics::Orientation::Right)},
        };
        for (const auto& g : guides) {
            SCOPED_TRACE(g.name);
            const GreyMask drawn =
                PersonSegmentationNetwork::draw(*g.guide, *found, MaskPolarity::SubjectLight);
            ASSERT_EQ(cv::Size(drawn.width(), drawn.height()), size);
            cv::Mat difference;
            cv::absdiff(cv::Mat(size, CV_8U, const_cast<std::uint8_t*>(drawn.data())), expected, difference);
            double worst = 0;
            cv::minMaxLoc(difference, nullptr, &worst, nullptr, nullptr, unclamped);
            EXPECT_LE(worst, 1);
        }
    }
}

// No confirmed person: the subject segmentation decides, handed whatever the network found when that
// is at least 1 % of the photo (the cup, the cat) as a faceless find, unseeded when the network found
// nothing.
TEST(PersonNetworkTest, PhotosWithoutPersonGetTheSubjectSegmentation) {
    REQUIRE_PERSON_MODEL(network);
    PersonSegmenter segmenter(SubjectSegmenter::shared(), network);
    const struct {
        const char* name;
        bool seeded;
        bool centredSubject;
    } cases[] = {
        {"coffee.png", true, true},
        {"chelsea.png", true, true},
        {"rocket.jpg", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto photo = mltest::samplePhoto(c.name);
        ASSERT_TRUE(photo);
        auto result = segmenter.segment(photo, MaskPolarity::SubjectDark);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->fromNetwork);
        auto found = network->segmentAtWorkingSize(*photo, MaskPolarity::SubjectDark);
        ASSERT_TRUE(found);
        EXPECT_FALSE(found->faceInPerson);
        EXPECT_EQ(found->personFraction >= PersonSegmenter::kMinPersonFraction, c.seeded);
        auto subject = c.seeded
                           ? SubjectSegmenter::shared().mask(photo, found->mask, MaskPolarity::SubjectDark, 0,
                                                             0, SureSubjectSource::FacelessPerson)
                           : SubjectSegmenter::shared().mask(photo, MaskPolarity::SubjectDark);
        ASSERT_TRUE(subject);
        EXPECT_EQ(result->mask.pixels(), subject->pixels());
        if (!c.centredSubject) continue;
        const int w = result->mask.width(), h = result->mask.height();
        EXPECT_LT(result->mask.mean(w * 3 / 8, h * 3 / 8, w / 4, h / 4), result->mask.mean(0, 0, w, h / 10));
    }
    // Grown from the network's find, the cat keeps the top of its head, at least as much of it as
    // the unseeded segmentation keeps.
    auto cat = mltest::samplePhoto("chelsea.png");
    auto seeded = segmenter.segment(cat, MaskPolarity::SubjectDark);
    auto unseeded = SubjectSegmenter::shared().mask(cat, MaskPolarity::SubjectDark);
    ASSERT_TRUE(seeded && unseeded);
    EXPECT_LT(seeded->mask.mean(120, 15, 120, 40), 40);
    EXPECT_LE(seeded->mask.mean(120, 15, 120, 40), unseeded->mean(120, 15, 120, 40));
}

// Whether a face confirms the person must not hang on the photo's size or shape: the face search
// works on a small copy, and the cascade is sensitive to the exact pixels it is given.
TEST(PersonNetworkTest, FaceCheckHoldsAcrossPhotoShapes) {
    REQUIRE_PERSON_MODEL(network);
    const struct {
        const char* name;
        bool person;
    } photos[] = {
        {"astronaut.png", true},
        {"coffee.png", false},
        {"chelsea.png", false},
        {"rocket.jpg", false},
    };
    for (const auto& p : photos) {
        const cv::Mat bgr = cv::imread(std::string(TINTORA_RESOURCES_DIR) + "/SamplePhotos/" + p.name);
        ASSERT_FALSE(bgr.empty()) << p.name;
        cv::Mat camera, large, wide, tall;
        cv::resize(bgr, camera, cv::Size(2048, 1536), 0, 0, cv::INTER_CUBIC);
        const double f = 2048.0 / std::max(bgr.cols, bgr.rows);
        cv::resize(bgr, large, cv::Size(), f, f, cv::INTER_CUBIC);
        cv::copyMakeBorder(bgr, wide, 0, 0, bgr.cols / 2, bgr.cols / 2, cv::BORDER_REPLICATE);
        cv::copyMakeBorder(bgr, tall, bgr.rows / 4, bgr.rows / 4, 0, 0, cv::BORDER_REPLICATE);
        const std::pair<const char*, const cv::Mat*> shapes[] = {
            {"as stored", &bgr}, {"4:3 at 2048x1536", &camera}, {"longer side 2048", &large}, {"wide", &wide},
            {"tall", &tall},
        };
        for (const auto& [shape, pixels] : shapes) {
            SCOPED_TRACE(std::string(p.name) + ", " + shape);
            auto found = network->segmentAtWorkingSize(*mltest::fromBgr(*pixels), MaskPolarity::SubjectDark);
            ASSERT_TRUE(found);
            EXPECT_EQ(found->personFraction >= PersonSegmenter::kMinPersonFraction && found->faceInPerson,
                      p.person);
        }
    }
}

// Faces a portrait check already found on the same photo confirm the person when one lies
// inside it, without a second search; faces kept for other pixels, or outside the person,
// leave the photo's own search to answer (the cup has no face of its own).
TEST(PersonNetworkTest, FacesFoundBeforeOnTheSamePhotoConfirmThePerson) {
    REQUIRE_PERSON_MODEL(network);
    auto cup = mltest::samplePhoto("coffee.png");
    ASSERT_TRUE(cup);
    auto found = network->locate(*cup);
    ASSERT_TRUE(found);
    // The points most inside and most outside the drawn person (in photo pixels).
    const GreyMask drawn = PersonSegmentationNetwork::draw(*cup, *found, MaskPolarity::SubjectLight);
    ASSERT_FALSE(drawn.empty());
    const int r = 2;
    std::optional<platform::graphics::Point> inside, outside;
    double most = -1, least = 256;
    for (int y = r; y + r < drawn.height(); y += 4)
        for (int x = r; x + r < drawn.width(); x += 4) {
            const double m = drawn.mean(x - r, y - r, 2 * r + 1, 2 * r + 1);
            if (m > most) most = m, inside = platform::graphics::Point{x + 0.5, y + 0.5};
            if (m < least) least = m, outside = platform::graphics::Point{x + 0.5, y + 0.5};
        }
    ASSERT_GT(most, 160);
    ASSERT_LT(least, 50);
    auto faceAt = [](std::optional<platform::graphics::Point> p) {
        FaceObservation face;
        face.bounds = platform::graphics::Rect(p->x - 10, p->y - 10, 20, 20);
        return std::vector<FaceObservation>{face};
    };
    const auto& faces = FaceDetector::shared();
    const auto sameCup = cup->withScale(1.0); // the same pixels, as the mask's caller hands them on
    const auto otherCup = mltest::samplePhoto("coffee.png");
    const auto sideways = cup->withOrientation(platform::graphics::Orientation::Right);
    const struct {
        const char* what;
        platform::graphics::ImagePtr kept;
        std::optional<platform::graphics::Point> at;
        bool confirmed;
    } cases[] = {
        {"a face inside the person", sameCup, inside, true},
        {"a face outside the person", sameCup, outside, false},
        {"faces of other pixels", otherCup, inside, false},
        {"faces of the pixels turned", sideways, inside, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        faces.keepFacesFound(c.kept, faceAt(c.at));
        EXPECT_EQ(network->confirmFace(*cup, *found), c.confirmed);
        faces.takeFacesFound(*c.kept); // nothing left for the next case
    }
    // Given up once used.
    faces.keepFacesFound(sameCup, faceAt(inside));
    EXPECT_TRUE(network->confirmFace(*cup, *found));
    EXPECT_FALSE(network->confirmFace(*cup, *found));
}

TEST(PersonNetworkTest, BrokenModelFilesFallBackToTheSubjectSegmentation) {
    platform_test::TempDir dir;
    const std::string folder = dir.path().string();
    const struct {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"missing", {}, "cannot be read"},
        {"wrong magic", std::string(64, 'x'), "wrong magic"},
        {"truncated", std::string("\x10\x00\x00\x00TFL3\x08\x00", 10), "out of bounds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir.path() / PersonSegmentationNetwork::kSquareModel);
        if (!c.bytes.empty()) std::ofstream(dir.path() / PersonSegmentationNetwork::kSquareModel) << c.bytes;
        std::string error;
        EXPECT_FALSE(PersonSegmentationNetwork::load(folder, &error));
        EXPECT_NE(error.find(PersonSegmentationNetwork::kSquareModel), std::string::npos) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Without a network the person path is the subject segmentation's.
    PersonSegmenter segmenter(SubjectSegmenter::shared(), nullptr);
    auto photo = mltest::samplePhoto("coffee.png");
    auto result = segmenter.segment(photo, MaskPolarity::SubjectDark);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->fromNetwork);
    EXPECT_EQ(result->mask.pixels(),
              SubjectSegmenter::shared().mask(photo, MaskPolarity::SubjectDark)->pixels());
}
