#pragma once
// The app's one store model, "CoreDataModels": the project records, the per-project rows
// of the photo editor and the preference record. `registerModel` makes it known to the
// keyed context registry (with the entity classes and the archived model classes) and
// is safe to call any number of times; every class that reaches the store calls it.

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/ManagedObjectModel.h"

#include <memory>

namespace tintora {

class CoreDataModels {
public:
    static constexpr const char* kName = "CoreDataModels";
    // Bump when entities or attributes change.
    static constexpr int kVersion = 2;

    static std::shared_ptr<platform::store::ManagedObjectModel> makeModel();
    static void registerModel();
    // True when the Documents folder holds image files of projects ("<guid>_original.png"
    // and its kin).
    static bool projectFilesExist();
    // The shared context of this model (registers it first).
    static std::shared_ptr<platform::store::ManagedObjectContext> context();
};

} // namespace tintora
