/*
 * Keeps a project as one database row plus image files and makes the two change together. Setting
 * a picture first keeps the file it replaces, then starts an encode on the pool whose handle waits
 * in m_ownWrites. save() finishes those encodes, commits the rows and drops the kept copies, or
 * puts the files back and rolls the rows back. For a project already stored, a note on disk lists
 * the files being replaced, so that settleUnfinishedSaves can complete or undo a save that a crash
 * cut short. A new record is held out of the store until its required files exist.
 */
#include "projects/services/Project.h"
#include "projects/model/ProjectFileName.h"

#include "projects/model/ArtworkDTO.h"
#include "projects/model/CoreDataModels.h"
#include "projects/model/CurveTuneDTO.h"
#include "projects/model/LensBlurDTO.h"
#include "projects/model/StyleInfoDTO.h"
#include "projects/model/TuneDTO.h"
#include "projects/model/VignetteDTO.h"
#include "projects/services/ProjectImageWriter.h"
#include "projects/services/SaveTrace.h"
#include "vrnkit/VRKeyedContext.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/WallClock.h"
#include "platform/graphics/GeometryStrings.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/Screen.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace tintora {

namespace fs = std::filesystem;
namespace log = platform::foundation::log;
namespace dispatch = platform::foundation::dispatch;
using platform::foundation::Sandbox;
using platform::foundation::UUID;
using platform::foundation::Value;
using platform::foundation::WallClock;
using platform::graphics::GeometryStrings;
using platform::graphics::ImageCodec;
using platform::graphics::Rect;
using platform::graphics::Size;

Project::~Project() {
    // A virtual call made in a destructor resolves to this class, so a derived kind is logged as
    // Project here too.
    log::debug(className() + " Dealloc");
}

// The insert may give no record. dto then stays empty, which the accessors below tolerate by
// returning zeros or doing nothing.
void Project::initNewRecord() {
    dto = vrnkit::VRCoreObject::insertIntoContext<ProjectDTO>(CoreDataModels::context(),
                                                              {{"guid", UUID::uuidString()}});
    if (dto) dto->setValueForKey("creationDate", WallClock::now());
}

// create() calls this right after initNewRecord. The hold lasts until releaseRecordIfWhole finds
// the required files on disk.
void Project::holdNewRecordBack() {
    if (!dto) return;
    if (auto context = dto->managedObjectContext()) context->setInsertHeldBack(dto->managedObject(), true);
}

// Falls back to the shared context when there is no record, or when the record no longer belongs
// to a context.
Project::ContextPtr Project::getContext() const {
    if (dto)
        if (auto c = dto->managedObjectContext()) return c;
    return CoreDataModels::context();
}

void Project::setProjectType(unsigned long type) {
    if (dto) dto->setValueForKey("projectType", Value(type));
}

// Without a record the answer is 0, which a caller cannot tell from a stored type of 0.
unsigned long Project::projectType() const {
    return dto ? static_cast<unsigned long>(dto->integerForKey("projectType")) : 0;
}

bool Project::save() {
    // finishOwnImageWrites stands on the left so that it runs even after an earlier failure. With
    // the operands swapped, a known failure would skip the wait, and pool workers could still be
    // replacing files while they are being put back. It also sets m_writeFailed itself, which the
    // right side then reads.
    const bool written = finishOwnImageWrites() && !m_writeFailed;
    // The flag gathers failures since the last save, so it is cleared once it has been counted and
    // the next save starts afresh.
    m_writeFailed = false;
    if (!written) {
        // Half a save is worse than none: the files written since the last save go back to
        // what they were, and the rows are not committed (a new record stays held back).
        log::error("Project save: an image file of the project was not written; the project is kept as it "
                   "was last saved");
        restorePreviousFiles();
        rollBackUnsavedRows();
        m_lastSaveFailed = true;
        return false;
    }
    // The record has to be released before its rows: releaseRowsHeldForSave does nothing while the
    // record itself is still held back.
    releaseRecordIfWhole();
    releaseRowsHeldForSave();
    // Every file of this save is on disk: the rows that now commit carry the mark its note
    // holds, which tells the launch after a crash that the new files are the project's.
    if (!m_saveToken.empty() && dto) dto->setValueForKey(ProjectDTO::kSaveTokenKey, m_saveToken);
    save_trace::mark("store", "commit start");
    bool saved = vrnkit::VRKeyedContext::sharedInstance().saveContext(CoreDataModels::context());
    save_trace::mark("store", "commit end");
    if (saved) {
        // The kept copies are the way back until the commit has succeeded, so they go after it and
        // not before.
        dropPreviousFiles();
    } else {
        // The rows stay as stored: so do the files, and so does what the context holds of
        // the project, or the next save of the context would store these rows with the
        // old pictures.
        restorePreviousFiles();
        rollBackUnsavedRows();
    }
    m_lastSaveFailed = !saved;
    return saved;
}

