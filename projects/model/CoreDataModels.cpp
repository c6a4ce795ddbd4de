/*
 * Builds the store's schema in code and hands it, with the classes for its rows and archived
 * values, to the keyed context registry. Callers come in through context(), which registers first
 * and then asks the registry for the context under kName. Registration leaves two callbacks with
 * the registry: one builds the model, the other looks for project files in Documents. Every entity
 * descends from BaseObject and so has a guid, and the photo editor's rows name their project by a
 * projectGuid string.
 */
#include "projects/model/CoreDataModels.h"

#include "collage/model/COLImageProperty.h"
#include "collage/model/CreativeLayoutInfo.h"
#include "collage/model/LayoutInfo.h"
#include "projects/model/ArtworkDTO.h"
#include "projects/model/CollageDTO.h"
#include "projects/model/ColorCoder.h"
#include "projects/model/CurveTuneDTO.h"
#include "projects/model/FilterGroupCoder.h"
#include "projects/model/FontCoder.h"
#include "projects/model/LayoutCoder.h"
#include "projects/model/LensBlurDTO.h"
#include "projects/model/ProjectDTO.h"
#include "projects/model/ProjectFileName.h"
#include "projects/model/StyleInfoDTO.h"
#include "projects/model/TuneDTO.h"
#include "projects/model/UserPreferenceDTO.h"
#include "projects/model/VignetteDTO.h"
#include "vrnkit/VRKeyedContext.h"

#include "platform/foundation/Sandbox.h"

#include <filesystem>
#include <mutex>

