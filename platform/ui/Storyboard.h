#pragma once
// Screens are built in code; a storyboard is a named registry of scene factories. A scene
// registered under "<identifier>~ipad" (or a storyboard registered as "<name>~ipad") is
// preferred when the device is a pad. A missing storyboard or scene gives nullptr and a
// logged error, never a crash.

#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class Storyboard {
public:
    using Factory = std::function<ViewControllerPtr()>;

    // Registers (or replaces) a scene; thread-safe.
    static void registerScene(const std::string& storyboard, const std::string& identifier, Factory factory);
    static void setInitialScene(const std::string& storyboard, const std::string& identifier);
    static bool hasStoryboard(const std::string& name);
    static bool hasScene(const std::string& storyboard, const std::string& identifier);
    static std::vector<std::string> sceneIdentifiers(const std::string& storyboard);
    // Forgets every registration (tests).
    static void removeAll();

    // nullptr (and a logged error) when nothing is registered under `name`.
    static std::shared_ptr<Storyboard> storyboardWithName(const std::string& name);
    const std::string& name() const { return m_name; }

    // A new controller of the scene, its storyboard identifier and name set.
    ViewControllerPtr instantiateViewControllerWithIdentifier(const std::string& identifier) const;
    ViewControllerPtr instantiateInitialViewController() const;

    explicit Storyboard(std::string name) : m_name(std::move(name)) {}

private:
    std::string m_name;
};

} // namespace platform::ui
