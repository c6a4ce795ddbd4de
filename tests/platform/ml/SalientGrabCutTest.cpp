// Our GrabCut against OpenCV's on real photos: the same labels, pixel for pixel, whatever the share
// of unsure pixels, the number of rounds or the layout of the picture in memory; close to them from
// its quicker start; its k-means against OpenCV's; and the work it runs beside the caller's.

#include "platform/ml/opencv/SalientGrabCut.h"
#include "platform/ml/opencv/Beside.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <string>

namespace {

cv::Mat subjectPhoto(const std::string& name, cv::Size size) {
    const cv::Mat bgr = cv::imread(std::string(SUBJECT_FIXTURES_DIR) + "/" + name, cv::IMREAD_COLOR);
    if (bgr.empty()) return {};
    cv::Mat small;
    cv::resize(bgr, small, size, 0, 0, cv::INTER_AREA);
    return small;
}

// Labels as a network's map seeds them: sure subject inside an ellipse, sure ground outside a larger
// one, unsure between (`band` pixels wide), split at the middle ellipse into probable subject and
// probable ground.
cv::Mat ellipseSeeds(cv::Size size, double share, int band) {
    const cv::Point centre(size.width / 2, size.height / 2);
    const cv::Size axes(static_cast<int>(share * size.width / 2), static_cast<int>(share * size.height / 2));
    cv::Mat labels(size, CV_8U, cv::Scalar(cv::GC_BGD));
    cv::ellipse(labels, centre, axes + cv::Size(band, band), 0, 0, 360, cv::Scalar(cv::GC_PR_BGD),
                cv::FILLED);
    cv::ellipse(labels, centre, axes, 0, 0, 360, cv::Scalar(cv::GC_PR_FGD), cv::FILLED);
    cv::ellipse(labels, centre, axes - cv::Size(band, band), 0, 0, 360, cv::Scalar(cv::GC_FGD), cv::FILLED);
    return labels;
}

cv::Mat openCvCut(const cv::Mat& image, const cv::Mat& seeds, int iterations) {
    cv::theRNG().state = 0x5eed5eedULL;
    cv::Mat labels = seeds.clone(), ground, subject;
    cv::grabCut(image, labels, cv::Rect(), ground, subject, iterations, cv::GC_INIT_WITH_MASK);
    return labels;
}

cv::Mat ourCut(const cv::Mat& image, const cv::Mat& seeds, int iterations, int sampleStep = 1) {
    cv::theRNG().state = 0x5eed5eedULL;
    cv::Mat labels = seeds.clone();
    platform::ml::salient::grabCut(image, labels, iterations, sampleStep);
    return labels;
}

} // namespace

TEST(SalientGrabCutTest, LabelsAreOpenCvsWhateverTheUnsureShare) {
    struct Case {
        const char* photo;
        double share; // of the photo inside the middle ellipse
        int band;     // unsure pixels each side of it
        int iterations;
    };
    // A thin band (most of the graph sure), a wide one, all rounds counts the stages use, and a
    // subject whose colours the ground shares.
    const Case cases[] = {
        {"ladybird.jpg", 0.5, 2, 1},        {"ladybird.jpg", 0.5, 2, 3},
        {"robin.jpg", 0.6, 12, 2},          {"heldout_motorcycle.jpg", 0.8, 25, 2},
        {"squirrel_branch.jpg", 0.4, 8, 1}, {"plant_desk.jpg", 0.7, 30, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.photo) + " band " + std::to_string(c.band) + " rounds " +
                     std::to_string(c.iterations));
        const cv::Mat photo = subjectPhoto(c.photo, cv::Size(200, 150));
        ASSERT_FALSE(photo.empty());
        const cv::Mat seeds = ellipseSeeds(photo.size(), c.share, c.band);
        const cv::Mat expected = openCvCut(photo, seeds, c.iterations);
        const cv::Mat ours = ourCut(photo, seeds, c.iterations);
        EXPECT_EQ(cv::countNonZero(expected != ours), 0);
        // The cut did decide something: some unsure pixels changed kind.
        EXPECT_GT(cv::countNonZero(expected != seeds), 0);
    }
}