// Gives up this project's pending changes and leaves the changes of other projects in the same
// context alone. It needs the guid to recognise the rows, so it does nothing when the guid is
// empty.
void Project::rollBackUnsavedRows() {
    auto context = getContext();
    const std::string g = guid();
    if (!context || g.empty()) return;
    auto record = dto ? dto->managedObject() : nullptr;
    // A new record stays in the context, held back until a save writes its files.
    const bool newRecord = record && record->isInserted();
    // Answers true for a row to roll back: the project's own record unless it is new, and rows
    // whose projectGuid is this project's. The attribute is looked up before the value because not
    // every entity need have one.
    context->rollback([&](const platform::store::ManagedObject& row) {
        if (&row == record.get()) return !newRecord;
        return row.entity().attribute("projectGuid") && row.value("projectGuid").toString() == g;
    });
    // Held again because releaseRecordIfWhole may have lifted the hold earlier in this same save,
    // before the store refused the commit.
    if (newRecord) context->setInsertHeldBack(record, true);
}

void Project::holdRowForNextSave(const std::shared_ptr<platform::store::ManagedObject>& row) const {
    if (!row) return;
    if (auto context = row->managedObjectContext()) context->setInsertHeldBack(row, true);
}

void Project::releaseRowsHeldForSave() {
    auto context = getContext();
    const std::string g = guid();
    auto record = dto ? dto->managedObject() : nullptr;
    // A record still waiting for its files keeps its project's rows waiting with it.
    if (!context || g.empty() || (record && record->isHeldBack())) return;
    // Taken as a separate list, so that releasing rows inside the loop cannot disturb what is
    // being walked.
    const auto inserted = context->insertedObjects();
    for (const auto& row : inserted)
        if (row->isHeldBack() && row != record && row->entity().attribute("projectGuid") &&
            row->value("projectGuid").toString() == g)
            context->setInsertHeldBack(row, false);
}

// A failure sticks: a later successful write does not clear the flag, and save() alone resets it.
// The argument is passed through so that callers can test it in the same expression.
bool Project::noteWrite(bool written) {
    if (!written) m_writeFailed = true;
    return written;
}

namespace {
// The copy lies in the same folder as the file, hence on the same volume, which both the hard link
// and the later rename need.
std::string projectPreviousFilePath(const std::string& path) {
    fs::path p(path);
    return (p.parent_path() / projectfiles::keptCopyName(p.filename().string())).string();
}

std::string projectUnfinishedSavePath(const std::string& guid) {
    return (Sandbox::documents() / projectfiles::unfinishedSaveName(guid)).string();
}

// The trailing space belongs to each prefix. settleUnfinishedSaves cuts off exactly this length,
// so "kept a.png" loses five characters and leaves "a.png".
constexpr std::string_view kNoteKept = "kept ";
constexpr std::string_view kNoteNew = "new ";
} // namespace

// Rewrites the whole note each time a further file is about to be replaced. The first file gives a
// token line and one file line, the second gives a token line and two. The new path is passed
// separately because keepPreviousFile has not yet entered it in m_previousFiles.
bool Project::noteUnfinishedSave(const std::string& path, bool existed) {
    // One token serves the whole save. It is made with the first file noted and cleared by
    // endUnfinishedSave, so the next save gets a different one.
    if (m_saveToken.empty()) m_saveToken = UUID::uuidString();
    // The token, then one line per file this save replaces: "kept <name>" for a file whose
    // previous version is kept beside it, "new <name>" for one it makes.
    std::string note = m_saveToken + "\n";
    auto line = [&](const std::string& file, bool kept) {
        note += std::string(kept ? kNoteKept : kNoteNew) + fs::path(file).filename().string() + "\n";
    };
    for (const auto& [file, kept] : m_previousFiles)
        line(file, !kept.empty());
    line(path, existed);
    const std::string notePath = projectUnfinishedSavePath(guid());
    std::string error;
    if (!Sandbox::writeFileAtomically(notePath, note, &error)) {
        log::error("Project: the note of the save under way could not be written (" + error +
                   "); the save is not made");
        return false;
    }
    save_trace::mark(notePath, "noted");
    return true;
}

