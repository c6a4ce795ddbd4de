// The files of one save are encoded side by side on the global pool; what lands on disk must
// not depend on that.

#include "ProjectsFixture.h"

#include "projects/services/ProjectImageWriter.h"
#include "projects/services/TintoraProject.h"

#include "platform/ui/Screen.h"

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"

#include <map>
#include <random>
#include <sys/stat.h>

using namespace tintora;
using namespace tintora::testing;
using platform::graphics::ImageCodec;
using platform::graphics::ImageFormat;
using platform::graphics::ImageUtils;
namespace dispatch = platform::foundation::dispatch;

namespace {

// A render as the selective-colour editor hands it over: a noisy photo-like picture, large
// enough that its PNG is deflated in several row bands.
platform::graphics::ImagePtr saveTestRender(unsigned seed = 3) {
    const int w = 640, h = 480;
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x / 3 + (rng() & 7));
            p[1] = static_cast<std::uint8_t>(y / 2 + (rng() & 3));
            p[2] = static_cast<std::uint8_t>((x + y) / 5);
            p[3] = 255;
        }
    return platform::graphics::Image::create(w, h, std::move(px));
}

// The bytes of the project's files by their suffix ("_edited.png", ...).
std::map<std::string, std::vector<std::uint8_t>> saveTestFilesOf(const ProjectPtr& project) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (auto& entry : fs::directory_iterator(platform::foundation::Sandbox::documents())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(project->guid(), 0) != 0) continue;
        std::vector<std::uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(ImageCodec::readFile(entry.path().string(), bytes, error)) << error;
        files[name.substr(project->guid().size())] = std::move(bytes);
    }
    return files;
}

} // namespace

TEST_F(ProjectsTest, ASaveWritesTheSameFilesWhetherItsEncodesRunTogetherOrOneByOne) {
    const auto image = saveTestRender();
    // The editor's save: the original from the start of the project, then on the tap the
    // edited image at once and the thumbnail and project image through the background writer.
    auto save = [&](bool oneByOne) {
        ImageUtils::setMaxThreads(oneByOne ? 1 : 0);
        auto project = std::dynamic_pointer_cast<TintoraProject>(
            ProjectManager::shared().createProjectForType(ProjectTypeTintora));
        project->setOriginalImage(image);
        if (oneByOne) {
            dispatch::settle();
            EXPECT_TRUE(project->setEditedImage(image));
            project->setThumbImage(image);
            dispatch::settle();
            project->setProjectImage(image);
        } else {
            // As the editor hands on: the edited write runs beside the router's two.
            EXPECT_TRUE(project->storeEditedImageAlongside(image, [&] {
                project->setThumbImage(image);
                project->setProjectImage(image);
            }));
            // The edited file is on disk when the hand-on returns.
            EXPECT_TRUE(fs::exists(project->editedImagePath()));
            EXPECT_EQ(project->editedImageState(), Project::ImageFileState::Readable);
        }
        dispatch::settle();
        ImageUtils::setMaxThreads(0);
        return saveTestFilesOf(project);
    };
    const auto together = save(false);
    // The second save must encode, not find the first one's files of the same picture.
    ProjectImageWriter::shared().forgetSources();
    const auto alone = save(true);

    ASSERT_EQ(together.size(), 4u);
    for (const auto& [suffix, bytes] : together) {
        SCOPED_TRACE(suffix);
        ASSERT_EQ(alone.count(suffix), 1u);
        EXPECT_TRUE(bytes == alone.at(suffix));
        const ImageFormat expected = suffix == "_edited.png" ? ImageFormat::PNG : ImageFormat::JPEG;
        EXPECT_EQ(ImageCodec::detectFormat(bytes.data(), bytes.size()), expected);
    }
    // The edited file holds the render itself, pixel for pixel.
    auto edited = ImageCodec::decode(together.at("_edited.png"));
    ASSERT_TRUE(edited) << edited.error;
    EXPECT_TRUE(edited.image->pixels() == image->pixels());
}

