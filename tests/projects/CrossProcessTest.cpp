// Round trips through a real process boundary: the parent writes, a fresh copy of this
// test program (started with TINTORA_PROJECTS_CHILD set) opens the same sandbox and checks
// or writes in turn. A child killed in the middle of a save shows what a crash leaves.
#include "ProjectsFixture.h"

#include "projects/model/ArtworkDTO.h"
#include "projects/model/CurveTuneDTO.h"
#include "projects/model/StyleInfoDTO.h"
#include "projects/model/TuneDTO.h"
#include "projects/model/VignetteDTO.h"
#include "projects/services/CollageProject.h"
#include "projects/services/PhotoEditorProject.h"
#include "projects/services/SaveTrace.h"
#include "projects/services/TintoraProject.h"

#include "text/ParseStyleProperties.h"
#include "text/StyleController.h"
#include "text/StyleGeneratorManager.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

extern char** environ;

using namespace tintora;
using namespace tintora::testing;
using platform::graphics::Color;
using platform::graphics::Point;
using platform::graphics::Rect;
using vrnkit::VRCoreObject;
namespace dispatch = platform::foundation::dispatch;

namespace {

constexpr const char* kModeVariable = "TINTORA_PROJECTS_CHILD";
constexpr const char* kRootVariable = "TINTORA_PROJECTS_ROOT";

// Starts this test program again for one child role; answers its wait status.
int runChild(const std::string& mode, const fs::path& root) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back(std::string(kModeVariable) + "=" + mode);
    env.push_back(std::string(kRootVariable) + "=" + root.string());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=ProjectsChildProcess.Run";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

bool exitedCleanly(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::size_t rowCount(const char* entity) {
    return ProjectManager::getContext()->fetch(platform::store::FetchRequest(entity)).size();
}

// ---- what the parent writes and the child expects

// The text item's layout: the text tool's first font style, laid out afresh in each process
// (the fixture's bundle is a test folder, so the style is made here from its font entry).
StyleDetailInfoPtr layoutOfTheStoredText() {
    platform::graphics::Font::registerFontsInFolder((fs::path(TINTORA_RESOURCES_DIR) / "Fonts").string());
    const auto styles = ParseStyleProperties().parseAllStylePropertiesFromArray(
        {platform::foundation::Dictionary{{"fontName", "LeagueSpartan-Bold.otf"}}});
    return StyleGeneratorManager().generateStyleForText("Round trip of a laid out text", true, 1,
                                                        styles.at(0).get());
}

void writeAllKinds() {
    auto& manager = ProjectManager::shared();
    platform::foundation::WallClock::setFixedDate({1000});
    auto tintora =
        std::dynamic_pointer_cast<TintoraProject>(manager.createProjectForType(ProjectTypeTintora));
    tintora->setOriginalImage(solidImage(40, 30, {120, 0, 0}));
    tintora->setEditedImage(solidImage(40, 30, {0, 120, 0}));
    tintora->saveProjectImageOnMain(solidImage(40, 30, {0, 120, 0}));
    tintora->saveThumbImageOnMain(solidImage(40, 30, {0, 120, 0}));

    platform::foundation::WallClock::setFixedDate({2000});
    auto collage =
        std::dynamic_pointer_cast<CollageProject>(manager.createProjectForType(ProjectTypeCollage));
    // A collage is stored once its thumbnail and its picture are both written.
    collage->setThumbImage(solidImage(40, 40, {50, 50, 50}));
    collage->setProjectImage(solidImage(40, 40, {50, 50, 50}));
    collage->setLayoutNo(4);
    collage->setBorderWidth(2.7);
    collage->setBorderBackgroundColor(Color(0.25, 0.5, 0.75, 1));
    auto photo = std::make_shared<COLImageProperty>();
    photo->url = "LIB/0001";
    collage->setArrMediaProperty({photo});

    platform::foundation::WallClock::setFixedDate({3000});
    auto edit =
        std::dynamic_pointer_cast<PhotoEditorProject>(manager.createProjectForType(ProjectTypePhotoEditor));
    edit->setOriginalImage(solidImage(40, 30, {30, 20, 10}));
    edit->saveThumbImageOnMain(solidImage(40, 30, {30, 20, 10}));
    edit->filter->filterIndex = 6;
    edit->filter->categoryIndex = 2;
    edit->getTune(TuneKindContrast)->value = 1.3f;
    for (int i = 0; i < 2; ++i) {
        auto sticker = std::make_shared<ArtworkModel>();
        sticker->imgArtwork = solidImage(5, 5, {255, 0, 0});
        sticker->flOpacity = 0.1 * (i + 1);
        edit->addArtwork(sticker);
    }
    auto text = std::make_shared<StyleInfoModel>();
    text->strText = "Round trip";
    text->scale = 2.7;
    text->currentCenter = {12.25, 40};
    text->styleDetailInfo = layoutOfTheStoredText();
    text->styleDetailInfo->boolImageAsLayer = true;
    edit->addStyle(text);
    edit->saveCurveTunes({CurveTune::initWithType(0, {{0, 0}, {1, 1}})});
    edit->save();
    edit->saveCurveTunes({CurveTune::initWithType(2, {{0, 0.2}, {0.5, 0.6}, {1, 0.8}})});
    edit->saveVignettes({VignetteBrightness::initWithType(1, 0.35, 0, 1, Rect(5, 6, 70, 80))});

    // The app goes to the background with the photo editor active: its curves and
    // vignette reach the store only through this save.
    platform::foundation::NotificationCenter::defaultCenter().post(
        ProjectManager::kDidEnterBackgroundNotification);
    dispatch::settle();
}

void verifyAllKinds(const fs::path& documents) {
    auto& list = ProjectManager::shared().allProjets();
    ASSERT_EQ(list.size(), 3u);
    auto edit = std::dynamic_pointer_cast<PhotoEditorProject>(list[0]);
    auto collage = std::dynamic_pointer_cast<CollageProject>(list[1]);
    auto tintora = std::dynamic_pointer_cast<TintoraProject>(list[2]);
    ASSERT_TRUE(edit && collage && tintora);
    EXPECT_EQ(tintora->dto->dateForKey("creationDate")->secondsSince1970, 1000);

    ASSERT_NE(tintora->originalImage(), nullptr);
    EXPECT_EQ(tintora->originalImage()->pixelWidth(), 40);
    ASSERT_NE(tintora->editedImage(), nullptr);
    EXPECT_EQ(tintora->editedImage()->pixelAt(0, 0)[1], 120);

    EXPECT_EQ(collage->getLayoutNo(), 4);
    EXPECT_EQ(collage->getBorderWidth(), static_cast<double>(2.7f));
    EXPECT_EQ(collage->getBackgroundColor(), Color(0.25, 0.5, 0.75, 1));
    ASSERT_EQ(collage->getArrMediaProperty().size(), 1u);
    EXPECT_EQ(collage->getArrMediaProperty()[0]->url, "LIB/0001");
    EXPECT_NE(collage->thumbImage(), nullptr);
    EXPECT_NE(collage->projectImage(), nullptr);

    EXPECT_EQ(edit->filter->filterIndex, 6);
    EXPECT_EQ(edit->filter->categoryIndex, 2);
    EXPECT_FLOAT_EQ(edit->getTune(TuneKindContrast)->value, 1.3f);
    auto stickers = edit->getArtWorks();
    ASSERT_EQ(stickers.size(), 2u);
    for (auto& s : stickers) {
        ASSERT_NE(s->imgArtwork, nullptr);
        EXPECT_TRUE(s->flOpacity == static_cast<double>(0.1f) || s->flOpacity == static_cast<double>(0.2f));
    }
    auto styles = edit->getStyles();
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(styles[0]->strText, "Round trip");
    EXPECT_EQ(styles[0]->scale, static_cast<double>(2.7f));
    EXPECT_EQ(styles[0]->currentCenter, Point(12.25, 40));
    EXPECT_TRUE(styles[0]->styleDetailInfo->boolImageAsLayer);
    // The stored layout is the one this process lays out for the same text and style.
    const StyleDetailInfoPtr fresh = layoutOfTheStoredText();
    const StyleDetailInfoPtr& stored = styles[0]->styleDetailInfo;
    ASSERT_EQ(stored->arrMuLabelDetailInfo.size(), fresh->arrMuLabelDetailInfo.size());
    EXPECT_FALSE(fresh->arrMuLabelDetailInfo.empty());
    EXPECT_EQ(stored->getFrame(), fresh->getFrame());
    for (std::size_t i = 0; i < fresh->arrMuLabelDetailInfo.size(); ++i) {
        auto& a = *stored->arrMuLabelDetailInfo[i];
        auto& b = *fresh->arrMuLabelDetailInfo[i];
        EXPECT_EQ(a.strText.toString(), b.strText.toString());
        EXPECT_EQ(a.strFontName.toString(), b.strFontName.toString());
        EXPECT_EQ(a.flFontSize.toDouble(), b.flFontSize.toDouble());
        EXPECT_EQ(a.iTextAlignment.toInt(), b.iTextAlignment.toInt());
        EXPECT_EQ(a.getFrame(), b.getFrame());
        EXPECT_EQ(a.getTextColor(), b.getTextColor());
    }
    auto curves = edit->getCurveTunes();
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0]->type, 2);
    EXPECT_EQ(curves[0]->points.size(), 3u);
    auto vignettes = edit->getVignettes();
    ASSERT_EQ(vignettes.size(), 1u);
    EXPECT_EQ(vignettes[0]->value, static_cast<double>(0.35f));
    EXPECT_EQ(vignettes[0]->circleFrame, Rect(5, 6, 70, 80));
    EXPECT_TRUE(fs::exists(documents / (edit->guid() + "_original.png")));
}