// An empty token means no note was begun, as for a new project, whose files are not noted. If the
// removal fails after a commit, the row still carries the matching token, and the next launch just
// clears what is left.
void Project::endUnfinishedSave() {
    if (m_saveToken.empty()) return;
    m_saveToken.clear();
    const std::string notePath = projectUnfinishedSavePath(guid());
    std::error_code ec;
    fs::remove(notePath, ec);
    save_trace::mark(notePath, "note removed");
}

// Has to run before the file is touched. Only the first replacement within a save counts: a second
// picture set for the same path finds the entry and returns, otherwise the copy would hold a
// picture that was never saved.
void Project::keepPreviousFile(const std::string& path) {
    // The original is the photo the project began with: no save replaces it, and an editor
    // needs it whatever becomes of a save.
    if (path.empty() || !dto || path == originalImagePath() || m_previousFiles.count(path)) return;
    std::error_code ec;
    // The status is taken without following links, so a symbolic link at this path does not count
    // as a previous file.
    const bool existed = fs::is_regular_file(fs::symlink_status(path, ec));
    // A stored project's save replaces its files one by one before its rows commit: the note
    // names each file before it is touched, so a crash at any step can be undone.
    if (isRecordStored() && isCanonicalGuid(guid()) && !noteUnfinishedSave(path, existed))
        m_writeFailed = true;
    // An empty entry records that there was nothing here before, which tells restorePreviousFiles
    // to delete the file and not look for a copy.
    if (!existed) {
        m_previousFiles[path] = {};
        return;
    }
    const std::string kept = projectPreviousFilePath(path);
    // A copy left over under this name has to go first, since creating a hard link fails when the
    // target exists. An error from the removal itself is overwritten by the link's own result.
    fs::remove(kept, ec);
    // Both names now lead to the same data. The old picture survives only if the writer puts a new
    // file under the path and does not write into the existing one.
    fs::create_hard_link(path, kept, ec);
    if (ec) {
        log::warning("Project: the previous " + fs::path(path).filename().string() +
                     " cannot be kept while it is replaced: " + ec.message());
        // Without its way back the file must not be replaced by a save that may not finish.
        m_writeFailed = true;
        return;
    }
    save_trace::mark(path, "kept");
    m_previousFiles[path] = kept;
}

// Judges each note by its first line. If the stored row carries the same token, the commit
// happened and the kept copies are removed; otherwise, also when there is no such row, the listed
// files are put back or deleted.
void Project::settleUnfinishedSaves(const std::map<std::string, std::string>& storedTokens) {
    const fs::path documents = Sandbox::documents();
    std::error_code ec;
    // The notes are collected before any is settled, because settling renames and removes files in
    // the very folder being listed.
    std::vector<std::pair<std::string, fs::path>> notes;
    for (fs::directory_iterator it(documents, ec), end; !ec && it != end; it.increment(ec)) {
        auto guid = projectfiles::unfinishedSaveGuid(it->path().filename().string());
        if (!guid.empty() && it->is_regular_file(ec)) notes.emplace_back(guid, it->path());
    }
    for (const auto& [guid, notePath] : notes) {
        std::string error;
        auto bytes = Sandbox::readFile(notePath, &error);
        if (!bytes) {
            log::error("Project: the note of an unfinished save cannot be read (" + error +
                       "); its files are kept");
            continue;
        }
        std::vector<std::string> lines;
        std::string text(bytes->begin(), bytes->end());
        // Splits at line ends, and a final newline adds no empty line. For "T\nnew a\n", eight
        // characters long, the first pass takes "T" and moves to 2, the second takes "new a" and
        // moves to 8, which ends the loop.
        for (std::size_t at = 0; at < text.size();) {
            auto end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        // Without a token nothing tells whether the rows were committed, so neither the new files
        // nor the copies are touched.
        if (lines.empty() || lines[0].empty()) {
            log::error("Project: the note of an unfinished save is empty; its files are kept");
            continue;
        }
        auto stored = storedTokens.find(guid);
        const bool committed = stored != storedTokens.end() && stored->second == lines[0];
        bool settled = true;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            const bool kept = line.starts_with(kNoteKept);
            // A line with neither prefix is skipped and does not count as a failure, so it does
            // not stop the note from being removed.
            if (!kept && !line.starts_with(kNoteNew)) continue;
            const std::string name = line.substr(kept ? kNoteKept.size() : kNoteNew.size());
            // Only this project's own file names, never a path elsewhere.
            if (projectfiles::projectFileGuid(name) != guid) continue;
            const fs::path file = documents / name;
            const fs::path keptCopy = documents / projectfiles::keptCopyName(name);
            std::error_code fileError;
            if (committed) {
                // The new pictures are already in place after a commit, so a file the save made
                // needs nothing done.
                if (kept) fs::remove(keptCopy, fileError);
            } else if (kept) {
                // No copy: the file was never replaced (the crash came before its copy was made).
                std::error_code absent;
                if (fs::is_regular_file(fs::symlink_status(keptCopy, absent)))
                    fs::rename(keptCopy, file, fileError);
            } else {
                // Removing a file that is already gone is not an error, so a pass that was itself
                // interrupted can simply be run again from the same note.
                fs::remove(file, fileError);
            }
            if (fileError) {
                settled = false;
                log::error("Project: " + name +
                           " of an unfinished save could not be settled: " + fileError.message());
            }
        }
        if (!settled) continue; // the note stays, and with it every kept copy
        std::error_code removeError;
        fs::remove(notePath, removeError);
        log::info(std::string("Project: a save cut short was ") +
                  (committed ? "completed: its rows were stored" : "undone: the project is as last saved"));
    }
}

