#pragma once
// A long-time user's gallery for the benchmarks: `count` saved projects stored in the sandbox
// at `sandbox`, as the app saves them. Their thumbnail and project files are hard links to
// four thumbnails of the sample photos at the size the app saves them (a quarter of a
// 2048-pixel photo), kept in `pictures`: each is a plain file to the app, as a saved
// project's files are, without costing the disk 5,000 pictures.

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/WallClock.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/store/ManagedObjectContext.h"
#include "projects/model/CoreDataModels.h"
#include "projects/model/ProjectDTO.h"
#include "projects/services/ProjectManager.h"
#include "vrnkit/VRKeyedContext.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace bench_fixture {

// False when no sample photo could be read or a project could not be made.
inline bool makeSavedProjects(const std::filesystem::path& sandbox, const std::filesystem::path& pictures,
                              int count) {
    namespace fs = std::filesystem;
    namespace fnd = platform::foundation;
    fs::create_directories(sandbox);
    fs::create_directories(pictures);
    std::vector<fs::path> thumbnails;
    const fs::path samples = fnd::Bundle::main().resourcePath() / "SamplePhotos";
    for (const char* name : {"coffee.png", "astronaut.png", "chelsea.png", "rocket.jpg"}) {
        const fs::path file = pictures / (std::string(name) + ".thumb.png");
        if (!fs::exists(file)) {
            auto photo = platform::graphics::ImageCodec::decodeFile((samples / name).string()).image;
            if (!photo) continue;
            const int w = 512, h = std::max(1, photo->pixelHeight() * 512 / std::max(1, photo->pixelWidth()));
            std::string why;
            if (!platform::graphics::ImageCodec::writeFileAtomically(
                    file.string(),
                    platform::graphics::ImageCodec::pngData(
                        platform::graphics::ImageUtils::resize(photo, w, h)),
                    why))
                continue;
        }
        thumbnails.push_back(file);
    }
    if (thumbnails.empty()) return false;
    fnd::Sandbox::setRoot(sandbox);
    auto& manager = tintora::ProjectManager::shared();
    bool made = true;
    for (int i = 0; i < count; ++i) {
        fnd::WallClock::setFixedDate(fnd::Date{1'700'000'000.0 + i * 60});
        auto p = manager.createProjectForType(tintora::ProjectTypeCollage);
        if (!p) {
            made = false;
            break;
        }
        const fs::path& picture = thumbnails[std::size_t(i) % thumbnails.size()];
        std::error_code ec;
        fs::create_hard_link(picture, p->thumbImagePath(), ec);
        fs::create_hard_link(picture, p->projectImagePath(), ec);
        auto object = p->dto->managedObject();
        object->managedObjectContext()->setInsertHeldBack(object, false);
    }
    vrnkit::VRKeyedContext::sharedInstance().saveContext(tintora::CoreDataModels::context());
    fnd::WallClock::setNowFunction({});
    manager.reset();
    vrnkit::VRKeyedContext::sharedInstance().reset();
    fnd::Sandbox::setRoot({});
    return made;
}

} // namespace bench_fixture