// ---- one text item placed on a canvas, stored, and rebuilt on a canvas of a new process

constexpr double kTextOpacity = 0.6, kTextTurn = 0.4, kTextScale = 1.3;
const Point kTextCenter{141.5, 203.25};

void writePlacedText() {
    platform::graphics::Font::registerFontsInFolder((fs::path(TINTORA_RESOURCES_DIR) / "Fonts").string());
    // The text tool's font list, in the bundle both processes use.
    fs::copy_file(fs::path(TINTORA_RESOURCES_DIR) / "Text" / "default-font-properties.plist",
                  platform::foundation::Bundle::main().resourcePath() / "default-font-properties.plist",
                  fs::copy_options::overwrite_existing);
    auto edit = std::dynamic_pointer_cast<PhotoEditorProject>(
        ProjectManager::shared().createProjectForType(ProjectTypePhotoEditor));
    edit->setOriginalImage(solidImage(40, 30, {30, 20, 10}));
    edit->saveThumbImageOnMain(solidImage(40, 30, {30, 20, 10}));
    auto& store = StyleController::sharedInstance();
    // The text tool's styles are read afresh from the bundle just written, as an editor opening on it
    // does, not kept from an earlier test's bundle in this process.
    store.loadInitialOnce();
    // Identifiers of this run are far from those a fresh process hands out.
    for (int i = 0; i < 40; ++i)
        ResizeableContainerView::getUniqueIdentifier();
    auto item = store.addNewButtonPressed(nullptr);
    item = store.updateStyleContainerViewBy(item->uniqueIdentifier, "SUMMER\nIN LISBON", true, 0);
    item = store.updateStyleContainerViewBy(item->uniqueIdentifier, std::int64_t(2), true);
    ASSERT_TRUE(item);
    item->setStrColorName("text_color_wood");
    item->setColorIndex(7);
    item->setOpacity(kTextOpacity);
    // As the pinch and rotation gestures leave it: the content scaled, the container turned.
    item->viewStyleContainer->flCurrentRotation = kTextTurn;
    item->viewStyleContainer->flTotalRotation = kTextTurn;
    item->viewStyleContainer->setScaleOfContent(kTextScale);
    item->viewStyleContainer->setCenter(kTextCenter);
    StyleController::updateModelGeometry(*item);
    ASSERT_TRUE(edit->addStyle(item));
    ASSERT_TRUE(edit->save());
}