// Undoes the file side of a save. An empty entry means the file was made by this save and is
// deleted. A copy that is still the same file as the path means the replacement never happened, so
// just the extra name goes. In the remaining case the copy is renamed over the new file.
void Project::restorePreviousFiles() {
    auto previous = std::move(m_previousFiles);
    // A moved-from map is valid but not guaranteed to be empty, so it is cleared explicitly.
    m_previousFiles.clear();
    for (const auto& [path, kept] : previous) {
        // The writer skips a picture it believes the file already holds. It has to forget that
        // before the file changes back, or saving the same picture again could write nothing.
        ProjectImageWriter::shared().invalidate(path);
        std::error_code ec;
        if (kept.empty())
            fs::remove(path, ec);
        else if (fs::equivalent(kept, path, ec))
            fs::remove(kept, ec); // never replaced (renaming one link over the other does nothing)
        else
            fs::rename(kept, path, ec);
        if (ec)
            log::error("Project: " + fs::path(path).filename().string() +
                       " could not be put back: " + ec.message());
    }
    // The note goes after the files are back, so a crash during the loop still leaves the launch
    // something to finish the work from.
    endUnfinishedSave();
    // The caches may hold the pictures that were not saved.
    if (!previous.empty()) forgetUnsavedImages();
}

void Project::forgetUnsavedImages() {
    m_thumbImage = m_projectImage = nullptr;
}

// After a commit the copies go before the note. A crash in between leaves a note whose token
// matches the stored row, and the next launch removes the remaining copies.
void Project::dropPreviousFiles() {
    for (const auto& [path, kept] : m_previousFiles) {
        std::error_code ec;
        if (!kept.empty()) fs::remove(kept, ec);
    }
    m_previousFiles.clear();
    endUnfinishedSave();
}

bool Project::isRecordStored() const {
    return dto && dto->managedObject() && !dto->managedObject()->isInserted();
}

// The project image is not required, since previewImage falls back to the original without it.
std::vector<std::string> Project::requiredFilePaths() const {
    return {originalImagePath(), thumbImagePath()};
}

// False means that nothing was released, which includes a record that was not held at all. A true
// answer therefore marks the moment a new record becomes ready to store.
bool Project::releaseRecordIfWhole() {
    auto object = dto ? dto->managedObject() : nullptr;
    auto context = object ? object->managedObjectContext() : nullptr;
    if (!context || !object->isHeldBack()) return false;
    if (m_writeFailed) return false;
    for (const auto& path : requiredFilePaths()) {
        std::error_code ec;
        if (path.empty() || !fs::is_regular_file(path, ec)) return false;
    }
    context->setInsertHeldBack(object, false);
    return true;
}

// For a project already stored the first line returns, so a picture landing between saves does not
// commit its row changes early.
void Project::storeRecordIfWhole() {
    if (!releaseRecordIfWhole()) return;
    save_trace::mark("store", "commit start");
    vrnkit::VRKeyedContext::sharedInstance().saveContext(getContext());
    save_trace::mark("store", "commit end");
}

bool Project::finishOwnImageWrites() {
    bool ok = true;
    auto writes = std::move(m_ownWrites);
    m_ownWrites.clear();
    // The finish call stands before the test of ok, so the remaining writes are still waited for
    // after one has failed.
    for (auto& write : writes)
        ok = noteWrite(write.finish()) && ok;
    return ok;
}

