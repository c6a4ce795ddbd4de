// The routing record's typed accessors over its keyed store: what they write is what a
// keyed reader finds under the names the routing layer documents, and what a keyed
// writer leaves is read back with the right kind (or not at all).

#include "routing/RoutingInfo.h"
#include "routing/NewProjectType.h"

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tintora {
namespace {

using platform::foundation::Value;
namespace gfx = platform::graphics;

gfx::ImagePtr tinyImage() {
    return gfx::Image::create(2, 2, std::vector<std::uint8_t>(16, 255));
}

TEST(RoutingInfoTest, TypedWritesLandUnderTheDocumentedKeys) {
    // Other parts of the app read the record by key: these spellings are its contract.
    auto image = tinyImage();
    auto info = RoutingInfo::withType(NewProjectType::PhotoPop);
    info->setMediaImage(image);
    info->setReplaceNumber(0);
    info->setIndex(3);
    EXPECT_EQ(info->valueForKey("TYPE").toString(), "TYPE_PHOTO_POP");
    EXPECT_EQ(info->valueForKey("media").object<const gfx::Image>(), image);
    EXPECT_TRUE(info->valueForKey("replaceNumber").isInteger());
    EXPECT_EQ(info->valueForKey("replaceNumber").toInt(), 0);
    EXPECT_EQ(info->valueForKey("index").toInt(), 3);

    EXPECT_EQ(RoutingInfo::typeOf(info), "TYPE_PHOTO_POP");
    EXPECT_EQ(RoutingInfo::mediaImageOf(info), image);
    EXPECT_EQ(RoutingInfo::replaceNumberOf(info), 0);
    EXPECT_EQ(RoutingInfo::indexOf(info), 3);
}

TEST(RoutingInfoTest, ReadersTakeOnlyWhatTheyCanUse) {
    auto empty = RoutingInfo::create();
    auto textMedia = RoutingInfo::initWithInfo({{RoutingKey::kMedia, Value("a photo?")},
                                                {RoutingKey::kType, Value("")},
                                                {RoutingKey::kReplaceNumber, Value("2")}});
    auto clip = platform::media::Asset::create("clip.mp4");
    auto video = RoutingInfo::create();
    video->setMediaVideo(clip);
    struct Case {
        const char* name;
        vrnkit::VRObjectPtr info;
        bool hasMedia;
        std::shared_ptr<platform::media::Asset> video;
        std::optional<std::string> type;
        std::optional<long> replace;
        long numericReplace;
    };
    const Case cases[] = {
        {"no record", nullptr, false, nullptr, std::nullopt, std::nullopt, 7},
        {"empty record", empty, false, nullptr, std::nullopt, std::nullopt, 7},
        // A picked video is media, but no photo.
        {"video", video, true, clip, std::nullopt, std::nullopt, 7},
        // Text under "media" is media of no usable kind; an empty tool name is none; a
        // numeric text counts for the editors that accept it and not for the effect editors.
        {"keyed text", textMedia, true, nullptr, std::nullopt, 2, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RoutingInfo::hasMedia(c.info), c.hasMedia);
        EXPECT_EQ(RoutingInfo::mediaImageOf(c.info), nullptr);
        EXPECT_EQ(RoutingInfo::mediaVideoOf(c.info), c.video);
        EXPECT_EQ(RoutingInfo::typeOf(c.info), c.type);
        EXPECT_EQ(RoutingInfo::replaceNumberOf(c.info), c.replace);
        EXPECT_EQ(RoutingInfo::numericReplaceNumberOr(c.info, 7), c.numericReplace);
        EXPECT_EQ(RoutingInfo::indexOf(c.info), std::nullopt);
    }
}

TEST(RoutingInfoTest, EveryToolHasItsNameAndNoOtherName) {
    const std::vector<std::pair<NewProjectType, std::string>> tools = {
        {NewProjectType::Tintora, "TINTORA"},
        {NewProjectType::Collage, "COLLAGE"},
        {NewProjectType::Edit, "EDIT"},
        {NewProjectType::DoubleExposure, "TYPE_DOUBLE_EXPOSURE"},
        {NewProjectType::ColorSplit, "TYPE_COLOR_SPLIT"},
        {NewProjectType::PhotoPop, "TYPE_PHOTO_POP"},
        {NewProjectType::BackgroundBlur, "TYPE_BACKGROUND_BLUR"},
        {NewProjectType::Colorization, "TYPE_COLORIZATION"},
    };
    for (const auto& [tool, name] : tools) {
        EXPECT_EQ(newProjectTypeName(tool), name);
        EXPECT_EQ(newProjectTypeNamed(name), tool) << name;
    }
    EXPECT_EQ(newProjectTypeNamed("tintora"), std::nullopt);
    EXPECT_EQ(newProjectTypeNamed(""), std::nullopt);
    // A saved project is reported by the name of the tool that edits it; other kinds have none.
    EXPECT_EQ(newProjectTypeForProject(ProjectTypeTintora), NewProjectType::Tintora);
    EXPECT_EQ(newProjectTypeForProject(ProjectTypeCollage), NewProjectType::Collage);
    EXPECT_EQ(newProjectTypeForProject(ProjectTypePhotoEditor), NewProjectType::Edit);
    EXPECT_EQ(newProjectTypeForProject(static_cast<ProjectType>(7)), std::nullopt);
}

} // namespace
} // namespace tintora