void verifyPlacedText() {
    platform::graphics::Font::registerFontsInFolder((fs::path(TINTORA_RESOURCES_DIR) / "Fonts").string());
    auto& list = ProjectManager::shared().allProjets();
    ASSERT_EQ(list.size(), 1u);
    auto edit = std::dynamic_pointer_cast<PhotoEditorProject>(list[0]);
    ASSERT_TRUE(edit);
    auto styles = edit->getStyles();
    ASSERT_EQ(styles.size(), 1u);
    auto item = styles[0];
    EXPECT_EQ(item->strText, "SUMMER\nIN LISBON");
    EXPECT_EQ(item->styleIndex, 2);
    EXPECT_EQ(item->textAlignment, 0);
    EXPECT_EQ(item->strColorName, "text_color_wood");
    EXPECT_EQ(item->colorIndex, 7);
    EXPECT_EQ(item->opacity, static_cast<double>(static_cast<float>(kTextOpacity)))
        << "stored in single precision";
    EXPECT_EQ(item->currentCenter, kTextCenter);
    const auto t = item->currentTransform, want = platform::graphics::AffineTransform::rotation(kTextTurn);
    for (auto [got, expected] : {std::pair{t.a, want.a}, {t.b, want.b}, {t.c, want.c}, {t.d, want.d}})
        EXPECT_NEAR(got, expected, 1e-5);
    EXPECT_EQ(item->scale, static_cast<double>(static_cast<float>(kTextScale)));
    ASSERT_TRUE(item->styleDetailInfo);
    ASSERT_EQ(item->styleDetailInfo->arrMuLabelDetailInfo.size(), 2u);
    EXPECT_EQ(item->styleDetailInfo->arrMuLabelDetailInfo[0]->strFontName.toString(), "DancingScript-Bold");

    // Put back on a canvas as the editor does when it reopens the project: a fresh container
    // with the item's place and turn, and the item found under that container's identifier.
    auto& store = StyleController::sharedInstance();
    store.styleFromAppLastState(item);
    auto placed = store.updateStyleContainerViewBy(item->uniqueIdentifier, item->styleIndex, false);
    ASSERT_TRUE(placed);
    ASSERT_TRUE(placed->viewStyleContainer);
    const std::int64_t id = placed->viewStyleContainer->uniqueIdenfier;
    EXPECT_LT(id, 40) << "a new identifier of this process";
    EXPECT_EQ(placed->uniqueIdentifier, id);
    EXPECT_EQ(store.findStyleInfoModelByID(id), placed);
    EXPECT_EQ(store.countOfStyleInfoModel(), 1u);
    EXPECT_EQ(placed->viewStyleContainer->center(), kTextCenter);
    const auto shown = placed->viewStyleContainer->transform();
    EXPECT_NEAR(std::atan2(shown.b, shown.a), kTextTurn, 1e-5);
    EXPECT_NEAR(placed->viewStyleContainer->scale, kTextScale, 1e-6);
}

