#pragma once
// A saved project as the app sees it: one project record plus its image files in the
// Documents folder, named "<guid>_original.png", "<guid>_thumb.png", "<guid>_project.png"
// (and "<guid>_edited.png" for the selective-colour kind). Images are cached in memory,
// loaded lazily from their files and dropped on memory warnings.
//
// Two writers: the background writer hands its work to the global pool at once, where it
// encodes JPEG (quality 1.0) and writes, so the files of one save encode side by side; the
// main-thread writers encode PNG (itself split over the pool) and have the file on disk
// when they return. A main-thread write may also be started on the pool and finished
// later (PendingImageWrite), so that a save's other encodes run beside it. Readers decode
// by content, whatever the extension. For each file the most recently requested write wins
// (ProjectImageWriter), whichever encode finishes first.
//
// Main thread only (apart from the encodes and file writes).

#include "projects/model/ProjectDTO.h"
#include "routing/ProjectType.h"
#include "vrnkit/VRObject.h"

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/store/ManagedObjectContext.h"

#include <map>
#include <memory>
#include <string>

namespace tintora {

class Project;
using ProjectPtr = std::shared_ptr<Project>;

class Project : public vrnkit::VRObject {
public:
    using ImagePtr = platform::graphics::ImagePtr;
    using ContextPtr = std::shared_ptr<platform::store::ManagedObjectContext>;

    // The record; empty after remove().
    std::shared_ptr<ProjectDTO> dto;

    // A new project with a new record (guid, creation date now), not yet saved.
    template <class T = Project> static std::shared_ptr<T> create() {
        auto p = std::make_shared<T>();
        static_cast<Project&>(*p).initNewRecord();
        static_cast<Project&>(*p).holdNewRecordBack();
        return p;
    }
    // A project over a stored record.
    template <class T = Project> static std::shared_ptr<T> initWithDTO(std::shared_ptr<ProjectDTO> record) {
        auto p = std::make_shared<T>();
        p->dto = std::move(record);
        static_cast<Project&>(*p).didLoadRecord();
        return p;
    }

    Project() = default;
    ~Project() override;

    std::string className() const override { return "Project"; }
    ContextPtr getContext() const;
    std::string guid() const { return dto ? dto->guid() : std::string(); }

    void setProjectType(unsigned long type);
    unsigned long projectType() const;

    // Saves the shared context; kinds write their own rows first. Files go before rows:
    // this project's image writes still under way are finished first, and a new project's
    // record is stored only once every file its kind needs is on disk (requiredFilePaths;
    // until then it is held out of every save), so a crash at any moment leaves no project
    // or a whole one. When an image of this project could not be written since the last
    // save (a full disk), or the store refuses the rows, nothing is committed and the files
    // written since then (all but the original photo) are put back as they were: a stored
    // project keeps the files and row of its last save, a new one stays unsaved. False when the save failed
    // (the reason is logged): the project's row changes are then given back their stored
    // values too, so that rows and pictures agree whatever is saved next.
    virtual bool save();
    // Whether the last save() failed (until the next one succeeds).
    bool lastSaveFailed() const { return m_lastSaveFailed; }
    // Whether the record is in the store file (a new one is, once its files are written).
    bool isRecordStored() const;
    // Deletes the record (and every row that belongs to the project) durably, then the
    // image files. False when the store could not be saved; the files are kept then.
    virtual bool remove();

    void setCanvasFrame(const platform::graphics::Rect& frame);
    platform::graphics::Rect getCanvasFrame() const;
    void setCanvasWaterMarkFrame(const platform::graphics::Rect& frame);
    platform::graphics::Rect getCanvasWaterMarkFrame() const;
    void setPadding(double padding);
    double getPadding() const;
    static platform::graphics::Size GetThumbSize();

    // ---- files and images
    // How an image file was found when it was read.
    enum class ImageFileState { Readable, Missing, Unreadable };

    // True for a guid in the canonical form rows are given (36 characters, upper-case
    // hexadecimal with hyphens); only such a guid is ever turned into a file name.
    static bool isCanonicalGuid(const std::string& guid);
    // The guid of a project's own file name ("<guid>_original.png", "_thumb", "_project",
    // "_edited"); empty for any other name.
    static std::string projectFileGuid(const std::string& fileName);
    // The one place project file paths are made: <Documents>/<fileName> when the name is
    // one plain file name (no folder part, not "." or ".."), else empty. Every reader,
    // writer and remover of project files goes through it and does nothing with an
    // empty path, so a stored name can never reach outside the Documents folder.
    static std::string getImagePath(const std::string& fileName);
    // The same under a Documents folder the caller has just had checked (Sandbox::documents()),
    // for naming the files of a whole gallery without checking the folder once per name.
    static std::string getImagePath(const std::string& fileName, const std::filesystem::path& documents);
    std::string originalImagePath() const;
    std::string thumbImagePath() const;
    std::string projectImagePath() const;
    std::string thumbImagePath(const std::filesystem::path& documents) const;
    std::string projectImagePath(const std::filesystem::path& documents) const;

