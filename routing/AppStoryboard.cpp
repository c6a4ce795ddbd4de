/*
 * Makes view controllers from named storyboards and brings them on screen by pushing, by
 * rebuilding the root stack or by presenting them modally. Two separate caches map names to
 * storyboards: the shared instance's container, filled by `storyboard`, and the class cache,
 * filled by `newStoryboard`; a name asked for through both is loaded once for each. The methods
 * that show screens never use the selected storyboard: they look up the window's root at each call
 * and do nothing when it is missing. Only the class cache is guarded by a mutex, so the shared
 * instance must be kept to one thread.
 */
#include "routing/AppStoryboard.h"

#include "device/AppInfo.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <atomic>
#include <mutex>

namespace tintora {

using platform::ui::NavigationController;
using platform::ui::ViewControllerPtr;

namespace {

std::atomic<int> g_loads{0};
std::mutex g_classCacheMutex;
// Callers hold `g_classCacheMutex` while they use the returned map.
std::map<std::string, std::shared_ptr<platform::ui::Storyboard>>& classCache() {
    static std::map<std::string, std::shared_ptr<platform::ui::Storyboard>> cache;
    return cache;
}

std::shared_ptr<platform::ui::Storyboard> load(const std::string& name) {
    // Counted before the attempt, so a load that yields nothing counts too.
    ++g_loads;
    return platform::ui::Storyboard::storyboardWithName(name);
}

AppStoryboard& sharedInstance() {
    // Never deleted, so references to it stay valid even while the process exits.
    static AppStoryboard* shared = new AppStoryboard();
    return *shared;
}

std::shared_ptr<NavigationController> rootNavigationController() {
    auto delegate = platform::ui::Application::shared().delegate();
    if (!delegate || !delegate->window) return nullptr;
    return std::dynamic_pointer_cast<NavigationController>(delegate->window->rootViewController());
}

} // namespace

std::string AppStoryboard::resolvedName(const std::optional<std::string>& name) {
    // Only nullopt selects the default; an empty string is passed on as a name.
    return name ? *name : AppInfo().defaultStoryboardName().toString();
}

AppStoryboard& AppStoryboard::storyboard(const std::optional<std::string>& name) {
    AppStoryboard* shared = &sharedInstance();
    std::string resolved = resolvedName(name);
    auto it = shared->storyboardContainer.find(resolved);
    // A null entry counts as missing, so a failed load is tried again at the next call.
    if (it == shared->storyboardContainer.end() || !it->second)
        it = shared->storyboardContainer.insert_or_assign(resolved, load(resolved)).first;
    shared->internalStoryboard = it->second;
    return *shared;
}

std::shared_ptr<AppStoryboard> AppStoryboard::newStoryboard(const std::optional<std::string>& name) {
    std::string resolved = resolvedName(name);
    auto instance = std::make_shared<AppStoryboard>();
    // Held through the load, so two threads asking for the same name load it once.
    std::lock_guard lock(g_classCacheMutex);
    auto& cache = classCache();
    auto it = cache.find(resolved);
    if (it == cache.end() || !it->second) it = cache.insert_or_assign(resolved, load(resolved)).first;
    // The instance is the caller's own and no later call switches it, but the storyboard object is
    // shared with the cache.
    instance->internalStoryboard = it->second;
    return instance;
}

ViewControllerPtr AppStoryboard::initialViewController() const {
    return internalStoryboard ? internalStoryboard->instantiateInitialViewController() : nullptr;
}

ViewControllerPtr AppStoryboard::viewControllerByStoryboardID(const std::string& identifier) const {
    return internalStoryboard ? internalStoryboard->instantiateViewControllerWithIdentifier(identifier)
                              : nullptr;
}

ViewControllerPtr AppStoryboard::viewControllerByType(const std::string& className) const {
    return viewControllerByStoryboardID(className);
}

ViewControllerPtr AppStoryboard::visibleViewController() {
    auto delegate = platform::ui::Application::shared().delegate();
    if (!delegate || !delegate->window) return nullptr;
    auto root = delegate->window->rootViewController();
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(root)) return nav->visibleViewController();
    return root;
}

void AppStoryboard::showViewController(const ViewControllerPtr& vc, const void*) {
    if (!vc) return;
    auto visible = visibleViewController();
    if (!visible) return;
    // The visible screen may itself be a navigation stack; otherwise the stack it sits in is used,
    // and without either the screen is presented modally.
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(visible)) {
        nav->pushViewController(vc, true);
    } else if (auto* nav = visible->navigationController()) {
        nav->pushViewController(vc, true);
    } else {
        showModalViewController(vc);
    }
}

void AppStoryboard::pushToLast(const ViewControllerPtr& vc, long count, const void*) {
    auto nav = rootNavigationController();
    if (!nav || !vc) return;
    auto stack = nav->viewControllers();
    // With four screens, a count of 2 keeps two and the new one becomes the third; a count of 4
    // removes none and it becomes the fifth.
    if (count >= 1 && count < static_cast<long>(stack.size())) stack.resize(stack.size() - count);
    stack.push_back(vc);
    nav->setViewControllers(stack, true);
}

void AppStoryboard::pushToLast(const ViewControllerPtr& vc, const void*) {
    auto nav = rootNavigationController();
    if (!nav || !vc) return;
    auto stack = nav->viewControllers();
    // Unlike the counted overload, this replaces even a lone root screen.
    if (!stack.empty()) stack.pop_back();
    stack.push_back(vc);
    nav->setViewControllers(stack, true);
}

void AppStoryboard::showModalViewController(const ViewControllerPtr& vc, std::function<void()> completion) {
    auto visible = visibleViewController();
    // On this return `completion` is dropped without being called.
    if (!visible || !vc) return;
    vc->modalPresentationStyle = platform::ui::ModalPresentationStyle::OverCurrentContext;
    visible->presentViewController(vc, true, std::move(completion));
}

int AppStoryboard::storyboardLoads() {
    return g_loads.load();
}

// The load counter is left as it is, so a test has to compare counts from before and after.
void AppStoryboard::resetCaches() {
    sharedInstance().storyboardContainer.clear();
    sharedInstance().internalStoryboard.reset();
    std::lock_guard lock(g_classCacheMutex);
    classCache().clear();
}

} // namespace tintora