void verifyEmpty(const fs::path& documents) {
    EXPECT_TRUE(ProjectManager::shared().allProjets().empty());
    for (const char* entity : {"ProjectDTO", "TuneDTO", "ArtworkDTO", "StyleInfoDTO", "CurveTuneDTO",
                               "VignetteDTO", "LensBlurDTO"})
        EXPECT_EQ(rowCount(entity), 0u) << entity;
    EXPECT_TRUE(!fs::exists(documents) || fs::is_empty(documents));
}

// A durable project, then a save that dies half-way through its transaction.
void crashInTheMiddleOfASave() {
    auto edit = std::dynamic_pointer_cast<PhotoEditorProject>(
        ProjectManager::shared().createProjectForType(ProjectTypePhotoEditor));
    edit->setOriginalImage(solidImage(8, 8, {3, 2, 1}));
    edit->saveThumbImageOnMain(solidImage(8, 8, {3, 2, 1}));
    edit->setPadding(1.5);
    edit->getTune(TuneKindHue)->value = 90;
    edit->save();
    edit->getTune(TuneKindHue)->value = -45;
    edit->getTune(TuneKindExposure)->value = 1;
    edit->saveCurveTunes({CurveTune::initWithType(1, {{0, 0}, {1, 1}})});
    ProjectManager::getContext()->setSaveProgressHandler([](std::size_t written, std::size_t total) {
        if (written >= 1 && written < total) raise(SIGKILL);
    });
    // A new collage whose picture and then thumbnail are written is stored at once: the tone
    // change, the curve row and the new collage record all go into this one transaction,
    // which dies after its first row.
    auto collage = ProjectManager::shared().createProjectForType(ProjectTypeCollage);
    collage->saveProjectImageOnMain(solidImage(8, 8, {3, 2, 1}));
    collage->saveThumbImageOnMain(solidImage(8, 8, {3, 2, 1}));
    ADD_FAILURE() << "the save should not have returned";
}

// ---- a re-save of a stored project, killed at each of its file-system and store steps

// Each editor's save of a stored project, in the order the editor makes its calls: the edited
// file beside the thumbnail and picture (selective colour); the rows, the thumbnail and
// picture, then the save (photo editor, collage). The save router then finds them stored.
void editorResave(const ProjectPtr& project, const platform::graphics::ImagePtr& picture, int value) {
    project->dto->setValueForKey("name", "version " + std::to_string(value));
    if (auto tintora = std::dynamic_pointer_cast<TintoraProject>(project)) {
        tintora->storeEditedImageAlongside(picture, [&] {
            tintora->setThumbImage(picture);
            tintora->setProjectImage(picture);
        });
        return;
    }
    if (auto edit = std::dynamic_pointer_cast<PhotoEditorProject>(project))
        edit->getTune(TuneKindContrast)->value = static_cast<float>(value);
    if (auto collage = std::dynamic_pointer_cast<CollageProject>(project)) collage->setLayoutNo(value);
    project->setThumbImage(picture);
    project->setProjectImage(picture);
    project->save();
}