namespace {

// Which file is on disk: a rewrite gives a new inode (files are replaced whole).
std::map<std::string, std::pair<ino_t, std::int64_t>> saveTestIdentities(const ProjectPtr& project) {
    std::map<std::string, std::pair<ino_t, std::int64_t>> out;
    for (const auto& [suffix, bytes] : saveTestFilesOf(project)) {
        struct stat st {};
        ::stat((platform::foundation::Sandbox::documents() / (project->guid() + suffix)).c_str(), &st);
        out[suffix] = {st.st_ino, st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1'000'000'000LL};
    }
    return out;
}

platform::graphics::ImagePtr saveTestCopyOf(const platform::graphics::ImagePtr& image) {
    return platform::graphics::Image::create(image->pixelWidth(), image->pixelHeight(), image->pixels());
}

} // namespace

// Re-saves write what changed since the last save and nothing else, and whatever a save skips
// or copies, every file holds exactly what an encode of its picture gives.
TEST_F(ProjectsTest, ASaveWritesWhatChangedAndEveryFileHoldsItsPicture) {
    const auto a = saveTestRender(3), b = saveTestRender(4);
    auto project = std::dynamic_pointer_cast<TintoraProject>(
        ProjectManager::shared().createProjectForType(ProjectTypeTintora));
    project->setOriginalImage(a);
    dispatch::settle();
    auto tap = [&](const platform::graphics::ImagePtr& image) {
        EXPECT_TRUE(project->storeEditedImageAlongside(image, [&] {
            project->setThumbImage(image);
            project->setProjectImage(image);
        }));
        dispatch::settle();
    };
    const double scale = platform::ui::Screen::main().scale();
    auto expectHolds = [&](const platform::graphics::ImagePtr& image) {
        auto files = saveTestFilesOf(project);
        ASSERT_EQ(files.size(), 4u);
        EXPECT_TRUE(files.at("_edited.png") == ImageCodec::pngData(image));
        EXPECT_TRUE(files.at("_project.png") == ImageCodec::jpegData(image, 1.0));
        auto quarter = Project::resizedImage(image, {image->size().width / 4, image->size().height / 4});
        EXPECT_EQ(quarter->pixelWidth(), static_cast<int>(160 * scale));
        EXPECT_TRUE(files.at("_thumb.png") == ImageCodec::jpegData(quarter, 1.0));
        EXPECT_TRUE(files.at("_original.png") == ImageCodec::jpegData(a, 1.0));
    };

    // The first save: the project image is the original's picture in the original's form.
    tap(saveTestCopyOf(a));
    EXPECT_TRUE(project->isRecordStored());
    expectHolds(a);
    const auto first = saveTestIdentities(project);

    // The same picture again (another image of the same pixels): no file is rewritten.
    tap(saveTestCopyOf(a));
    EXPECT_EQ(saveTestIdentities(project), first);

    // A changed picture: every file of the save is rewritten, the original stays.
    tap(b);
    expectHolds(b);
    auto changed = saveTestIdentities(project);
    for (const char* suffix : {"_edited.png", "_project.png", "_thumb.png"})
        EXPECT_NE(changed.at(suffix), first.at(suffix)) << suffix;
    EXPECT_EQ(changed.at("_original.png"), first.at("_original.png"));

    // A file something else replaced is written again, though its picture did not change.
    ASSERT_TRUE(platform::foundation::Sandbox::writeFileAtomically(project->editedImagePath(),
                                                                   std::string_view("damaged")));
    tap(b);
    expectHolds(b);

    // Back to the first picture.
    tap(a);
    expectHolds(a);

    // The save the app makes when it goes to the background: two files of one picture in one
    // form, the second a copy of the first.
    const auto c = saveTestRender(5);
    ASSERT_TRUE(project->saveEditedImageOnMain(c));
    ASSERT_TRUE(project->saveThumbImageOnMain(c));
    ASSERT_TRUE(project->saveProjectImageOnMain(c));
    auto files = saveTestFilesOf(project);
    EXPECT_TRUE(files.at("_edited.png") == ImageCodec::pngData(c));
    EXPECT_TRUE(files.at("_project.png") == files.at("_edited.png"));
}

// A newer write of the picture the file already holds is done at once, and an older write of
// another picture still encoding must then not replace the file.
TEST_F(ProjectsTest, AnOlderWriteLandingAfterAnUnchangedNewerOneLeavesTheFileAlone) {
    auto& writer = ProjectImageWriter::shared();
    const std::string path = (platform::foundation::Sandbox::documents() / "picture.png").string();
    const auto a = saveTestRender(3), b = saveTestRender(4);
    auto encodingOf = [](const platform::graphics::ImagePtr& image, std::function<void()> midway = {}) {
        return [image, midway](const ProjectImageWriter::Sink& sink) {
            auto bytes = ImageCodec::pngData(image);
            sink(bytes.data(), bytes.size() / 2);
            if (midway) midway();
            sink(bytes.data() + bytes.size() / 2, bytes.size() - bytes.size() / 2);
            return std::string();
        };
    };
    auto sourceOf = [](const platform::graphics::ImagePtr& image) {
        return ProjectImageWriter::Source{image, {}, 1, true};
    };
    ASSERT_EQ(writer.writeImage(path, writer.requestWrite(path), sourceOf(a), encodingOf(a)),
              ProjectImageWriter::Result::Written);
    const auto older = writer.requestWrite(path), newer = writer.requestWrite(path);
    auto result = writer.writeImage(path, older, sourceOf(b), encodingOf(b, [&] {
                                        EXPECT_EQ(writer.writeImage(path, newer, sourceOf(a), encodingOf(a)),
                                                  ProjectImageWriter::Result::Unchanged);
                                    }));
    EXPECT_EQ(result, ProjectImageWriter::Result::Superseded);
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ImageCodec::readFile(path, bytes, error)) << error;
    EXPECT_TRUE(bytes == ImageCodec::pngData(a));
}
