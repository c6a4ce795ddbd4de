#include "projects/services/ProjectManager.h"
#include "platform/photos/PhotoLibrary.h"
#include "projects/services/PhotoLibraryManager.h"
#include "ui/StandardAlerts.h"

#include "projects/model/ArtworkDTO.h"
#include "projects/model/CoreDataModels.h"
#include "projects/model/CurveTuneDTO.h"
#include "projects/model/LensBlurDTO.h"
#include "projects/model/ProjectFileName.h"
#include "projects/model/StyleInfoDTO.h"
#include "projects/model/TuneDTO.h"
#include "projects/model/VignetteDTO.h"
#include "projects/services/CollageProject.h"
#include "projects/services/PhotoEditorProject.h"
#include "projects/services/TintoraProject.h"
#include "routing/NewProjectType.h"
#include "vrnkit/VRKeyedContext.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SandboxLock.h"
#include "platform/foundation/Trace.h"
#include "platform/foundation/WallClock.h"
#include "platform/store/PersistentStore.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace tintora {

namespace log = platform::foundation::log;
using platform::foundation::NotificationCenter;
using platform::foundation::Sandbox;

ProjectManager& ProjectManager::shared() {
    static ProjectManager manager;
    return manager;
}

ProjectManager::ProjectManager() {
    auto& center = NotificationCenter::defaultCenter();
    m_backgroundToken = center.addObserver(kDidEnterBackgroundNotification, nullptr,
                                           [this](const auto&) { appEnteredBackground(); });
    m_memoryToken = center.addObserver(kMemoryWarningNotification, nullptr,
                                       [this](const auto&) { receivedMemoryWarning(); });
}

Project::ContextPtr ProjectManager::getContext() {
    return CoreDataModels::context();
}

bool ProjectManager::spaceAvailableToSaveProject() {
    std::error_code error;
    const auto space = Sandbox::volumeSpace(Sandbox::documents(), error);
    if (!space) {
        log::logf(log::Level::Error, "Error Obtaining System Memory Info: Domain = %s, Code = %ld",
                  error.category().name(), static_cast<long>(error.value()));
        return false;
    }
    unsigned long long totalMiB = space->totalBytes >> 20, freeMiB = space->freeBytes >> 20;
    log::logf(log::Level::Debug, "Memory Capacity of %llu MiB with %llu MiB Free memory available.", totalMiB,
              freeMiB);
    return freeMiB > 200;
}

static ProjectPtr makeProject(unsigned long type, std::shared_ptr<ProjectDTO> record) {
    switch (type) {
    case ProjectTypeTintora:
        return record ? Project::initWithDTO<TintoraProject>(record) : Project::create<TintoraProject>();
    case ProjectTypeCollage:
        return record ? Project::initWithDTO<CollageProject>(record) : Project::create<CollageProject>();
    case ProjectTypePhotoEditor:
        return record ? Project::initWithDTO<PhotoEditorProject>(record)
                      : Project::create<PhotoEditorProject>();
    default:
        return record ? Project::initWithDTO<Project>(record) : Project::create<Project>();
    }
}

void ProjectManager::loadIfNeeded() {
    if (m_projects && m_sandboxGeneration == Sandbox::generation()) return;
    m_sandboxGeneration = Sandbox::generation();
    m_projects.emplace();
    platform::foundation::trace::Span readSpan("projects.read");
    auto rows = vrnkit::VRCoreObject::readUsing<ProjectDTO>(
        getContext(), {{"creationDate", false}},
        [](platform::store::FetchRequest& request) { request.includesSubentities = true; });
    readSpan.end();
    if (m_sweptGeneration != m_sandboxGeneration) {
        m_sweptGeneration = m_sandboxGeneration;
        platform::foundation::trace::Span sweepSpan("projects.sweep");
        removeFilesNoRowNames(rows);
    }
    platform::foundation::trace::Span makeSpan("projects.make");
    for (auto& row : rows) {
        // A guid not in the form the app gives names no files of ours: the row is not a
        // project the app can show, open or delete.
        if (!Project::isCanonicalGuid(row->guid())) {
            log::warning("ProjectManager: a project row with a malformed guid was skipped");
            continue;
        }
        std::int64_t kind = row->integerForKey("projectType");
        m_projects->push_back(makeProject(kind < 0 ? 3ul : static_cast<unsigned long>(kind), row));
    }
}