const char* kResaveKinds[] = {"tintora", "photo-editor", "collage"};

ProjectType resaveKind(const std::string& name) {
    if (name == "photo-editor") return ProjectTypePhotoEditor;
    if (name == "collage") return ProjectTypeCollage;
    return ProjectTypeTintora;
}

const platform::graphics::ImagePtr& resavePicture(int version) {
    static const auto a = solidImage(24, 18, {200, 30, 30}), b = solidImage(24, 18, {30, 30, 200});
    return version == 1 ? a : b;
}

// The child: re-saves the one stored project as version 2, killed at step `killAt` of the
// save's file-system steps (each file's previous version kept, each file replaced; the rows
// half written, committed; the save's note let go); with 0 it runs whole and writes the
// number of steps to `steps`.
void resaveKilledAt(int killAt, const fs::path& steps) {
    auto& list = ProjectManager::shared().allProjets();
    ASSERT_EQ(list.size(), 1u);
    auto project = list[0];
    static std::atomic<int> seen{0};
    static int target = 0;
    target = killAt;
    auto step = [] {
        if (++seen == target) raise(SIGKILL);
    };
    save_trace::setObserver([step](const std::string&, const char* name, save_trace::Clock::time_point) {
        const std::string_view s = name;
        if (s == "kept" || s == "renamed" || s == "commit end" || s == "note removed") step();
    });
    ProjectManager::getContext()->setSaveProgressHandler([step](std::size_t written, std::size_t total) {
        if (written == 1 && total > 1) step();
    });
    editorResave(project, resavePicture(2), 2);
    dispatch::settle();
    save_trace::setObserver({});
    std::ofstream(steps) << seen.load();
}

// ---- the child side

TEST(ProjectsChildProcess, Run) {
    const char* mode = std::getenv(kModeVariable);
    const char* root = std::getenv(kRootVariable);
    if (!mode || !root) GTEST_SKIP() << "runs only as a child of the cross-process tests";
    platform::foundation::RunLoop::main().useVirtualClock();
    platform::foundation::Bundle::setMainPath(fs::path(root) / "bundle");
    platform::foundation::Sandbox::setFreeSpaceOverride(std::uint64_t(1) << 34);
    useSandbox(fs::path(root) / "sandbox");
    fs::path documents = fs::path(root) / "sandbox" / "Documents";
    std::string m = mode;
    if (m == "verify")
        verifyAllKinds(documents);
    else if (m == "verify-text")
        verifyPlacedText();
    else if (m == "verify-empty")
        verifyEmpty(documents);
    else if (m == "crash")
        crashInTheMiddleOfASave();
    else if (m.starts_with("resave:"))
        resaveKilledAt(std::atoi(m.c_str() + 7), fs::path(root) / "steps");
    else
        FAIL() << "unknown child mode " << m;
}

// ---- the parent side

class CrossProcessTest : public ProjectsTest {};

TEST_F(CrossProcessTest, EveryKindReadsBackInANewProcessAndRemovalIsDurable) {
    writeAllKinds();
    EXPECT_TRUE(exitedCleanly(runChild("verify", m_root)));

    auto& manager = ProjectManager::shared();
    ASSERT_EQ(manager.allProjets().size(), 3u);
    while (!manager.allProjets().empty())
        ASSERT_TRUE(manager.removeProjectAtIndex(0));
    dispatch::settle();
    EXPECT_TRUE(exitedCleanly(runChild("verify-empty", m_root)));
}

TEST_F(CrossProcessTest, ATextItemReadsBackInANewProcessAndReturnsToTheCanvasUnderANewIdentifier) {
    writePlacedText();
    EXPECT_TRUE(exitedCleanly(runChild("verify-text", m_root)));
}