// The rows are only marked for deletion here; they leave the store when the caller saves the
// context, as remove() does together with the record.
void Project::deleteOwnedRows() const {
    auto context = getContext();
    std::string g = guid();
    if (!context || g.empty()) return;
    auto drop = [&](auto rows) {
        for (auto& row : rows)
            row->deleteFromContext();
    };
    using vrnkit::VRCoreObject;
    drop(VRCoreObject::read<TuneDTO>({{"projectGuid", g}}, context));
    drop(VRCoreObject::read<ArtworkDTO>({{"projectGuid", g}}, context));
    drop(VRCoreObject::read<StyleInfoDTO>({{"projectGuid", g}}, context));
    drop(VRCoreObject::read<CurveTuneDTO>({{"projectGuid", g}}, context));
    drop(VRCoreObject::read<VignetteDTO>({{"projectGuid", g}}, context));
    drop(VRCoreObject::read<LensBlurDTO>({{"projectGuid", g}}, context));
}

std::vector<std::string> Project::ownedFilePaths() const {
    return {originalImagePath(), thumbImagePath(), projectImagePath()};
}

bool Project::remove() {
    if (!dto) return false;
    // The paths and the context are both derived from the record, so they are taken before it is
    // deleted.
    auto files = ownedFilePaths();
    auto context = getContext();
    // Rows first, durably: a crash after this point leaves orphan files at worst, never a
    // listed project whose files are gone.
    deleteOwnedRows();
    dto->deleteFromContext();
    std::string error;
    if (!vrnkit::VRKeyedContext::sharedInstance().saveContext(context, &error)) {
        log::error("removeProject : the record could not be deleted; its files are kept");
        return false;
    }
    dropPreviousFiles();
    for (auto& path : files) {
        if (path.empty()) continue;
        ProjectImageWriter::shared().invalidate(path);
        removeFileAtPath(path);
    }
    // With dto empty the guid is empty too, so the path methods return nothing and later picture
    // setters write no file.
    dto.reset();
    m_originalImage = m_thumbImage = m_projectImage = nullptr;
    return true;
}

void Project::setCanvasFrame(const Rect& frame) {
    if (dto) dto->setValueForKey("strCanvasFrame", GeometryStrings::fromRect(frame));
}
Rect Project::getCanvasFrame() const {
    return dto ? GeometryStrings::rectFrom(dto->stringForKey("strCanvasFrame")) : Rect::zero();
}
void Project::setCanvasWaterMarkFrame(const Rect& frame) {
    if (dto) dto->setValueForKey("strCanvasWaterMarkFrame", GeometryStrings::fromRect(frame));
}
Rect Project::getCanvasWaterMarkFrame() const {
    return dto ? GeometryStrings::rectFrom(dto->stringForKey("strCanvasWaterMarkFrame")) : Rect::zero();
}
void Project::setPadding(double padding) {
    if (dto) dto->setValueForKey("flPadding", padding);
}
double Project::getPadding() const {
    return dto ? dto->doubleForKey("flPadding") : 0.0;
}

// The side of a square grid cell in pixels: n cells across with gaps of 10 around and between
// them, times f. A 320 by 568 screen gives (320 - 30) / 2 * 2 = 290, and one of 768 by 1024 gives
// (768 - 50) / 4 * 3 = 538.5. The column count depends on the shorter side, but the cell is cut
// from the width as currently reported.
Size Project::GetThumbSize() {
    auto& screen = platform::ui::Screen::main();
    Rect bounds = screen.bounds();
    double longer = std::max(bounds.width(), bounds.height());
    double shorter = std::min(bounds.width(), bounds.height());
    bool pad = shorter >= 768; // the pad idiom's narrowest screen
    int n = pad ? 4 : 2;
    double f = pad ? 3 : (longer == 568 ? 2 : 3);
    double side = (bounds.width() - (n + 1) * 10) / n * f;
    return {side, side};
}

// ---- files

bool Project::isCanonicalGuid(const std::string& guid) {
    return projectfiles::isCanonicalGuid(guid);
}

std::string Project::projectFileGuid(const std::string& fileName) {
    return projectfiles::projectFileGuid(fileName);
}

std::string Project::getImagePath(const std::string& fileName) {
    return getImagePath(fileName, Sandbox::documents());
}

