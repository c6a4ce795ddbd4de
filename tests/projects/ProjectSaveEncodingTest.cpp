// The files of one save are encoded side by side on the global pool; what lands on disk must
// not depend on that.

#include "ProjectsFixture.h"

#include "projects/TintoraProject.h"

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"

#include <map>
#include <random>

using namespace tintora;
using namespace tintora::testing;
using platform::graphics::ImageCodec;
using platform::graphics::ImageFormat;
using platform::graphics::ImageUtils;
namespace dispatch = platform::foundation::dispatch;

namespace {

// A render as the selective-colour editor hands it over: a noisy photo-like picture, large
// enough that its PNG is deflated in several row bands.
platform::graphics::ImagePtr saveTestRender() {
    const int w = 640, h = 480;
    std::mt19937 rng(3);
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