    ImagePtr originalImage();
    // Reads (and caches) the original image, telling how its file was found.
    ImageFileState originalImageState();
    ImagePtr thumbImage();
    ImagePtr projectImage();
    // The picture that shows the project: its project image, else the edited one (for the
    // kinds that keep one), else the original; nothing when none can be read.
    virtual ImagePtr previewImage();
    void setOriginalImage(const ImagePtr& image);
    void setThumbImage(const ImagePtr& image);
    bool saveThumbImageOnMain(const ImagePtr& image);
    void setProjectImage(const ImagePtr& image);
    bool saveProjectImageOnMain(const ImagePtr& image);
    void setInMemoryProjectImage(const ImagePtr& image) { m_projectImage = image; }
    // Whether `image` is the thumbnail's picture, as set (or saved) last.
    bool holdsThumbnail(const ImagePtr& image) const { return image && m_thumbImage == image; }
    // Whether `image` is the thumbnail's and the project image's picture, as set (or saved) last.
    bool holdsPictures(const ImagePtr& image) const {
        return holdsThumbnail(image) && m_projectImage == image;
    }

    // `size` in points; a non-zero size redraws the image at that size and the main
    // screen's scale first.
    static void saveImageInBackground(const ImagePtr& image, platform::graphics::Size size,
                                      const std::string& path);
    static bool saveImageInMain(const ImagePtr& image, platform::graphics::Size size,
                                const std::string& path);

    // A main-thread write started on the global pool. Its place in the file's order is taken
    // when it starts; finish() returns once the file is written (running the encode on the
    // calling thread when no worker has taken it up yet, so it never waits on a busy pool)
    // and tells whether it was. Dropped unfinished, the write still completes on the pool.
    class PendingImageWrite {
    public:
        bool finish();
        bool isDone() const;

    private:
        friend class Project;
        struct State;
        std::shared_ptr<State> m_state;
    };
    static PendingImageWrite beginImageWriteInMain(const ImagePtr& image, platform::graphics::Size size,
                                                   const std::string& path);
    static bool removeFileAtPath(const std::string& path);
    static ImagePtr resizedImage(const ImagePtr& image, platform::graphics::Size size);

    virtual void receivedMemoryWarning();

protected:
    virtual void initNewRecord();
    virtual void didLoadRecord() {}
    // Every file this project owns, for removal.
    virtual std::vector<std::string> ownedFilePaths() const;
    // Deletes the rows that belong to this project (the record itself is deleted by remove).
    void deleteOwnedRows() const;
    // "<guid><suffix>.png"; empty when the guid is not canonical.
    std::string fileName(const char* suffix) const;
    static ImagePtr loadImage(const std::string& path, ImageFileState* state = nullptr);
    // Keeps the new record out of the store until its files are written (see save()).
    void holdNewRecordBack();
    // The files a new record waits for before it is stored.
    virtual std::vector<std::string> requiredFilePaths() const;
    // Starts a write of one of this project's files on the global pool (JPEG, or PNG when
    // `png`); save() finishes it before the rows are stored. Once it lands, a new record
    // whose files are now all on disk is stored.
    void beginOwnImageWrite(const ImagePtr& image, platform::graphics::Size size, const std::string& path,
                            bool png);
    // Finishes every write begun with beginOwnImageWrite; false when one failed.
    bool finishOwnImageWrites();
    // Lets a held new record into the next save when its files are all on disk.
    bool releaseRecordIfWhole();
    // Keeps a row of this project just inserted (a sticker's, a text item's) out of every save
    // of the shared context until this project's own next save(), which stores it in one
    // transaction with the rows and pictures it goes with (a failed save drops it; the kind
    // inserts it again from its models at the save after).
    void holdRowForNextSave(const std::shared_ptr<platform::store::ManagedObject>& row) const;
    // Before one of the project's files (all but the original) is replaced, keeps the file as it was beside
    // it (a hard link: no room is needed, which matters on a full disk) until the next save() succeeds, which
    // lets the copies go, or fails, which puts them back.
    void keepPreviousFile(const std::string& path);
    // Notes a write of one of this project's files that failed.
    bool noteWrite(bool written);
    // The same, and the record saved at once.
    void storeRecordIfWhole();

    ImagePtr m_originalImage;
    ImagePtr m_thumbImage;
    ImagePtr m_projectImage;
    std::vector<PendingImageWrite> m_ownWrites;

    // Empties the caches of the pictures a save writes (not the original photo, which an
    // editor still needs), after a failed save put their files back.
    virtual void forgetUnsavedImages();

public:
    // At launch, before anything is written: each note of a save of a stored project that a
    // crash cut short is settled by the row's mark (`storedTokens`, guid to the stored
    // ProjectDTO::kSaveTokenKey): rows that carry the note's mark were committed, and the
    // kept copies go; otherwise every replaced file is put back and every made one removed,
    // so the project is wholly as it was. A note that cannot be settled stays, with its copies.
    static void settleUnfinishedSaves(const std::map<std::string, std::string>& storedTokens);

private:
    // Writes the note of this save (see settleUnfinishedSaves) with `path` added; false when
    // it could not be written.
    bool noteUnfinishedSave(const std::string& path, bool existed);
    // The save ended (committed or undone): its note goes.
    void endUnfinishedSave();
    void restorePreviousFiles();
    void dropPreviousFiles();
    // A failed save leaves nothing of its own in the shared context: this project's pending
    // row changes go back to their stored values (a new record stays, held back), so no
    // later save of the context, such as the one as the app closes, stores them without
    // the pictures they go with.
    void rollBackUnsavedRows();
    // The rows held for this save (holdRowForNextSave) join it, once the record itself is in.
    void releaseRowsHeldForSave();
    // File → its kept copy, or empty when there was no file before.
    std::map<std::string, std::string> m_previousFiles;
    bool m_writeFailed = false;
    bool m_lastSaveFailed = false;
    // The mark of the save under way that replaces files of this stored project; empty
    // when none is.
    std::string m_saveToken;
};

} // namespace tintora