std::string Project::getImagePath(const std::string& fileName, const fs::path& documents) {
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find_first_of("/\\") != std::string::npos || fileName.find('\0') != std::string::npos) {
        // An empty name is refused silently because it is the ordinary result of fileName() for a
        // project without a canonical guid. A name such as "a/b.png" is logged.
        if (!fileName.empty()) log::warning("Project: a file name that is not a plain name was refused");
        return {};
    }
    // One plain name (checked above) cannot lead out of the folder.
    return (documents / fileName).string();
}

std::string Project::fileName(const char* suffix) const {
    std::string g = guid();
    // The empty name travels on through getImagePath as an empty path, which the loaders, writers
    // and removers below take as nothing to do.
    if (!isCanonicalGuid(g)) return {};
    return g + suffix + ".png";
}
std::string Project::originalImagePath() const {
    return getImagePath(fileName("_original"));
}
std::string Project::thumbImagePath() const {
    return getImagePath(fileName("_thumb"));
}
std::string Project::projectImagePath() const {
    return getImagePath(fileName("_project"));
}
std::string Project::thumbImagePath(const fs::path& documents) const {
    return getImagePath(fileName("_thumb"), documents);
}
std::string Project::projectImagePath(const fs::path& documents) const {
    return getImagePath(fileName("_project"), documents);
}

// The state starts as Missing, so the early return for an empty path or absent file reports that.
// A file that decodes to a picture without width or height counts as Unreadable.
Project::ImagePtr Project::loadImage(const std::string& path, ImageFileState* state) {
    if (state) *state = ImageFileState::Missing;
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec)) return nullptr;
    auto result = ImageCodec::decodeFile(path);
    if (!result || !result.image || result.image->pixelWidth() <= 0 || result.image->pixelHeight() <= 0) {
        log::warning("Project: an image file cannot be read: " + fs::path(path).filename().string() + ": " +
                     result.error);
        if (state) *state = ImageFileState::Unreadable;
        return nullptr;
    }
    if (state) *state = ImageFileState::Readable;
    return result.image;
}

Project::ImagePtr Project::originalImage() {
    // A failed load leaves the cache empty, so the next call tries the file again.
    if (!m_originalImage) m_originalImage = loadImage(originalImagePath());
    if (m_originalImage) {
        auto s = m_originalImage->size();
        log::debug(log::format("originalImage size {%g, %g}", s.width, s.height));
    }
    return m_originalImage;
}
Project::ImageFileState Project::originalImageState() {
    if (m_originalImage) return ImageFileState::Readable;
    // Needs no starting value, since loadImage sets it on every way out.
    ImageFileState state;
    m_originalImage = loadImage(originalImagePath(), &state);
    return state;
}

Project::ImagePtr Project::thumbImage() {
    if (!m_thumbImage) m_thumbImage = loadImage(thumbImagePath());
    return m_thumbImage;
}
Project::ImagePtr Project::projectImage() {
    if (!m_projectImage) m_projectImage = loadImage(projectImagePath());
    return m_projectImage;
}

Project::ImagePtr Project::previewImage() {
    if (auto image = projectImage()) return image;
    return originalImage();
}

// The result is in points and the redraw multiplies it by the screen's scale: 1200 by 800 becomes
// 300 by 200, drawn as 600 by 400 pixels at scale 2. The image must not be null.
static Size quarterSize(const platform::graphics::ImagePtr& image) {
    auto s = image->size();
    return {s.width / 4, s.height / 4};
}

// The cache changes at once and the file later, on the pool. A null image just empties the cache
// and leaves the file. An empty size means the picture is written without being redrawn.
void Project::setOriginalImage(const ImagePtr& image) {
    m_originalImage = image;
    if (image && dto) beginOwnImageWrite(image, Size{}, originalImagePath(), false);
}
// The cache keeps the full picture while the file gets a quarter of each side, so a thumbnail read
// back from disk is smaller than the one set here.
void Project::setThumbImage(const ImagePtr& image) {
    m_thumbImage = image;
    if (image && dto) beginOwnImageWrite(image, quarterSize(image), thumbImagePath(), false);
}
bool Project::saveThumbImageOnMain(const ImagePtr& image) {
    if (!image || !dto) return false;
    // The old file has to be kept before the write on the next line replaces it.
    keepPreviousFile(thumbImagePath());
    if (!noteWrite(saveImageInMain(image, quarterSize(image), thumbImagePath()))) return false;
    // For a new project this may have been the last file it waited for, in which case the record
    // is committed now.
    storeRecordIfWhole();
    return true;
}
void Project::setProjectImage(const ImagePtr& image) {
    m_projectImage = image;
    if (image && dto) beginOwnImageWrite(image, Size{}, projectImagePath(), false);
}
bool Project::saveProjectImageOnMain(const ImagePtr& image) {
    if (!image || !dto) return false;
    keepPreviousFile(projectImagePath());
    if (!noteWrite(saveImageInMain(image, Size{}, projectImagePath()))) return false;
    storeRecordIfWhole();
    return true;
}

