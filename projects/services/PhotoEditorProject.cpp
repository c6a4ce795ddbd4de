/*
 * Keeps a photo edit's models and their stored rows in step, with the project's guid as the link
 * between them. didLoadRecord fills tones, filter, stickers and text items from the rows; edits
 * then change the models, and save brings the rows back in line before the base class stores them.
 * A sticker's picture is a file beside its row: written before the row is made, and deleted after
 * the save that drops it. Curves, vignettes and lens blur have no model list here: their save
 * methods replace the project's rows outright and their getters read them.
 */
#include "projects/services/PhotoEditorProject.h"

#include "projects/model/ArtworkDTO.h"
#include "projects/model/CoreDataModels.h"
#include "projects/model/CurveTuneDTO.h"
#include "projects/model/LensBlurDTO.h"
#include "projects/model/StyleInfoDTO.h"
#include "projects/model/TuneDTO.h"
#include "projects/model/VignetteDTO.h"
#include "projects/services/ProjectImageWriter.h"
#include "projects/services/ProjectManager.h"
#include "text/StyleController.h"

#include "content/ArtworkDataController.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UUID.h"
#include "platform/graphics/GeometryStrings.h"
#include "platform/graphics/ImageCodec.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

namespace tintora {

namespace log = platform::foundation::log;
namespace dispatch = platform::foundation::dispatch;
using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::UUID;
using platform::foundation::Value;
using platform::graphics::AffineTransform;
using platform::graphics::GeometryStrings;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::graphics::Size;
using vrnkit::VRCoreObject;

// Drops the folders: "a/b/c.png" gives "c.png", and an empty path stays empty. Names are resolved
// against the project's own folder later, so a stored folder part must not get through.
static std::string lastPathComponent(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

void PhotoEditorProject::initNewRecord() {
    Project::initNewRecord();
    // These start as models without rows; the first save inserts the tone rows.
    tunes = Tune::CreateTunes();
    filter = std::make_shared<FilterModel>();
}

void PhotoEditorProject::didLoadRecord() {
    tunes = getTunes();
    // A project without tone rows still needs one adjustment per kind for the editor.
    if (tunes.empty()) tunes = Tune::CreateTunes();
    filter = getFilter();
    for (auto& a : getArtWorksFromStore()) {
        // A guid met twice keeps its first model and its one place in the order, so a sticker is
        // not listed twice.
        if (artWorks.emplace(a->guid, a).second) m_artworkOrder.push_back(a->guid);
    }
    for (auto& s : getStylesFromStore())
        styles[s->guid] = s;
}

// Always gives a model, so the editor need not check for null; without a record it has the model's
// own defaults.
std::shared_ptr<FilterModel> PhotoEditorProject::getFilter() const {
    auto model = std::make_shared<FilterModel>();
    if (dto) {
        model->filterIndex = dto->integerForKey("filterIndex");
        model->categoryIndex = dto->integerForKey("filterCategorIndex");
    }
    return model;
}

// ---- tones

static std::vector<std::shared_ptr<TuneDTO>> tuneRows(const Project& project) {
    std::string g = project.guid();
    return VRCoreObject::readUsing<TuneDTO>(
        project.getContext(), {{"tuneID", true}},
        [&](platform::store::FetchRequest& r) { r.where("projectGuid", g); });
}

// An empty result means that no rows exist, and didLoadRecord then creates the whole set. If there
// is at least one row, the result has one entry per kind, in kind order.
std::vector<TunePtr> PhotoEditorProject::getTunes() const {
    if (!dto) return {};
    auto rows = tuneRows(*this);
    if (rows.empty()) return {};
    std::map<std::int64_t, TunePtr> byKind;
    for (auto& row : rows) {
        std::int64_t id = row->integerForKey("tuneID");
        // A row of an unknown kind is passed over, and of several rows for one kind the first read
        // counts.
        if (id < 0 || id >= Tune::kTuneCount || byKind.count(id)) continue;
        auto t = std::make_shared<Tune>();
        t->setID(id);
        t->value = row->floatForKey("value");
        t->sliderValue = row->floatForKey("sliderValue");
        t->minValue = row->floatForKey("minValue");
        t->maxValue = row->floatForKey("maxValue");
        t->defaultValue = row->floatForKey("defaultValue");
        byKind[id] = t;
    }
    std::vector<TunePtr> out;
    for (std::int64_t id = 0; id < Tune::kTuneCount; ++id) {
        auto it = byKind.find(id);
        // Gaps are filled with defaults: rows for kinds 0 and 2 alone still give kind 1 between
        // them, so position and kind agree in the list.
        out.push_back(it != byKind.end() ? it->second : Tune::createDefaultTuneForTuneId(id));
    }
    return out;
}

// Searches by kind, not by position, and gives null for a kind the project does not hold.
TunePtr PhotoEditorProject::getTune(std::int64_t tuneID) const {
    for (auto& t : tunes)
        if (t && t->tuneID == tuneID) return t;
    return nullptr;
}

// Resets the models in place, so pointers to them stay good. The rows keep the old values until
// the next save.
void PhotoEditorProject::resetTune() {
    for (auto& t : tunes)
        if (t) t->reset();
}

static void writeTune(TuneDTO& row, const Tune& tune, const std::string& projectGuid) {
    row.setValueForKey("tuneID", tune.tuneID);
    row.setValueForKey("value", tune.value);
    row.setValueForKey("sliderValue", tune.sliderValue);
    row.setValueForKey("minValue", tune.minValue);
    row.setValueForKey("maxValue", tune.maxValue);
    row.setValueForKey("defaultValue", tune.defaultValue);
    // A row that save has just inserted carries no values yet; without this guid tuneRows would
    // not find it again, and the next save would insert another.
    row.setValueForKey("projectGuid", projectGuid);
}

// Brings every kind of row in line first and then lets the base class store them together. Without
// a record the first part is skipped and the base class alone decides the result.
bool PhotoEditorProject::save() {
    if (dto) {
        auto context = getContext();
        auto rows = tuneRows(*this);
        log::debug(log::format("Tune Count: %ld", static_cast<long>(rows.size())));
        std::map<std::int64_t, std::shared_ptr<TuneDTO>> byKind;
        // emplace keeps the first row of a kind, the same choice getTunes makes, so the row
        // written is the one read back.
        for (auto& row : rows)
            byKind.emplace(row->integerForKey("tuneID"), row);
        for (auto& tune : tunes) {
            if (!tune) continue;
            auto it = byKind.find(tune->tuneID);
            // An existing row is reused; inserting each time would add a full set of tone rows
            // with every save.
            auto row =
                it != byKind.end() ? it->second : VRCoreObject::insertIntoContext<TuneDTO>(context, {});
            if (row) writeTune(*row, *tune, guid());
        }
        if (filter) {
            dto->setValueForKey("filterIndex", filter->filterIndex);
            // getFilter reads this exact key; changing the spelling in one place alone would lose
            // the category.
            dto->setValueForKey("filterCategorIndex", filter->categoryIndex);
        }
        auto& artworks = ArtworkDataController::sharedInstance();
        // The canvas geometry is taken from the shared artwork controller at the moment of saving,
        // so that controller must still describe this project's canvas when save is called.
        setCanvasFrame(artworks.rcCanvas);
        setCanvasWaterMarkFrame(artworks.rcWatermark);
        setPadding(artworks.padding);
        updateAllArtWorkDTO();
        // Text items added while the disk was full get their rows now that there is room.
        for (const auto& item : StyleController::sharedInstance().allModels())
            if (item->guid.empty()) insertStyleRow(item);
        // Comes after the inserts above, because it deletes the rows of items the project does not
        // hold and rewrites the rest from their models.
        updateAllStyles();
    }
    // On failure the list of removed pictures is kept, so the files stay on disk for the project
    // as last saved and go after a later save that succeeds.
    if (!Project::save()) return false;
    // The rows of the stickers removed since are gone from the store now: so go their pictures.
    removeFilesOfRemovedArtworks();
    return true;
}

// ---- stickers

std::vector<ArtworkModelPtr> PhotoEditorProject::getArtWorks() const {
    // The map finds a sticker by guid but does not remember when it was added; the separate order
    // list supplies that. A guid in the list with no model behind it is skipped.
    std::vector<ArtworkModelPtr> out;
    for (const auto& g : m_artworkOrder)
        if (auto it = artWorks.find(g); it != artWorks.end()) out.push_back(it->second);
    // Any model put into the map from outside comes after the placed ones.
    for (const auto& [g, m] : artWorks)
        if (std::find(m_artworkOrder.begin(), m_artworkOrder.end(), g) == m_artworkOrder.end())
            out.push_back(m);
    return out;
}

std::string PhotoEditorProject::getArtworkPath(const std::string& fileName) {
    return getImagePath(fileName);
}

// Copies a sticker's looks to its row and, when asked, its geometry as well. Without geometry
// neither the row's placement nor the model's is touched.
void PhotoEditorProject::writeArtwork(ArtworkDTO& row, ArtworkModel& model, bool withGeometry) {
    row.setValueForKey("isColorable", model.isColorable);
    row.setValueForKey("colorIndex", model.colorSelectedIndex);
    if (!model.strColorPatternImageName.empty())
        row.setValueForKey("strColorPatternImageName", model.strColorPatternImageName);
    row.setValueForKey("opacity", model.flOpacity);
    if (!withGeometry) return;
    auto& container = model.artworksContainerView;
    // With no view on screen the transform is written as all zeros, which is not the identity.
    AffineTransform transform = container ? container->transform() : AffineTransform{0, 0, 0, 0, 0, 0};
    row.setValueForKey("strTransform", GeometryStrings::fromTransform(transform));
    if (container) {
        // The frame is measured without the turn, which is stored on its own.
        container->setTransform(AffineTransform::identity());
        // Sizes are taken while the view stands upright. Turned by 45 degrees, a 100 by 100 view
        // has a bounding box of about 141 by 141, and storing that beside the turn would make the
        // sticker grow at each reload.
        row.setValueForKey("strContentViewSize", GeometryStrings::fromSize(container->contentViewSize()));
        row.setValueForKey("strFrame", GeometryStrings::fromRect(container->frame()));
        // The view is on screen, so its turn must be put back before anything else uses it.
        container->setTransform(transform);
    }
    // Read back from the row instead of the view, so the model holds what a reload would give,
    // including any rounding in the text form. Without a view, frame and size come from what the
    // row already had.
    model.frame = GeometryStrings::rectFrom(row.stringForKey("strFrame"));
    model.transform = GeometryStrings::transformFrom(row.stringForKey("strTransform"));
    model.sizeContentView = GeometryStrings::sizeFrom(row.stringForKey("strContentViewSize"));
}

// Stores a new sticker in three steps: picture file, row, then the project's own map and order. A
// failure in the first two leaves the model without a new guid and the project's list unchanged.
PhotoEditorProject::ArtworkStoreResult PhotoEditorProject::addArtwork(const ArtworkModelPtr& model) {
    if (!model || !dto) return ArtworkStoreResult::NoProject;
    if (!ProjectManager::spaceAvailableToSaveProject()) return ArtworkStoreResult::NoSpace;
    // Chosen before the row exists, since the picture's file name and the row must share it.
    const std::string g = UUID::uuidString();
    std::string fileName;
    if (model->imgArtwork) {
        // The file first: a row is never committed naming a picture that is not on disk.
        fileName = g + ".png";
        if (!saveImageInMain(model->imgArtwork, {}, getArtworkPath(fileName))) {
            log::error("A sticker's picture could not be written; the sticker is not stored");
            return ArtworkStoreResult::WriteFailed;
        }
        log::debug("Sticker Write Successfull " + fileName);
    }
    auto row =
        VRCoreObject::insertIntoContext<ArtworkDTO>(getContext(), {{"guid", g}, {"projectGuid", guid()}});
    if (!row) return ArtworkStoreResult::WriteFailed;
    model->guid = row->guid();
    artWorks[model->guid] = model;
    m_artworkOrder.push_back(model->guid);
    writeArtwork(*row, *model, true);
    // A sticker without a picture gets no file name, so loading does not look for a file that was
    // never written.
    if (!fileName.empty()) row->setValueForKey("stickerFileName", fileName);
    // The row is stored with the project's next save, beside the picture that shows the
    // sticker: stored on its own, a crash or a failed save would leave the project listing a
    // sticker that its saved picture does not have.
    holdRowForNextSave(row->managedObject());
    return ArtworkStoreResult::Stored;
}

// Refreshes the row of a sticker the project holds. An unknown guid or a missing row is passed
// over without an insert; updateAllArtWorkDTO is what makes missing rows.
void PhotoEditorProject::updateArtwork(const std::string& g) {
    auto it = artWorks.find(g);
    if (it == artWorks.end()) return;
    auto row = VRCoreObject::readByGuid<ArtworkDTO>(g, getContext());
    if (!row) return;
    // A sticker loaded but not yet placed on the canvas has no view. Leaving its geometry out
    // keeps the stored placement from being overwritten with the all-zero transform.
    writeArtwork(*row, *it->second, it->second->artworksContainerView != nullptr);
}

void PhotoEditorProject::updateAllArtWorkDTO() {
    // The rows follow the stickers the project holds: a failed save gives every pending row
    // change back (a sticker's insert or removal among them), so what it undid is done again.
    auto context = getContext();
    for (auto& row : VRCoreObject::read<ArtworkDTO>({{"projectGuid", guid()}}, context))
        if (!artWorks.count(row->guid())) row->deleteFromContext();
    // By now the rows left belong to held stickers. One without a row gets it back under its old
    // guid, so the map, the order list and the picture's name still fit.
    for (auto& [g, m] : artWorks) {
        if (!VRCoreObject::readByGuid<ArtworkDTO>(g, context)) {
            auto row =
                VRCoreObject::insertIntoContext<ArtworkDTO>(context, {{"guid", g}, {"projectGuid", guid()}});
            if (!row) continue;
            // The name the model carries comes first. Failing that, a model with a picture gets
            // its guid plus ".png", the name addArtwork writes under; a model with neither gets no
            // file name.
            const std::string file = !m->strImageName.empty() ? m->strImageName
                                     : m->imgArtwork          ? g + ".png"
                                                              : "";
            if (!file.empty()) row->setValueForKey("stickerFileName", file);
        }
        // Runs for old and new rows alike, and fills in the looks and placement that a fresh
        // insert lacks.
        updateArtwork(g);
    }
}

void PhotoEditorProject::removeArtwork(const std::string& g) {
    auto it = artWorks.find(g);
    if (it == artWorks.end()) return;
    // A copy of the pointer, not a reference into the map: the entry is erased next, and the model
    // is still needed to work out the file name.
    const auto model = it->second;
    artWorks.erase(it);
    std::erase(m_artworkOrder, g);
    // As an added one, a removed sticker leaves the store with the project's next save (which
    // deletes the rows of stickers the project no longer holds); its picture goes once that
    // save is stored, and until then the project as last saved still has both.
    std::string fileName;
    // The row's own file name is the surest source. The row can be missing, for instance after a
    // failed save undid its insert, and then the name is worked out as in updateAllArtWorkDTO.
    if (auto row = VRCoreObject::readByGuid<ArtworkDTO>(g, getContext()))
        fileName = row->stringForKey("stickerFileName");
    if (fileName.empty())
        fileName = !model->strImageName.empty() ? model->strImageName : model->imgArtwork ? g + ".png" : "";
    if (!fileName.empty()) m_removedArtworkFiles.push_back(lastPathComponent(fileName));
}

void PhotoEditorProject::removeFilesOfRemovedArtworks() {
    // The list is emptied as the loop takes it over, so a later save does not try the same names
    // again.
    for (const auto& name : std::exchange(m_removedArtworkFiles, {})) {
        auto path = getArtworkPath(name);
        // No path means nothing to delete, and the name is dropped.
        if (path.empty()) continue;
        ProjectImageWriter::shared().invalidate(path);
        removeFileAtPath(path);
    }
}

// Builds new models from the rows on each call, pictures included. The map is not touched, so
// didLoadRecord decides what to keep. The models have no view yet; their placement is held in
// transform, frame and content size.
std::vector<ArtworkModelPtr> PhotoEditorProject::getArtWorksFromStore() const {
    std::vector<ArtworkModelPtr> out;
    if (!dto) return out;
    for (auto& row : VRCoreObject::read<ArtworkDTO>({{"projectGuid", guid()}}, getContext())) {
        auto m = std::make_shared<ArtworkModel>();
        m->guid = row->guid();
        m->isColorable = row->boolForKey("isColorable");
        m->colorSelectedIndex = row->integerForKey("colorIndex");
        m->strColorPatternImageName = row->stringForKey("strColorPatternImageName");
        m->flOpacity = row->doubleForKey("opacity");
        m->transform = GeometryStrings::transformFrom(row->stringForKey("strTransform"));
        m->sizeContentView = GeometryStrings::sizeFrom(row->stringForKey("strContentViewSize"));
        m->frame = GeometryStrings::rectFrom(row->stringForKey("strFrame"));
        // Cut to the bare name, so a row that holds a whole path is still looked up in the
        // project's present folder.
        m->strImageName = lastPathComponent(row->stringForKey("stickerFileName"));
        m->strExportImageName = lastPathComponent(row->stringForKey("stickerExportFileName"));
        if (!m->strImageName.empty()) m->imgArtwork = loadImage(getArtworkPath(m->strImageName));
        out.push_back(m);
    }
    return out;
}

// ---- text items

std::vector<StyleInfoModelPtr> PhotoEditorProject::getStyles() const {
    // Text items have no order list as the stickers do: they come out in the order the container
    // walks them, which need not be the order they were added.
    std::vector<StyleInfoModelPtr> out;
    for (auto& [g, m] : styles)
        out.push_back(m);
    return out;
}

// Writes the whole item each time, so the row never mixes old and new values. The keys must match
// those in getStylesFromStore, or a value is lost on reload.
void PhotoEditorProject::writeStyle(StyleInfoDTO& row, const StyleInfoModel& m) {
    row.setValueForKey("styleIndex", m.styleIndex);
    row.setValueForKey("colorIndex", m.colorIndex);
    row.setValueForKey("textAlignment", m.textAlignment);
    row.setValueForKey("scale", m.scale);
    row.setValueForKey("opacity", m.opacity);
    row.setValueForKey("initialScale", m.initialScale);
    row.setValueForKey("initialArg", m.initialArg);
    row.setValueForKey("flMinimumScale", m.flMinimumScale);
    row.setValueForKey("flCurrentRotation", m.flCurrentRotation);
    row.setValueForKey("arg", m.arg);
    row.setValueForKey("strText", m.strText);
    row.setValueForKey("strColorName", m.strColorName);
    row.setValueForKey("initialPoint", GeometryStrings::fromPoint(m.initialPoint));
    row.setValueForKey("currentCenter", GeometryStrings::fromPoint(m.currentCenter));
    row.setValueForKey("currentTransform", GeometryStrings::fromTransform(m.currentTransform));
    row.setValueForKey("isSelectedStyle", m.isSelectedStyle);
    row.setValueForKey("autoLineBreak", m.autoLineBreak);
    // An item without details leaves those columns as they are.
    if (auto& d = m.styleDetailInfo) {
        row.setValueForKey("styleDetailStrFrame", d->strFrame);
        row.setValueForKey("styleDetailStrBackgroundColor", d->strBackgroundColor);
        row.setValueForKey("styleDetailBackgroundImage", d->strBackgroundImage);
        row.setValueForKey("styleDetailRectBackgroundFrame",
                           GeometryStrings::fromRect(d->rectBackgroundFrame));
        row.setValueForKey("styleDetailHasBackgroundImage", d->hasBackgroundImage);
        row.setValueForKey("styleDetailBoolImageAsLayer", d->boolImageAsLayer);
        row.setValueForKey("styleDetailBoolBackgroundCustom", d->boolBackgroundFrameCustom);
        row.setValueForKey("styleDetailXPosEnum", d->xPosEnum);
        row.setValueForKey("styleDetailYPosEnum", d->yPosEnum);
        // The lines are packed into one array of dictionaries in the item's own row, so they are
        // written and deleted with it.
        row.setValueForKey("styleDetailArrMuLabelDetailInfo",
                           getLabelDetailInfoAsArrOfDic(d->arrMuLabelDetailInfo));
    }
    // The row's identity only: the item's text is the user's and stays out of the log.
    log::debug("StyleInfoDTO " + row.guid() + " written");
}

// Gives a text item its row and its guid. On failure the guid is left as it was: a new item keeps
// an empty one, which is how save finds the items to try again.
bool PhotoEditorProject::insertStyleRow(const StyleInfoModelPtr& model) {
    if (!model || !dto || !ProjectManager::spaceAvailableToSaveProject()) return false;
    auto row = VRCoreObject::insertIntoContext<StyleInfoDTO>(
        getContext(), {{"guid", UUID::uuidString()}, {"projectGuid", guid()}});
    if (!row) return false;
    // The item takes the row's guid before it enters the map, because the map is keyed by it.
    model->guid = row->guid();
    writeStyle(*row, *model);
    styles[model->guid] = model;
    // Stored with the project's next save, as a sticker's row is.
    holdRowForNextSave(row->managedObject());
    return true;
}

bool PhotoEditorProject::addStyle(const StyleInfoModelPtr& model) {
    return insertStyleRow(model);
}

// Writes one item's present state to its row; an unknown guid or a missing row is left alone.
void PhotoEditorProject::updateStyle(const std::string& g) {
    auto it = styles.find(g);
    if (it == styles.end()) return;
    if (auto row = VRCoreObject::readByGuid<StyleInfoDTO>(g, getContext())) writeStyle(*row, *it->second);
}

void PhotoEditorProject::updateAllStyles() {
    // As for the stickers: the rows follow the text items the project holds.
    auto context = getContext();
    // This is where a removed text item loses its row, as removeStyle takes it out of the map
    // only.
    for (auto& row : VRCoreObject::read<StyleInfoDTO>({{"projectGuid", guid()}}, context))
        if (!styles.count(row->guid())) row->deleteFromContext();
    for (auto& [g, m] : styles) {
        // The insert is tried only when no row is found. If that fails too, the item is skipped
        // this time but stays in the map, so the next save tries again.
        if (!VRCoreObject::readByGuid<StyleInfoDTO>(g, context) &&
            !VRCoreObject::insertIntoContext<StyleInfoDTO>(context, {{"guid", g}, {"projectGuid", guid()}}))
            continue;
        // A row just inserted holds two guids and nothing else until this call fills it.
        updateStyle(g);
    }
}

void PhotoEditorProject::removeStyle(const std::string& g) {
    // Its row leaves the store with the project's next save (updateAllStyles).
    styles.erase(g);
}

std::vector<StyleInfoModelPtr> PhotoEditorProject::getStylesFromStore() const {
    std::vector<StyleInfoModelPtr> out;
    if (!dto) return out;
    for (auto& row : VRCoreObject::read<StyleInfoDTO>({{"projectGuid", guid()}}, getContext())) {
        auto m = std::make_shared<StyleInfoModel>();
        m->guid = row->guid();
        m->styleIndex = row->integerForKey("styleIndex");
        m->colorIndex = row->integerForKey("colorIndex");
        m->textAlignment = row->integerForKey("textAlignment");
        m->scale = row->doubleForKey("scale");
        m->opacity = row->doubleForKey("opacity");
        m->initialScale = row->doubleForKey("initialScale");
        m->initialArg = row->doubleForKey("initialArg");
        m->flMinimumScale = row->doubleForKey("flMinimumScale");
        m->flCurrentRotation = row->doubleForKey("flCurrentRotation");
        m->arg = row->doubleForKey("arg");
        m->strText = row->stringForKey("strText");
        m->strColorName = row->stringForKey("strColorName");
        m->initialPoint = GeometryStrings::pointFrom(row->stringForKey("initialPoint"));
        m->currentCenter = GeometryStrings::pointFrom(row->stringForKey("currentCenter"));
        m->currentTransform = GeometryStrings::transformFrom(row->stringForKey("currentTransform"));
        m->isSelectedStyle = row->boolForKey("isSelectedStyle");
        m->autoLineBreak = row->boolForKey("autoLineBreak");
        // Always created, so a loaded item has details to read even if its row was written without
        // them.
        auto d = std::make_shared<StyleDetailInfo>();
        d->strFrame = row->stringForKey("styleDetailStrFrame");
        d->strBackgroundColor = row->stringForKey("styleDetailStrBackgroundColor");
        d->strBackgroundImage = row->stringForKey("styleDetailBackgroundImage");
        d->rectBackgroundFrame =
            GeometryStrings::rectFrom(row->stringForKey("styleDetailRectBackgroundFrame"));
        d->hasBackgroundImage = row->boolForKey("styleDetailHasBackgroundImage");
        d->boolImageAsLayer = row->boolForKey("styleDetailBoolImageAsLayer");
        d->boolBackgroundFrameCustom = row->boolForKey("styleDetailBoolBackgroundCustom");
        d->xPosEnum = row->integerForKey("styleDetailXPosEnum");
        d->yPosEnum = row->integerForKey("styleDetailYPosEnum");
        Value lines = row->valueForKey("styleDetailArrMuLabelDetailInfo");
        // A value that is not an array leaves the item with no lines instead of failing the whole
        // load.
        if (auto a = lines.asArray()) d->arrMuLabelDetailInfo = arrLabelDetailInfoFrom(*a);
        m->styleDetailInfo = d;
        log::debug("StyleInfoDTO " + m->guid + " read");
        out.push_back(m);
    }
    return out;
}

Array PhotoEditorProject::getLabelDetailInfoAsArrOfDic(const std::vector<LabelDetailInfoPtr>& lines) {
    return LabelDetailInfo::arrayOfDictionaries(lines);
}

std::vector<LabelDetailInfoPtr> PhotoEditorProject::arrLabelDetailInfoFrom(const Array& dictionaries) {
    return LabelDetailInfo::linesFromArray(dictionaries);
}

// ---- curves, vignettes, lens blur

template <class Row> void PhotoEditorProject::deleteRows() const {
    // Marks the project's rows of one kind as deleted in the context. The save methods below call
    // it before inserting, so a shorter list leaves no old rows behind.
    for (auto& row : VRCoreObject::read<Row>({{"projectGuid", guid()}}, getContext()))
        row->deleteFromContext();
}

std::vector<std::shared_ptr<CurveTune>> PhotoEditorProject::getCurveTunes() const {
    std::vector<std::shared_ptr<CurveTune>> out;
    if (!dto) return out;
    for (auto& row : VRCoreObject::read<CurveTuneDTO>({{"projectGuid", guid()}}, getContext())) {
        std::vector<Point> points;
        Value stored = row->valueForKey("curveTunePoints");
        // The size is checked before any point is parsed. An oversized list leaves the points
        // empty, but the curve is still returned with its stored type, so one bad row does not
        // drop a channel.
        if (auto a = stored.asArray(); a && a->size() > CurveTune::kMaxPoints)
            log::warning("A stored curve has " + std::to_string(a->size()) +
                         " points, more than a curve holds (" + std::to_string(CurveTune::kMaxPoints) +
                         "); the identity curve stands in");
        else if (a)
            for (auto& p : *a)
                points.push_back(GeometryStrings::pointFrom(p.toString()));
        out.push_back(CurveTune::initWithType(row->integerForKey("curveTuneType"), std::move(points)));
    }
    return out;
}

// Replaces the stored curves instead of matching them one by one. An empty list therefore clears
// them, and each row gets a new guid, so a guid must not be kept as a lasting reference to a
// curve.
void PhotoEditorProject::saveCurveTunes(const std::vector<std::shared_ptr<CurveTune>>& curves) {
    if (!dto) return;
    deleteRows<CurveTuneDTO>();
    for (auto& c : curves) {
        // Null entries are passed over and get no row.
        if (!c) continue;
        auto row =
            VRCoreObject::insertIntoContext<CurveTuneDTO>(getContext(), {{"guid", UUID::uuidString()}});
        if (!row) continue;
        // Without this the getter, which selects by project guid, would not find the row, nor
        // would the next deleteRows.
        row->setValueForKey("projectGuid", guid());
        row->setValueForKey("curveTuneType", static_cast<std::int32_t>(c->type));
        Array points;
        for (auto& p : c->points)
            points.emplace_back(GeometryStrings::fromPoint(p));
        row->setValueForKey("curveTunePoints", points);
    }
}

// Rebuilds the vignettes from their rows on each call; changes to the returned objects reach the
// store only through saveVignettes.
std::vector<std::shared_ptr<VignetteBrightness>> PhotoEditorProject::getVignettes() const {
    std::vector<std::shared_ptr<VignetteBrightness>> out;
    if (!dto) return out;
    for (auto& row : VRCoreObject::read<VignetteDTO>({{"projectGuid", guid()}}, getContext()))
        out.push_back(VignetteBrightness::initWithType(
            row->integerForKey("vignetteType"), row->floatForKey("vignetteValue"),
            row->floatForKey("vignetteMinValue"), row->floatForKey("vignetteMaxValue"),
            GeometryStrings::rectFrom(row->stringForKey("vignetteCircleFrame"))));
    return out;
}

// Replaces the whole set, as saveCurveTunes does. Without a record it returns before deleting
// anything.
void PhotoEditorProject::saveVignettes(const std::vector<std::shared_ptr<VignetteBrightness>>& vignettes) {
    if (!dto) return;
    deleteRows<VignetteDTO>();
    for (auto& v : vignettes) {
        if (!v) continue;
        auto row = VRCoreObject::insertIntoContext<VignetteDTO>(getContext(), {{"guid", UUID::uuidString()}});
        if (!row) continue;
        row->setValueForKey("projectGuid", guid());
        row->setValueForKey("vignetteType", static_cast<std::int32_t>(v->type));
        row->setValueForKey("vignetteValue", v->value);
        row->setValueForKey("vignetteMaxValue", v->maxValue);
        row->setValueForKey("vignetteMinValue", v->minValue);
        // The circle is stored as text and parsed by getVignettes with the matching reader.
        row->setValueForKey("vignetteCircleFrame", GeometryStrings::fromRect(v->circleFrame));
    }
}

// Follows getVignettes: new objects on each call, and an empty list when there is no record.
std::vector<std::shared_ptr<LensBlurControl>> PhotoEditorProject::getLensBlurControls() const {
    std::vector<std::shared_ptr<LensBlurControl>> out;
    if (!dto) return out;
    for (auto& row : VRCoreObject::read<LensBlurDTO>({{"projectGuid", guid()}}, getContext()))
        out.push_back(LensBlurControl::initWithType(
            row->integerForKey("lensBlurControlType"), row->floatForKey("lensBlurValue"),
            row->floatForKey("lensBlurControlMinValue"), row->floatForKey("lensBlurControlMaxValue"),
            GeometryStrings::rectFrom(row->stringForKey("lensBlurCircleFrame"))));
    return out;
}

// Replaces the whole set too, so callers must pass every control they want kept, not just the one
// that changed.
void PhotoEditorProject::saveLensBlurControls(const std::vector<std::shared_ptr<LensBlurControl>>& controls) {
    if (!dto) return;
    deleteRows<LensBlurDTO>();
    for (auto& c : controls) {
        if (!c) continue;
        auto row = VRCoreObject::insertIntoContext<LensBlurDTO>(getContext(), {{"guid", UUID::uuidString()}});
        if (!row) continue;
        row->setValueForKey("projectGuid", guid());
        row->setValueForKey("lensBlurControlType", static_cast<std::int32_t>(c->type));
        row->setValueForKey("lensBlurValue", c->value);
        // The slider's limits are stored under the control's min and max keys, which
        // getLensBlurControls passes back in the order value, minimum, maximum.
        row->setValueForKey("lensBlurControlMaxValue", c->sliderMaxValue);
        row->setValueForKey("lensBlurControlMinValue", c->sliderMinValue);
        row->setValueForKey("lensBlurCircleFrame", GeometryStrings::fromRect(c->circleFrame));
    }
}

// Adds the sticker pictures to the base class's paths. Names are gathered in a set from three
// sources, since the models, the pending removals and the rows can each know a file the others do
// not; a file known to several is listed once.
std::vector<std::string> PhotoEditorProject::ownedFilePaths() const {
    auto paths = Project::ownedFilePaths();
    std::set<std::string> names;
    for (auto& [g, m] : artWorks)
        if (!m->strImageName.empty())
            names.insert(lastPathComponent(m->strImageName));
        else if (!m->guid.empty() && m->imgArtwork)
            names.insert(m->guid + ".png");
    // Pictures of removed stickers still belong to the project until a save has succeeded.
    names.insert(m_removedArtworkFiles.begin(), m_removedArtworkFiles.end());
    // The rows add what memory lacks, such as the picture of a sticker whose model is not in the
    // map.
    if (dto)
        for (auto& row : VRCoreObject::read<ArtworkDTO>({{"projectGuid", guid()}}, getContext())) {
            auto name = lastPathComponent(row->stringForKey("stickerFileName"));
            if (!name.empty()) names.insert(name);
        }
    for (auto& n : names)
        paths.push_back(getArtworkPath(n));
    return paths;
}

} // namespace tintora
