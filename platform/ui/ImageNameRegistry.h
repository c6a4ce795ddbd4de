#pragma once
// Every image name the app asks the by-name loader for, with whether a resource answered.
// A missing name is a fault in the artwork, so the loader logs it once and tests read the
// set of missing names after driving the screens.

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace platform::ui {

class ImageNameRegistry {
public:
    struct Request {
        std::string name;
        std::string bundlePath;
        bool operator<(const Request& o) const {
            return name != o.name ? name < o.name : bundlePath < o.bundlePath;
        }
    };

    static ImageNameRegistry& shared();

    // Returns true when this is the first time the name went unanswered in that bundle.
    bool record(const std::string& name, const std::string& bundlePath, bool found);

    std::vector<Request> asked() const;
    std::vector<Request> missing() const;
    // Forgets everything (tests start from a clean slate).
    void reset();

private:
    mutable std::mutex m_mutex;
    std::set<Request> m_found;
    std::set<Request> m_missing;
};

} // namespace platform::ui