// Takes points and returns an image of the same point size at the screen's scale. An empty size
// returns the image itself, and a failed redraw returns null.
Project::ImagePtr Project::resizedImage(const ImagePtr& image, Size size) {
    if (!image || size.width <= 0 || size.height <= 0) return image;
    double scale = platform::ui::Screen::main().scale();
    // Rounded to whole pixels and never below one: 100.4 points at scale 3 gives 301, while 0.2
    // points at scale 2 would round to 0 and becomes 1.
    int w = std::max(1, static_cast<int>(std::lround(size.width * scale)));
    int h = std::max(1, static_cast<int>(std::lround(size.height * scale)));
    auto resized = platform::graphics::ImageUtils::resize(image, w, h);
    return resized ? resized->withScale(scale) : nullptr;
}

namespace {
// Writes `image` (PNG, or JPEG at quality 1.0), redrawn at `size` first when it is not zero,
// to `path`: its bytes go to the disk while the rest of the picture is still being
// compressed; nothing is redrawn, encoded or written when the file already holds it.
ProjectImageWriter::Result projectWriteImage(const Project::ImagePtr& image, Size size,
                                             const std::string& path, ProjectImageWriter::Ticket ticket,
                                             bool png, std::string* error, std::size_t* bytes = nullptr) {
    ProjectImageWriter::Source source{image, size, platform::ui::Screen::main().scale(), png};
    // The redraw sits inside the callback, so a write the writer finds unnecessary costs neither a
    // redraw nor an encode.
    auto encode = [image, size, png](const ProjectImageWriter::Sink& sink) -> std::string {
        auto drawn = Project::resizedImage(image, size);
        if (!drawn) return "the image could not be encoded";
        return png ? ImageCodec::encodePNG(drawn, {}, sink) : ImageCodec::encodeJPEG(drawn, 1.0, sink);
    };
    return ProjectImageWriter::shared().writeImage(path, ticket, source, encode, error, bytes);
}
} // namespace

// The outcome is only logged. This write does not enter m_ownWrites and keeps no previous file, so
// save() neither waits for it nor learns of its failure.
void Project::saveImageInBackground(const ImagePtr& image, Size size, const std::string& path) {
    if (!image || path.empty()) return;
    // The ticket is taken now, so this request's place in the file's order is fixed here
    // whenever its encode finishes. The encode starts on the global pool at once, off the
    // caller's path, so the files of one save encode side by side with each other and with
    // a main-thread write begun alongside them.
    auto ticket = ProjectImageWriter::shared().requestWrite(path);
    dispatch::global().async([image, size, path, ticket] {
        std::string error;
        std::size_t bytes = 0;
        auto result = projectWriteImage(image, size, path, ticket, false, &error, &bytes);
        if (result == ProjectImageWriter::Result::Failed) {
            log::error("Project Image Save failed at " + path + ": " + error);
        } else if (result == ProjectImageWriter::Result::Written) {
            auto s = image->size();
            log::debug(log::format("Project Image Save {%g, %g} %f => %s Write Successfull at %s", s.width,
                                   s.height, static_cast<double>(bytes) / 1000.0, "saveImageInBackground",
                                   path.c_str()));
        }
    });
}

// Whoever claims the work first runs it: a pool worker, or the thread that finishes the
// write when no worker has started it yet.
struct Project::PendingImageWrite::State {
    // Set by an atomic exchange, so exactly one thread sees false and runs the work.
    std::atomic<bool> claimed{false};
    std::function<bool()> work;
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool written = false;

    void runUnlessClaimed() {
        if (claimed.exchange(true)) return;
        bool ok = work();
        // Drops the captured image as soon as it is written, although a handle may keep this state
        // alive much longer.
        work = nullptr;
        {
            // Both results are set under the mutex that finish() waits with, so a waiter cannot
            // miss the change between its check and its sleep.
            std::lock_guard lock(mutex);
            done = true;
            written = ok;
        }
        cv.notify_all();
    }
};