namespace tintora {

namespace fs = std::filesystem;
using platform::store::AttributeType;
using platform::store::ManagedObjectModel;

std::shared_ptr<ManagedObjectModel> CoreDataModels::makeModel() {
    // kName is also the key in registerModel and context(), so the three uses have to stay the
    // same. Parents are named by string, and each one is added before the entities that build on
    // it.
    auto model = std::make_shared<ManagedObjectModel>(kName, kVersion);
    // Integers are 64-bit unless the value is a 32-bit one; "double-as-float" attributes
    // keep what was written and read back at single precision.
    model->addEntity("BaseObject", "", true).addAttribute("guid", AttributeType::String, true);
    // Frames are kept as strings and images as file names, so this row holds no image bytes. The
    // save token's key comes from ProjectDTO, so the schema and the code that compares tokens
    // cannot drift apart in spelling.
    model->addEntity("ProjectDTO", "BaseObject")
        .addAttribute("projectType", AttributeType::Integer64)
        .addAttribute("creationDate", AttributeType::Date)
        .addAttribute("filterIndex", AttributeType::Integer64)
        .addAttribute("filterCategorIndex", AttributeType::Integer64)
        .addAttribute("strCanvasFrame", AttributeType::String)
        .addAttribute("strCanvasWaterMarkFrame", AttributeType::String)
        .addAttribute("flPadding", AttributeType::DoubleAsFloat)
        .addAttribute("name", AttributeType::String)
        .addAttribute("originalFileName", AttributeType::String)
        .addAttribute("cropedFileName", AttributeType::String)
        .addAttribute(ProjectDTO::kSaveTokenKey, AttributeType::String);
    // With ProjectDTO as its parent, a collage row also carries the file names, the canvas frames
    // and the save token; only the collage's own state is added here.
    model->addEntity("CollageDTO", "ProjectDTO")
        .addAttribute("layoutNo", AttributeType::Integer64)
        .addAttribute("tempType", AttributeType::Integer64)
        .addAttribute("layoutInfo", AttributeType::Archived)
        .addAttribute("creativeLayoutInfo", AttributeType::Archived)
        .addAttribute("borderWidth", AttributeType::DoubleAsFloat)
        .addAttribute("borderPadding", AttributeType::DoubleAsFloat)
        .addAttribute("borderCornerRadius", AttributeType::DoubleAsFloat)
        .addAttribute("backgroundColor", AttributeType::Archived)
        .addAttribute("backgroundColorIndex", AttributeType::Integer64)
        .addAttribute("arrMediaProperty", AttributeType::Archived);
    // projectGuid is a plain string attribute here and in the other per-project entities. The
    // model declares no relationship or delete rule, so code that deletes a project has to find
    // and delete these rows by that string.
    model->addEntity("ArtworkDTO", "BaseObject")
        .addAttribute("projectGuid", AttributeType::String, true)
        .addAttribute("stickerFileName", AttributeType::String)
        .addAttribute("stickerExportFileName", AttributeType::String)
        .addAttribute("colorIndex", AttributeType::Integer64)
        .addAttribute("strColorPatternImageName", AttributeType::String)
        .addAttribute("opacity", AttributeType::DoubleAsFloat)
        .addAttribute("isColorable", AttributeType::Boolean)
        .addAttribute("strFrame", AttributeType::String)
        .addAttribute("strTransform", AttributeType::String)
        .addAttribute("strContentViewSize", AttributeType::String);
    // The loop below breaks the chain of calls, so the entity is held by reference. With a plain
    // auto the attributes would go to a copy and the model's own entity would lack them.
    auto& style = model->addEntity("StyleInfoDTO", "BaseObject");
    style.addAttribute("projectGuid", AttributeType::String, true)
        .addAttribute("styleIndex", AttributeType::Integer64)
        .addAttribute("colorIndex", AttributeType::Integer64);
    // These seven share one type; a name added to this list changes the schema just as a
    // spelled-out addAttribute does, so it calls for a new kVersion too.
    for (const char* name :
         {"scale", "opacity", "initialScale", "initialArg", "flMinimumScale", "flCurrentRotation", "arg"})
        style.addAttribute(name, AttributeType::DoubleAsFloat);
    // The styleDetail values sit directly in the text item's row rather than in an entity of their
    // own; only styleDetailArrMuLabelDetailInfo is archived.
    style.addAttribute("strText", AttributeType::String)
        .addAttribute("strColorName", AttributeType::String)
        .addAttribute("initialPoint", AttributeType::String)
        .addAttribute("currentCenter", AttributeType::String)
        .addAttribute("currentTransform", AttributeType::String)
        .addAttribute("isSelectedStyle", AttributeType::Boolean)
        .addAttribute("autoLineBreak", AttributeType::Boolean)
        .addAttribute("textAlignment", AttributeType::Integer64)
        .addAttribute("styleDetailStrFrame", AttributeType::String)
        .addAttribute("styleDetailStrBackgroundColor", AttributeType::String)
        .addAttribute("styleDetailBackgroundImage", AttributeType::String)
        .addAttribute("styleDetailRectBackgroundFrame", AttributeType::String)
        .addAttribute("styleDetailHasBackgroundImage", AttributeType::Boolean)
        .addAttribute("styleDetailBoolImageAsLayer", AttributeType::Boolean)
        .addAttribute("styleDetailBoolBackgroundCustom", AttributeType::Boolean)
        .addAttribute("styleDetailXPosEnum", AttributeType::Integer64)
        .addAttribute("styleDetailYPosEnum", AttributeType::Integer64)
        .addAttribute("styleDetailArrMuLabelDetailInfo", AttributeType::Archived);
    // Each row stores its range and default beside the value, so it can be read without a separate
    // table of limits.
    model->addEntity("TuneDTO", "BaseObject")
        .addAttribute("projectGuid", AttributeType::String, true)
        .addAttribute("tuneID", AttributeType::Integer64)
        .addAttribute("value", AttributeType::Float)
        .addAttribute("sliderValue", AttributeType::Float)
        .addAttribute("minValue", AttributeType::Float)
        .addAttribute("maxValue", AttributeType::Float)
        .addAttribute("defaultValue", AttributeType::Float);
    model->addEntity("CurveTuneDTO", "BaseObject")
        .addAttribute("projectGuid", AttributeType::String, true)
        .addAttribute("curveTuneType", AttributeType::Integer32)
        .addAttribute("curveTunePoints", AttributeType::Archived);
    model->addEntity("VignetteDTO", "BaseObject")
        .addAttribute("projectGuid", AttributeType::String, true)
        .addAttribute("vignetteType", AttributeType::Integer32)
        .addAttribute("vignetteValue", AttributeType::Float)
        .addAttribute("vignetteMinValue", AttributeType::Float)
        .addAttribute("vignetteMaxValue", AttributeType::Float)
        .addAttribute("vignetteCircleFrame", AttributeType::String);
    // The last two attributes are full doubles, unlike the Float values before them, so they do
    // not lose precision on the way through the store.
    model->addEntity("LensBlurDTO", "BaseObject")
        .addAttribute("projectGuid", AttributeType::String, true)
        .addAttribute("lensBlurControlType", AttributeType::Integer32)
        .addAttribute("lensBlurValue", AttributeType::Float)
        .addAttribute("lensBlurControlMinValue", AttributeType::Float)
        .addAttribute("lensBlurControlMaxValue", AttributeType::Float)
        .addAttribute("lensBlurCircleFrame", AttributeType::String)
        .addAttribute("lensBlurExcludeBlurSize", AttributeType::Double)
        .addAttribute("lensBlurBlurRadiusInPixels", AttributeType::Double);
    // This row belongs to no project and has no projectGuid. Its lists are archived whole, so
    // changing one element means writing the entire list again.
    model->addEntity("UserPreferenceDTO", "BaseObject")
        .addAttribute("user_email", AttributeType::String)
        .addAttribute("password", AttributeType::String)
        .addAttribute("preferredColors", AttributeType::Archived)
        .addAttribute("downloadedFonts", AttributeType::Archived)
        .addAttribute("downloadedFilterGroups", AttributeType::Archived)
        .addAttribute("downloadedLayouts", AttributeType::Archived);
    return model;
}

// call_once lets one caller do the work while others arriving at the same time wait for it to
// finish. If the work throws, the flag stays unset and the next call runs it again from the start.
void CoreDataModels::registerModel() {
    static std::once_flag once;
    std::call_once(once, [] {
        using vrnkit::VRCoreObject;
        // There is one line for each entity of makeModel except BaseObject, which has no class of
        // its own here. A new entity needs its line here as well as its attributes above.
        VRCoreObject::registerEntityClass<ProjectDTO>();
        VRCoreObject::registerEntityClass<CollageDTO>();
        VRCoreObject::registerEntityClass<ArtworkDTO>();
        VRCoreObject::registerEntityClass<StyleInfoDTO>();
        VRCoreObject::registerEntityClass<TuneDTO>();
        VRCoreObject::registerEntityClass<CurveTuneDTO>();
        VRCoreObject::registerEntityClass<VignetteDTO>();
        VRCoreObject::registerEntityClass<LensBlurDTO>();
        VRCoreObject::registerEntityClass<UserPreferenceDTO>();
        // These classes and the coders below are registered before context() asks for the store,
        // so they are known by the time archived attributes are read.
        LayoutInfo::registerForArchiving();
        CreativeLayoutInfo::registerForArchiving();
        COLImageProperty::registerForArchiving();
        // Each string equals what the coder's className() returns; change both together.
        vrnkit::VRObject::registerClass<ColorCoder>("ColorCoder");
        vrnkit::VRObject::registerClass<FontCoder>("FontCoder");
        vrnkit::VRObject::registerClass<FilterGroupCoder>("FilterGroupCoder");
        vrnkit::VRObject::registerClass<LayoutCoder>("LayoutCoder");
        vrnkit::VRKeyedContext::registerModel(kName, [] { return makeModel(); });
        // An empty store file beside project image files did not start empty: its
        // projects were lost, and the user must hear of it rather than see a new store.
        vrnkit::VRKeyedContext::setEmptyStoreCheck(kName, [] { return projectFilesExist(); });
    });
}

// Looks only at the top level of Documents and stops at the first match. Kept copies and save
// notes do not count: ".<guid>_original.png.before" fails on its ending, and
// ".<guid>.unfinished-save" has no underscore.
bool CoreDataModels::projectFilesExist() {
    std::error_code ec;
    fs::directory_iterator it(platform::foundation::Sandbox::documents(), ec), end;
    // The error_code forms keep a missing or unreadable folder from throwing; the error ends the
    // loop instead.
    for (; !ec && it != end; it.increment(ec)) {
        if (!projectfiles::projectFileGuid(it->path().filename().string()).empty()) return true;
    }
    // Also reached when the listing fails, so false means that no project file was seen, not that
    // the folder was read to its end.
    return false;
}

// Registration has to come before the lookup, which finds the model by name; after the first call
// it costs only the once check.
std::shared_ptr<platform::store::ManagedObjectContext> CoreDataModels::context() {
    registerModel();
    return vrnkit::VRKeyedContext::sharedInstance().contextForKey(kName);
}

} // namespace tintora