namespace {

// What an atomic write leaves when its process dies: "<name>.tmp-XXXXXX" (image writes) or
// ".<name>.XXXXXX" (other files). The name of the file it was writing, or empty.
std::string projectSweepTempTarget(const std::string& name) {
    auto randomTail = [&](std::size_t from) {
        if (name.size() - from != 6) return false;
        for (std::size_t i = from; i < name.size(); ++i)
            if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
        return true;
    };
    if (auto at = name.rfind(".tmp-"); at != std::string::npos && randomTail(at + 5))
        return name.substr(0, at);
    if (auto at = name.rfind('.');
        name.starts_with(".") && at > 1 && at != std::string::npos && randomTail(at + 1))
        return name.substr(1, at - 1);
    return {};
}

// Removes what a picture's write into the app's album left when its process died.
void projectSweepAlbumLeftovers();

struct DocumentsEntry {
    std::string name;
    bool regular = false; // a plain file, or a link to one
};

// The names in `folder`, read once (a long-time user's Documents holds tens of thousands):
// false when the folder cannot be read to its end.
bool listDocuments(const std::filesystem::path& folder, std::vector<DocumentsEntry>& out) {
    out.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            regular = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        out.push_back({std::string(name), regular});
        errno = 0;
    }
    const bool whole = errno == 0;
    ::closedir(dir);
    return whole;
}

} // namespace