// A handle without state counts as done, yet finish() on it returns false, because no write was
// ever begun.
bool Project::PendingImageWrite::isDone() const {
    if (!m_state) return true;
    std::lock_guard lock(m_state->mutex);
    return m_state->done;
}

// Runs the work here if no worker has claimed it and otherwise waits for the worker. The state is
// kept, so a second call returns the same answer at once.
bool Project::PendingImageWrite::finish() {
    if (!m_state) return false;
    m_state->runUnlessClaimed();
    std::unique_lock lock(m_state->mutex);
    m_state->cv.wait(lock, [this] { return m_state->done; });
    return m_state->written;
}

namespace {
bool projectEncodeAndWritePng(const Project::ImagePtr& image, Size size, const std::string& path,
                              ProjectImageWriter::Ticket ticket, bool png = true) {
    std::string error;
    auto result = projectWriteImage(image, size, path, ticket, png, &error);
    // Only Failed counts as a failure. A write skipped because the file already holds the picture
    // is a success, since what was asked for is on disk.
    if (result == ProjectImageWriter::Result::Failed) {
        log::error("saveImageInMain failed: " + error);
        return false;
    }
    log::debug("saveImageInMain Write Successfull");
    return true;
}
} // namespace

Project::PendingImageWrite Project::beginImageWriteInMain(const ImagePtr& image, Size size,
                                                          const std::string& path) {
    PendingImageWrite pending;
    if (!image || path.empty()) return pending;
    // The ticket is taken before the work is queued, so a later request for the same path keeps
    // its precedence even if its encode finishes first.
    auto ticket = ProjectImageWriter::shared().requestWrite(path);
    pending.m_state = std::make_shared<PendingImageWrite::State>();
    pending.m_state->work = [image, size, path, ticket] {
        return projectEncodeAndWritePng(image, size, path, ticket);
    };
    // The queued task shares the state, so the write still completes when the caller drops the
    // handle.
    dispatch::global().async([state = pending.m_state] { state->runUnlessClaimed(); });
    return pending;
}

void Project::beginOwnImageWrite(const ImagePtr& image, Size size, const std::string& path, bool png) {
    if (!image || path.empty()) return;
    // Clears finished writes out of the list, passing each result to noteWrite first, or a failure
    // among them would be lost before save() asks. A finished write answers without waiting.
    std::erase_if(m_ownWrites, [this](PendingImageWrite& w) {
        if (!w.isDone()) return false;
        noteWrite(w.finish());
        return true;
    });
    // Must come before the work is queued, since a worker could replace the file as soon as it
    // starts.
    keepPreviousFile(path);
    PendingImageWrite pending;
    auto ticket = ProjectImageWriter::shared().requestWrite(path);
    pending.m_state = std::make_shared<PendingImageWrite::State>();
    // A weak reference, so a running encode does not keep the project alive. The file is still
    // written if the project goes away, and only the follow-up on the main thread is dropped.
    std::weak_ptr<VRObject> weak = weak_from_this();
    pending.m_state->work = [image, size, path, ticket, png, weak] {
        bool ok = projectEncodeAndWritePng(image, size, path, ticket, png);
        // A new record waiting for this file may be whole now.
        if (ok)
            dispatch::main().async([weak] {
                // Runs on the main thread because the project's state belongs to it. If save() has
                // stored the record meanwhile, the call finds nothing held and returns.
                if (auto self = std::dynamic_pointer_cast<Project>(weak.lock())) self->storeRecordIfWhole();
            });
        return ok;
    };
    dispatch::global().async([state = pending.m_state] { state->runUnlessClaimed(); });
    m_ownWrites.push_back(std::move(pending));
}

// Encodes and writes before returning. It is static and knows no project, so the callers above
// keep the previous file and note a failure themselves.
bool Project::saveImageInMain(const ImagePtr& image, Size size, const std::string& path) {
    if (!image || path.empty()) return false;
    auto ticket = ProjectImageWriter::shared().requestWrite(path);
    return projectEncodeAndWritePng(image, size, path, ticket);
}

// False also covers a file that was not there, so it does not by itself mean that a removal
// failed.
bool Project::removeFileAtPath(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec)) return false;
    if (fs::remove(path, ec)) {
        log::debug("removeProject : " + fs::path(path).filename().string() + " Removed Successfully");
        return true;
    }
    log::warning("removeProject : " + ec.message());
    return false;
}

// Writes under way hold their own references to their pictures, so emptying the caches does not
// disturb them.
void Project::receivedMemoryWarning() {
    m_originalImage = m_thumbImage = m_projectImage = nullptr;
}

} // namespace tintora
