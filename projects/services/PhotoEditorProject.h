#pragma once
// The photo editor's project: over the common project it keeps the filter choice, the
// eleven tone adjustments, the stickers and text items placed on the canvas, and the
// curves, vignette and lens-blur controls. Each lives in rows tied to the project by
// its guid ("projectGuid"); sticker images are files in the Documents folder named by
// the sticker row's guid.
//
// Tone rows are matched to adjustments by their kind (`tuneID`), never by position, so a
// store with gaps or extra rows still gives every kind its own values.

#include "projects/services/Project.h"

#include "content/ArtworkModel.h"
#include "photoeditor/model/CurveTune.h"
#include "photoeditor/model/LensBlurControl.h"
#include "photoeditor/model/Tune.h"
#include "photoeditor/model/VignetteBrightness.h"
#include "projects/model/FilterModel.h"
#include "text/StyleInfoModel.h"

#include "platform/foundation/Value.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tintora {

class ArtworkDTO;
class StyleInfoDTO;

class PhotoEditorProject : public Project {
public:
    std::shared_ptr<FilterModel> filter;
    std::vector<TunePtr> tunes;
    std::map<std::string, ArtworkModelPtr> artWorks; // by row guid
    std::map<std::string, StyleInfoModelPtr> styles; // by row guid

    std::string className() const override { return "PhotoEditorProject"; }

    bool save() override;

    std::shared_ptr<FilterModel> getFilter() const;
    // The stored adjustments, one per kind 0…10 (missing kinds at their defaults); empty
    // when the project has no tone rows at all.
    std::vector<TunePtr> getTunes() const;
    // The adjustment of that kind, or nullptr.
    TunePtr getTune(std::int64_t tuneID) const;
    void resetTune();
    void updateTune(const TunePtr&) {}

    // The stickers in the order they were placed (the stacking order on the canvas).
    std::vector<ArtworkModelPtr> getArtWorks() const;
    std::vector<StyleInfoModelPtr> getStyles() const;
    static std::string getArtworkPath(const std::string& fileName);
    std::vector<ArtworkModelPtr> getArtWorksFromStore() const;
    std::vector<StyleInfoModelPtr> getStylesFromStore() const;

    enum class ArtworkStoreResult { Stored, NoSpace, WriteFailed, NoProject };
    // Adds a new sticker: its picture (Documents/<guid>.png) is written at once, its row is
    // stored with the project's next save(). Nothing is kept with 200 MiB or less free, or
    // when the picture cannot be written.
    ArtworkStoreResult addArtwork(const ArtworkModelPtr& model);
    void updateArtwork(const std::string& guid);
    // Makes the project's sticker rows those of `artWorks`: each written from its model (a
    // missing one made again), and a row of a sticker no longer held deleted. Not saved.
    void updateAllArtWorkDTO();
    // Drops the sticker; its row is deleted by the project's next save(), and its image file
    // once that save is stored.
    void removeArtwork(const std::string& guid);
    // Adds a new text item, its row stored with the project's next save(); false (nothing
    // kept) when there is no room or no project record, and the caller tells the user. An
    // item left out is stored by the next save that has room.
    bool addStyle(const StyleInfoModelPtr& model);
    void updateStyle(const std::string& guid);
    // The same for the text items' rows and `styles`.
    void updateAllStyles();
    // Inserts the row of a text item that has none yet, without saving.
    bool insertStyleRow(const StyleInfoModelPtr& model);
    // Drops the text item; its row is deleted by the project's next save().
    void removeStyle(const std::string& guid);

    // A layout's lines in the stored dictionary form the text records define.
    static platform::foundation::Array
    getLabelDetailInfoAsArrOfDic(const std::vector<LabelDetailInfoPtr>& lines);
    static std::vector<LabelDetailInfoPtr>
    arrLabelDetailInfoFrom(const platform::foundation::Array& dictionaries);

    std::vector<std::shared_ptr<CurveTune>> getCurveTunes() const;
    std::vector<std::shared_ptr<LensBlurControl>> getLensBlurControls() const;
    std::vector<std::shared_ptr<VignetteBrightness>> getVignettes() const;
    // Replace the project's rows of that kind; saved by the next save().
    void saveCurveTunes(const std::vector<std::shared_ptr<CurveTune>>& curves);
    void saveLensBlurControls(const std::vector<std::shared_ptr<LensBlurControl>>& controls);
    void saveVignettes(const std::vector<std::shared_ptr<VignetteBrightness>>& vignettes);

protected:
    void initNewRecord() override;
    void didLoadRecord() override;
    std::vector<std::string> ownedFilePaths() const override;

private:
    template <class Row> void deleteRows() const;
    void writeArtwork(ArtworkDTO& row, ArtworkModel& model, bool withGeometry);
    void writeStyle(StyleInfoDTO& row, const StyleInfoModel& model);
    void removeFilesOfRemovedArtworks();

    // Sticker guids in placing order: the store reads rows back in insertion order, so a
    // reopened project stacks its stickers as they were placed.
    std::vector<std::string> m_artworkOrder;
    // Picture files of the stickers removed since the last stored save.
    std::vector<std::string> m_removedArtworkFiles;
};

} // namespace tintora