// A project killed between writing its files and storing its row leaves files that no row
// names: the app can never list, open or delete them, so they would hold the space for
// good. They are removed once per launch, before this run has created any project (so no
// write of ours is in flight), and only when the store was read as it was found: a store
// kept aside or made new cannot say which files are unowned. Only names of the project
// file forms are touched, never anything else in Documents.
void ProjectManager::removeFilesNoRowNames(const std::vector<std::shared_ptr<ProjectDTO>>& rows) {
    // Files another running app is writing look unowned to this one: only the app that owns
    // the folder (holds its lock) may remove any.
    std::string lockDetail;
    if (platform::foundation::SandboxLock::acquire(Sandbox::root(), &lockDetail) !=
        platform::foundation::SandboxLock::Outcome::Held) {
        log::warning("ProjectManager: the app folder is not this app's alone (" + lockDetail +
                     "); no file in Documents is removed");
        return;
    }
    projectSweepAlbumLeftovers();
    auto context = getContext();
    if (!context || !vrnkit::VRKeyedContext::sharedInstance().openedStoreAsFoundForKey(CoreDataModels::kName))
        return;
    // A store kept aside (damaged, newer, another model's) may own files the new store does
    // not know: they are the user's way back to that work, so nothing is removed while one
    // lies beside the store.
    const auto keptAside = platform::store::PersistentStore::filesMovedAside(
        vrnkit::VRKeyedContext::storePathForKey(CoreDataModels::kName));
    if (!keptAside.empty()) {
        log::info("ProjectManager: a store kept aside (" + keptAside.front().filename().string() +
                  ") may own files in Documents; none is removed");
        return;
    }
    // Only a store whose rows were all read can say which files are unowned: a read that
    // failed (a table gone, an I/O error) lists nothing, and nothing is then removed.
    for (const char* entity : {ProjectDTO::kEntityName, ArtworkDTO::kEntityName}) {
        std::string readError;
        platform::store::FetchRequest probe(entity);
        probe.fetchLimit = 1;
        context->fetch(probe, &readError);
        if (!readError.empty()) {
            log::error("ProjectManager: the store could not be read (" + readError +
                       "); no file in Documents is removed");
            return;
        }
    }
    // A save that a crash cut short is made whole first: its kept copies are the project's
    // way back, never leftovers.
    std::map<std::string, std::string> storedTokens;
    std::set<std::string> projects;
    for (auto& row : rows) {
        storedTokens[row->guid()] = row->stringForKey(ProjectDTO::kSaveTokenKey);
        projects.insert(row->guid());
    }
    // One reading of the folder serves the whole sweep. Settling acts on the notes of saves
    // alone: with none in the folder there is nothing to settle, and nothing to read again.
    const std::filesystem::path documents = Sandbox::documents();
    std::vector<DocumentsEntry> listing;
    bool listed = listDocuments(documents, listing);
    const bool notes = std::any_of(listing.begin(), listing.end(), [](const DocumentsEntry& entry) {
        return !projectfiles::unfinishedSaveGuid(entry.name).empty();
    });
    if (!listed || notes) {
        Project::settleUnfinishedSaves(storedTokens);
        listed = listDocuments(documents, listing);
    }
    // A crash while a new project's record was still held back can leave rows stored for it
    // (a sticker or text placed before its first save): they belong to no project the app
    // can list, open or delete, and go (their files with them, below).
    std::size_t orphanRows = 0;
    auto dropOrphans = [&](auto rows) {
        for (auto& row : rows)
            if (!projects.count(row->stringForKey("projectGuid"))) {
                row->deleteFromContext();
                ++orphanRows;
            }
    };
    using vrnkit::VRCoreObject;
    dropOrphans(VRCoreObject::read<ArtworkDTO>({}, context));
    dropOrphans(VRCoreObject::read<StyleInfoDTO>({}, context));
    dropOrphans(VRCoreObject::read<TuneDTO>({}, context));
    dropOrphans(VRCoreObject::read<CurveTuneDTO>({}, context));
    dropOrphans(VRCoreObject::read<VignetteDTO>({}, context));
    dropOrphans(VRCoreObject::read<LensBlurDTO>({}, context));
    if (orphanRows > 0) {
        std::string error;
        if (!vrnkit::VRKeyedContext::sharedInstance().saveContext(context, &error)) {
            log::error("ProjectManager: rows of no saved project could not be removed (" + error +
                       "); no file in Documents is removed");
            context->rollback();
            return;
        }
        log::info(log::format("ProjectManager: removed %zu rows that no saved project owns", orphanRows));
    }
    std::set<std::string> stickers;
    for (auto& row : vrnkit::VRCoreObject::read<ArtworkDTO>({}, context)) {
        stickers.insert(row->guid() + ".png");
        auto named = std::filesystem::path(row->stringForKey("stickerFileName")).filename().string();
        if (!named.empty()) stickers.insert(named);
    }
    // Whether `name` is one of the project file forms, and if so whether a stored row owns it.
    enum class Owner { NotOurs, Owned, Unowned };
    auto ownerOf = [&](const std::string& name) {
        if (auto guid = Project::projectFileGuid(name); !guid.empty())
            return projects.count(guid) ? Owner::Owned : Owner::Unowned;
        if (name.ends_with(".png") && Project::isCanonicalGuid(name.substr(0, name.size() - 4)))
            return stickers.count(name) ? Owner::Owned : Owner::Unowned;
        return Owner::NotOurs;
    };
    // A folder that could not be read to its end cannot say which files are unowned.
    if (!listed) return;
    // A note that could not be settled keeps its project's copies.
    std::set<std::string> unsettled;
    for (const auto& entry : listing)
        if (auto guid = projectfiles::unfinishedSaveGuid(entry.name); !guid.empty()) unsettled.insert(guid);
    std::vector<std::filesystem::path> unowned;
    for (const auto& entry : listing) {
        if (!entry.regular) continue;
        const std::string& name = entry.name;
        if (auto kept = projectfiles::keptCopyTarget(name); !kept.empty()) {
            // Settling leaves no copy behind; one with no note was kept by no save that
            // can still be undone, and goes with the leftovers below.
            if (unsettled.count(Project::projectFileGuid(kept))) continue;
        }
        const std::string target = projectSweepTempTarget(name);
        // A write that never finished is garbage whoever owns the file it was writing (a
        // project file, or the note of a save).
        const bool ours = !target.empty() && (ownerOf(target) != Owner::NotOurs ||
                                              !projectfiles::unfinishedSaveGuid(target).empty());
        if (target.empty() ? ownerOf(name) == Owner::Unowned : ours) unowned.push_back(documents / name);
    }
    for (const auto& path : unowned) {
        std::error_code removeError;
        if (std::filesystem::remove(path, removeError))
            log::info("ProjectManager: removed " + path.filename().string() +
                      ", which no saved project owns");
        else if (removeError)
            log::warning("ProjectManager: " + path.filename().string() +
                         " could not be removed: " + removeError.message());
    }
}

const std::vector<ProjectPtr>& ProjectManager::allProjets() {
    loadIfNeeded();
    return *m_projects;
}

ProjectPtr ProjectManager::projectAtIndex(std::int64_t index) {
    loadIfNeeded();
    if (static_cast<std::uint64_t>(index) >= m_projects->size()) return nullptr;
    return (*m_projects)[static_cast<std::size_t>(index)];
}

ProjectPtr ProjectManager::createProjectForType(ProjectType type) {
    loadIfNeeded();
    if (auto reason = savingUnavailableReason()) {
        log::error("createProjectForType: no project can be saved now: " + *reason);
        return nullptr;
    }
    auto project = makeProject(type, nullptr);
    if (!project->dto) {
        log::error("createProjectForType: the project record could not be created");
        return nullptr;
    }
    project->setProjectType(type);
    // The record is stored once its photo and thumbnail are written (Project::save).
    m_projects->insert(m_projects->begin(), project);
    m_activeProject = project;
    return project;
}

