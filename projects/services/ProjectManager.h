#pragma once
// The one registry of saved projects: the list (newest first), creation of each kind,
// the active project (held weakly: the editor working on it keeps it alive), removal,
// and the save when the app goes to the background:
//   1. `beforeBackgroundSave` of the registered editor,
//   2. `save` of the active project,
//   3. the save of the shared store context.
// Memory warnings make every listed project drop its cached images.
//
// Main thread only; `shared` is safe to call from any thread. The list follows the
// sandbox: after the sandbox root changes the next read loads the new store's projects.

#include "projects/services/Project.h"
#include "projects/services/ProjectBackgroundSaveDelegate.h"
#include "projects/services/ProjectStateChangeListener.h"
#include "routing/EditorLaunch.h"
#include "routing/ProjectType.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

class ProjectManager {
public:
    static constexpr const char* kDidEnterBackgroundNotification =
        platform::ui::Application::DidEnterBackgroundNotification;
    static constexpr const char* kMemoryWarningNotification =
        platform::ui::Application::DidReceiveMemoryWarningNotification;

    static ProjectManager& shared();
    static Project::ContextPtr getContext();
    // True when more than 200 MiB are free in the Documents folder's file system.
    static bool spaceAvailableToSaveProject();

    const std::vector<ProjectPtr>& allProjets();
    // Nothing when the index, taken as unsigned, is not below the count.
    ProjectPtr projectAtIndex(std::int64_t index);
    ProjectPtr createProjectForType(ProjectType type);
    ProjectPtr createNewProject(const void* ignored, ProjectType type) {
        (void)ignored;
        return createProjectForType(type);
    }
    // Removes the project durably (its record, its rows, then its files). False when the
    // index is out of range or the store could not be saved.
    bool removeProjectAtIndex(std::int64_t index);

    ProjectPtr activeProject() const { return m_activeProject.lock(); }
    // The active project when it is of kind T (a screen that works on one kind reads it so).
    template <class T> std::shared_ptr<T> activeProjectAs() const {
        return std::dynamic_pointer_cast<T>(activeProject());
    }
    // What an editor opened on the active project is handed: the project, its kind (none:
    // the selective-colour kind, as a missing project reads), `image` and `replaceNumber`.
    EditorLaunch editorLaunch(platform::graphics::ImagePtr image, long replaceNumber) const;
    void editProject(const ProjectPtr& project) { m_activeProject = project; }
    void setActiveProject(const ProjectPtr& project) { m_activeProject = project; }
    bool saveActiveProject();
    void removeActiveProject();
    // The analytics kind ("TYPE") of a project: "EDIT", "TINTORA" or "COLLAGE"; nothing
    // when there is no project or its kind is none of the three. Every event reports the
    // kind of the project the user acts on by this one rule.
    static std::optional<std::string> projectTypeByValue(const ProjectPtr& project);
    static std::optional<std::string> projectTypeName(ProjectType kind);
    // The kind of the active project by the rule above; without an active project the kind
    // reads as the selective-colour kind, "TINTORA" (the effect editors' saves and shares
    // report it so).
    std::optional<std::string> getActiveProjectTypeByValue() const;
    void releaseAllMemory();

    void setProjectStateChangeListener(const std::shared_ptr<ProjectStateChangeListener>& l) {
        m_listener = l;
    }
    std::shared_ptr<ProjectStateChangeListener> projectStateChangeListener() const {
        return m_listener.lock();
    }
    void setBackgroundSaveDelegate(const std::shared_ptr<ProjectBackgroundSaveDelegate>& d) {
        m_backgroundSaveDelegate = d;
    }
    std::shared_ptr<ProjectBackgroundSaveDelegate> backgroundSaveDelegate() const {
        return m_backgroundSaveDelegate.lock();
    }

    // When the store of saved projects could not be read at this launch and was moved
    // aside (and an empty one began), where it was kept; given once per sandbox, so that
    // the first screen tells the user once.
    std::optional<std::filesystem::path> takeUnreadableStoreNotice();
    // Why nothing can be saved now; nullopt when saving works. The store may not open at all
    // (a folder where its file should be), or any of the folders a save writes may refuse:
    // the store's (the store was then opened for reading only), the projects' pictures'
    // (Documents) or the photo library's album. While it holds, saved
    // projects are listed and shown, no project is created (so no work is begun that could
    // not be kept) and the background save writes nothing.
    std::optional<std::string> savingUnavailableReason();
    // What the user is told while saving is unavailable: that the store cannot be opened (and
    // so nothing saved can be shown), or which folder cannot be written.
    std::string savingUnavailableMessage();
    // While no picture can be saved to the photo library (its album's folder refuses writes),
    // what the user is told; nullopt when it can.
    std::optional<std::string> photoLibraryUnavailableMessage();
    // The same, given once per sandbox, so that the first screen tells the user once.
    bool takeSavingUnavailableNotice();

    // Steps 1-3 above; false when the store could not be saved.
    bool appEnteredBackground();
    void receivedMemoryWarning();

    // Forgets the list, the active project, the listener and the delegate (a new sandbox).
    void reset();

private:
    ProjectManager();
    void loadIfNeeded();
    // `rows`: every project row of the store, as the list was just read from it.
    void removeFilesNoRowNames(const std::vector<std::shared_ptr<ProjectDTO>>& rows);

    std::optional<std::vector<ProjectPtr>> m_projects;
    std::uint64_t m_sandboxGeneration = 0;
    std::optional<std::uint64_t> m_sweptGeneration;
    std::optional<std::uint64_t> m_noticeGeneration;
    std::optional<std::uint64_t> m_readOnlyNoticeGeneration;
    std::weak_ptr<Project> m_activeProject;
    std::weak_ptr<ProjectStateChangeListener> m_listener;
    std::weak_ptr<ProjectBackgroundSaveDelegate> m_backgroundSaveDelegate;
    platform::foundation::ObserverToken m_backgroundToken;
    platform::foundation::ObserverToken m_memoryToken;
};

} // namespace tintora