// A kill at any step of a re-save leaves each kind's project wholly as it was or wholly as the
// save made it, file by file and row by row, once the next launch has run; nothing the save
// kept or noted is left behind.
TEST_F(CrossProcessTest, AReSaveKilledAtAnyStepLeavesTheProjectWhollyOldOrWhollyNew) {
    auto snapshot = [&](const std::string& guid) {
        std::map<std::string, std::string> out;
        for (auto& project : ProjectManager::shared().allProjets()) {
            if (project->guid() != guid) continue;
            out["row name"] = project->dto->stringForKey("name");
            if (auto edit = std::dynamic_pointer_cast<PhotoEditorProject>(project))
                out["row contrast"] = std::to_string(edit->getTune(TuneKindContrast)->value);
            if (auto collage = std::dynamic_pointer_cast<CollageProject>(project))
                out["row layout"] = std::to_string(collage->getLayoutNo());
        }
        for (const auto& entry : fs::directory_iterator(documents())) {
            const std::string name = entry.path().filename().string();
            if (name.find(guid) == std::string::npos) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            out[name] = bytes.str();
        }
        return out;
    };
    const fs::path sandbox = m_root / "sandbox", pristine = m_root / "pristine";
    // The store is closed before its files are copied or replaced (closing it later would
    // tidy up the log of the files now at its path).
    auto leave = [&] {
        dispatch::settle();
        useSandbox(m_root / "elsewhere");
    };
    for (const char* kindName : kResaveKinds) {
        SCOPED_TRACE(kindName);
        leave();
        fs::remove_all(sandbox);
        fs::remove_all(pristine);
        relaunch();
        auto project = storedWithFiles(ProjectManager::shared().createProjectForType(resaveKind(kindName)));
        editorResave(project, resavePicture(1), 1);
        project->save();
        const std::string guid = project->guid();
        relaunch();
        const auto before = snapshot(guid);
        ASSERT_EQ(before.at("row name"), "version 1");
        leave();
        fs::copy(sandbox, pristine, fs::copy_options::recursive);

        ASSERT_TRUE(exitedCleanly(runChild("resave:0", m_root)));
        relaunch();
        const auto after = snapshot(guid);
        ASSERT_EQ(after.at("row name"), "version 2");
        int steps = 0;
        std::ifstream(m_root / "steps") >> steps;
        ASSERT_GE(steps, 6) << "two files kept and replaced, the commit, the note let go";

        std::set<std::string> reached;
        for (int killAt = 1; killAt <= steps; ++killAt) {
            SCOPED_TRACE("killed at step " + std::to_string(killAt) + " of " + std::to_string(steps));
            leave();
            fs::remove_all(sandbox);
            fs::copy(pristine, sandbox, fs::copy_options::recursive);
            const int status = runChild("resave:" + std::to_string(killAt), m_root);
            ASSERT_TRUE(WIFSIGNALED(status) || exitedCleanly(status)) << status;
            relaunch();
            const auto found = snapshot(guid);
            auto differences = [&](const std::map<std::string, std::string>& from) {
                std::string out;
                for (const auto& [key, value] : found)
                    if (!from.count(key) || from.at(key) != value) out += " " + key;
                for (const auto& [key, value] : from)
                    if (!found.count(key)) out += " (no " + key + ")";
                return out;
            };
            ASSERT_TRUE(found == before || found == after)
                << "unlike the old:" << differences(before) << "; unlike the new:" << differences(after);
            reached.insert(found == before ? "old" : "new");
            for (const auto& entry : fs::directory_iterator(documents()))
                EXPECT_EQ(entry.path().filename().string().find(".before"), std::string::npos)
                    << entry.path().filename();
        }
        EXPECT_EQ(reached.size(), 2u) << "kills land before and after the commit";
    }
}

TEST_F(CrossProcessTest, AProcessKilledInTheMiddleOfASaveLeavesThePreviousDurableState) {
    int status = runChild("crash", m_root);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    relaunch();
    auto context = ProjectManager::getContext();
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->store().movedAsidePath().empty()); // the file was not damaged
    auto& list = ProjectManager::shared().allProjets();
    ASSERT_EQ(list.size(), 1u); // the collage of the failed save never became durable
    auto edit = std::dynamic_pointer_cast<PhotoEditorProject>(list[0]);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getPadding(), 0.0); // save() writes the artwork controller's (zero) padding
    EXPECT_FLOAT_EQ(edit->getTune(TuneKindHue)->value, 90.0f);
    EXPECT_FLOAT_EQ(edit->getTune(TuneKindExposure)->value, 0.0f);
    EXPECT_TRUE(edit->getCurveTunes().empty());
    // The store still takes new work.
    edit->getTune(TuneKindHue)->value = 10;
    EXPECT_TRUE(edit->save());
}

} // namespace