bool ProjectManager::removeProjectAtIndex(std::int64_t index) {
    loadIfNeeded();
    if (static_cast<std::uint64_t>(index) >= m_projects->size()) return false;
    auto project = (*m_projects)[static_cast<std::size_t>(index)];
    if (!project->remove()) return false;
    m_projects->erase(m_projects->begin() + index);
    return true;
}

bool ProjectManager::saveActiveProject() {
    auto project = activeProject();
    return project ? project->save() : false;
}

void ProjectManager::removeActiveProject() {
    auto project = activeProject();
    if (!project || !m_projects) return;
    for (std::size_t i = 0; i < m_projects->size(); ++i)
        if ((*m_projects)[i] == project) {
            removeProjectAtIndex(static_cast<std::int64_t>(i));
            return;
        }
}

std::optional<std::string> ProjectManager::getActiveProjectTypeByValue() const {
    // Without an active project the kind reads as the selective-colour kind's.
    const auto project = activeProject();
    if (!project) return projectTypeName(ProjectTypeTintora);
    return projectTypeByValue(project);
}

std::optional<std::string> ProjectManager::projectTypeName(ProjectType kind) {
    if (auto tool = newProjectTypeForProject(kind)) return std::string(newProjectTypeName(*tool));
    return std::nullopt;
}

std::optional<std::string> ProjectManager::projectTypeByValue(const ProjectPtr& project) {
    if (!project) return std::nullopt;
    return projectTypeName(static_cast<ProjectType>(project->projectType()));
}

EditorLaunch ProjectManager::editorLaunch(platform::graphics::ImagePtr image, long replaceNumber) const {
    EditorLaunch launch;
    launch.project = activeProject();
    if (launch.project) launch.type = static_cast<ProjectType>(launch.project->projectType());
    launch.image = std::move(image);
    launch.replaceNumber = replaceNumber;
    return launch;
}

void ProjectManager::releaseAllMemory() {
    log::debug("ProjectManager releaseAllMemory");
    m_projects.reset();
    loadIfNeeded();
}

bool ProjectManager::appEnteredBackground() {
    if (auto reason = savingUnavailableReason()) {
        // Nothing would reach the store, and files written now would belong to no saved state.
        log::warning("ProjectManager: the background save is skipped: " + *reason);
        return false;
    }
    if (auto delegate = backgroundSaveDelegate()) delegate->beforeBackgroundSave();
    if (auto project = activeProject()) project->save();
    std::string error;
    return vrnkit::VRKeyedContext::sharedInstance().saveContext(getContext(), &error);
}

void ProjectManager::receivedMemoryWarning() {
    if (!m_projects) return;
    for (auto& p : *m_projects)
        p->receivedMemoryWarning();
}

std::optional<std::filesystem::path> ProjectManager::takeUnreadableStoreNotice() {
    auto generation = Sandbox::generation();
    if (m_noticeGeneration == generation) return std::nullopt;
    (void)getContext(); // the store is opened (and checked) by now in any case
    auto moved = vrnkit::VRKeyedContext::sharedInstance().movedAsidePathForKey(CoreDataModels::kName);
    if (moved.empty()) return std::nullopt;
    m_noticeGeneration = generation;
    return moved;
}