TEST(SalientGrabCutTest, APartOfALargerPictureAndEdgeCases) {
    const cv::Mat photo = subjectPhoto("kite_sky.jpg", cv::Size(240, 180));
    ASSERT_FALSE(photo.empty());
    // A region of interest: rows that are not contiguous in memory.
    const cv::Mat part = photo(cv::Rect(30, 20, 160, 120));
    const cv::Mat seeds = ellipseSeeds(part.size(), 0.5, 10);
    EXPECT_EQ(cv::countNonZero(openCvCut(part, seeds, 2) != ourCut(part, seeds, 2)), 0);

    // No unsure pixel: nothing to decide.
    cv::Mat sure = seeds.clone();
    sure.setTo(cv::GC_BGD, sure == cv::GC_PR_BGD);
    sure.setTo(cv::GC_FGD, sure == cv::GC_PR_FGD);
    EXPECT_EQ(cv::countNonZero(ourCut(part, sure, 2) != sure), 0);

    // No pixel of one kind: refused as OpenCV refuses it.
    const cv::Mat allGround(part.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
    EXPECT_THROW(openCvCut(part, allGround, 1), cv::Exception);
    EXPECT_THROW(ourCut(part, allGround, 1), cv::Exception);
}

// Started from every fourth pixel of each kind, the colour models settle nearly the outline OpenCV's
// start settles where the subject's colours stand apart from the ground's (where they share colours,
// as on the potted plant among leaves, the two starts may part more: the real-photo tests judge the
// masks there), and a kind with fewer pixels than the step still counts.
TEST(SalientGrabCutTest, AQuickStartSettlesNearlyTheSameOutline) {
    const struct {
        const char* photo;
        double share;
        int band;
    } cases[] = {{"robin.jpg", 0.6, 12},
                 {"heldout_motorcycle.jpg", 0.8, 25},
                 {"squirrel_branch.jpg", 0.4, 8},
                 {"cat_chelsea.jpg", 0.6, 10},
                 {"apple.jpg", 0.7, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.photo);
        const cv::Mat photo = subjectPhoto(c.photo, cv::Size(200, 150));
        ASSERT_FALSE(photo.empty());
        const cv::Mat seeds = ellipseSeeds(photo.size(), c.share, c.band);
        const cv::Mat unsure = (seeds == cv::GC_PR_BGD) | (seeds == cv::GC_PR_FGD);
        const cv::Mat expected = openCvCut(photo, seeds, 1);
        const cv::Mat quick = ourCut(photo, seeds, 1, 4);
        EXPECT_LE(cv::countNonZero(expected != quick), 0.02 * cv::countNonZero(unsure));
    }

    // One sure subject pixel among ground: the subject's model is learnt from it.
    const cv::Mat photo = subjectPhoto("kite_sky.jpg", cv::Size(80, 60));
    ASSERT_FALSE(photo.empty());
    cv::Mat seeds(photo.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
    seeds.at<std::uint8_t>(30, 40) = cv::GC_FGD;
    EXPECT_EQ(cv::countNonZero(ourCut(photo, seeds, 1, 4) != openCvCut(photo, seeds, 1)), 0);
}

// The colour models' k-means start gives cv::kmeans's labels from the same random draws: on a photo's
// colours of either size the cuts start from, on colours so few that clusters come out empty and
// take the farthest colour, with a single cluster, and with as many colours as clusters.
TEST(SalientGrabCutTest, ColourClustersAreOpenCvsKMeans) {
    auto colours = [](const cv::Mat& image) {
        std::vector<cv::Vec3f> out;
        for (int y = 0; y < image.rows; ++y)
            for (int x = 0; x < image.cols; ++x)
                out.emplace_back(image.at<cv::Vec3b>(y, x));
        return out;
    };
    auto openCvClusters = [](std::vector<cv::Vec3f> samples, int k, std::uint64_t seed) {
        cv::theRNG().state = seed;
        cv::Mat labels;
        cv::kmeans(cv::Mat(static_cast<int>(samples.size()), 3, CV_32F, &samples[0][0]), k, labels,
                   cv::TermCriteria(cv::TermCriteria::COUNT, 10, 0.0), 0, cv::KMEANS_PP_CENTERS);
        return std::vector<int>(labels.begin<int>(), labels.end<int>());
    };
    auto ourClusters = [](const std::vector<cv::Vec3f>& samples, int k, std::uint64_t seed) {
        cv::RNG rng(seed);
        return platform::ml::salient::clusterColours(samples, k, 10, rng);
    };

    const cv::Mat robin = subjectPhoto("robin.jpg", cv::Size(200, 150));
    const cv::Mat plant = subjectPhoto("plant_desk.jpg", cv::Size(97, 61));
    ASSERT_FALSE(robin.empty());
    ASSERT_FALSE(plant.empty());
    // Three colours, each many times over, split five ways.
    std::vector<cv::Vec3f> few;
    for (int i = 0; i < 301; ++i)
        few.emplace_back(i % 3 == 0   ? cv::Vec3f(10, 200, 30)
                         : i % 3 == 1 ? cv::Vec3f(250, 0, 0)
                                      : cv::Vec3f(0, 0, 5));
    const std::vector<cv::Vec3f> robinColours = colours(robin);
    const std::vector<cv::Vec3f> five(robinColours.begin(), robinColours.begin() + 5);
    const struct {
        const char* what;
        std::vector<cv::Vec3f> samples;
        int k;
    } cases[] = {{"robin", robinColours, 5},
                 {"plant", colours(plant), 5},
                 {"three colours", few, 5},
                 {"one cluster", colours(plant), 1},
                 {"as many as clusters", five, 5}};
    for (const auto& c : cases)
        for (const std::uint64_t seed : {0x5eed5eedULL, 42ULL, 0xffffffffULL}) {
            SCOPED_TRACE(std::string(c.what) + " seed " + std::to_string(seed));
            EXPECT_EQ(ourClusters(c.samples, c.k, seed), openCvClusters(c.samples, c.k, seed));
        }
}

// Work beside the caller's: its answer is there after `join`, what it threw is thrown by `join`, and
// an object that ends unjoined (the caller's own step threw first) still waits for it.
TEST(SalientGrabCutTest, WorkBesideIsJoinedAndItsFailureThrownAgain) {
    int answer = 0;
    platform::ml::opencv::Beside adding([&] { answer = 6 * 7; });
    adding.join();
    EXPECT_EQ(answer, 42);

    platform::ml::opencv::Beside failing(
        [] { throw cv::Exception(cv::Error::StsError, "beside", "", "", 0); });
    EXPECT_THROW(failing.join(), cv::Exception);
    EXPECT_NO_THROW(failing.join()); // thrown once

    bool done = false;
    {
        platform::ml::opencv::Beside unjoined([&] { done = true; });
    }
    EXPECT_TRUE(done);
}