namespace {
// The folder a picture saved to the photo library goes into: the app's album, or the
// folder it will be made in (the library, or while the default library is not seeded yet,
// the app's folder).
std::filesystem::path projectAlbumFolder() {
    const auto library = platform::photos::PhotoLibrary::shared().plannedRootPath();
    std::error_code ec;
    for (const auto& folder : {library / PhotoLibraryManager::kAlbumName, library})
        if (std::filesystem::is_directory(folder, ec)) return folder;
    return library.parent_path();
}

// A picture's write into the album goes to a hidden temporary file beside it
// (".<name>.XXXXXX") that is renamed into place; a process that died before the rename left
// it there, where the library never shows it and nothing else would ever remove it. Only
// such a file of a picture, untouched for a while (another app on the same library may be
// writing one now), is removed.
void projectSweepAlbumLeftovers() {
    constexpr double kLeftoverAge = 600;
    const auto album = projectAlbumFolder();
    // The app's own library lies in its folder, where the app makes no link: one standing for
    // the library or its album was planted, and is set aside (never followed), as at the app's
    // other names.
    const auto inside = album.lexically_normal().lexically_relative(Sandbox::root().lexically_normal());
    if (!inside.empty() && *inside.begin() != ".." && !Sandbox::setAsideLink(album)) return;
    // Read and cleared through the album folder itself, opened without following a link: a link
    // at its name (in a library the user chose) leads elsewhere, where nothing is the app's to
    // remove.
    const int albumFd = ::open(album.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (albumFd < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            log::warning("ProjectManager: " + album.filename().string() +
                         " is a link; no leftover of a picture's write is removed through it");
        return;
    }
    DIR* dir = ::fdopendir(albumFd);
    if (!dir) {
        ::close(albumFd);
        return;
    }
    const double now = platform::foundation::WallClock::now().secondsSince1970;
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const std::string target = projectSweepTempTarget(name);
        if (target.empty() || target.starts_with(".")) continue;
        std::string extension = std::filesystem::path(target).extension().string();
        for (auto& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension != ".jpg" && extension != ".jpeg" && extension != ".png") continue;
        // The entry itself: a link (to a file anywhere) is never a leftover of ours.
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const double writtenAt = static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
        if (now - writtenAt >= kLeftoverAge) leftovers.push_back(name);
    }
    for (const auto& name : leftovers)
        if (::unlinkat(::dirfd(dir), name.c_str(), 0) == 0)
            log::info("ProjectManager: removed " + name +
                      " from the album, left by a picture's write that never finished");
    ::closedir(dir);
}

// Why `folder` cannot take a new file; nullopt when it can. Something else at its name (a
// plain file another program wrote) refuses every file as a folder without write access does.
std::optional<std::string> projectFolderRefusal(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return folder.string() + " is not a folder";
    return vrnkit::VRKeyedContext::writableReason(folder / ".write-check");
}
} // namespace

std::optional<std::string> ProjectManager::savingUnavailableReason() {
    (void)getContext(); // opening the store is what finds out
    if (auto reason = vrnkit::VRKeyedContext::sharedInstance().unopenedReasonForKey(CoreDataModels::kName))
        return reason;
    if (auto reason = vrnkit::VRKeyedContext::sharedInstance().readOnlyReasonForKey(CoreDataModels::kName))
        return reason;
    if (auto reason = projectFolderRefusal(Sandbox::documents())) return reason;
    if (auto reason = projectFolderRefusal(projectAlbumFolder())) return reason;
    return std::nullopt;
}

std::string ProjectManager::savingUnavailableMessage() {
    (void)getContext();
    if (auto reason = vrnkit::VRKeyedContext::sharedInstance().unopenedReasonForKey(CoreDataModels::kName)) {
        // Nothing of the store could be read: the gallery is empty for that reason, not
        // because nothing was saved.
        return "Your saved projects cannot be shown: their store " +
               vrnkit::VRKeyedContext::storePathForKey(CoreDataModels::kName).string() +
               " cannot be opened (" + *reason +
               "). Nothing in it or in the pictures beside it was changed. New work cannot be saved until "
               "the store can be opened again.";
    }
    if (!vrnkit::VRKeyedContext::sharedInstance().readOnlyReasonForKey(CoreDataModels::kName)) {
        const auto documents = Sandbox::documents();
        if (projectFolderRefusal(documents))
            return "The folder of your projects' pictures, " + documents.string() +
                   ", cannot be written to. Your saved projects can be viewed, but new work cannot be saved "
                   "until the folder can be written again.";
        if (auto library = photoLibraryUnavailableMessage()) return *library;
    }
    return StandardAlerts::kSavingUnavailableMessage;
}

std::optional<std::string> ProjectManager::photoLibraryUnavailableMessage() {
    const auto album = projectAlbumFolder();
    if (!projectFolderRefusal(album)) return std::nullopt;
    return "The photo library's folder " + album.string() +
           " cannot be written to, so no picture can be saved to the library. New work cannot be saved until "
           "the folder can be written again.";
}

bool ProjectManager::takeSavingUnavailableNotice() {
    auto generation = Sandbox::generation();
    if (m_readOnlyNoticeGeneration == generation || !savingUnavailableReason()) return false;
    m_readOnlyNoticeGeneration = generation;
    return true;
}

void ProjectManager::reset() {
    m_readOnlyNoticeGeneration.reset();
    m_noticeGeneration.reset();
    m_sweptGeneration.reset();
    m_projects.reset();
    m_activeProject.reset();
    m_listener.reset();
    m_backgroundSaveDelegate.reset();
}

} // namespace tintora
