// The project store opened on a file of any bytes (a damaged, truncated, foreign or newer
// SQLite file): it either reads or is set aside untouched and a fresh store takes its place.

#include "fuzz/FuzzQuietLog.h"
#include "fuzz/FuzzTarget.h"

#include "platform/foundation/Sandbox.h"
#include "platform/store/PersistentStore.h"
#include "projects/CoreDataModels.h"

#include <fstream>
#include <iterator>

using platform::store::PersistentStore;

namespace {

std::string fuzzStoreFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TINTORA_FUZZ_TARGET(store_open) {
    fuzzing::quietLog();
    static const auto model = tintora::CoreDataModels::makeModel();
    auto folder = fuzzing::scratchFolder() / "store";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    auto path = folder / "CoreDataModels.sqlite";
    std::string original(reinterpret_cast<const char*>(data), size);
    platform::foundation::Sandbox::writeFileAtomically(path, original);

    std::string error;
    auto store = PersistentStore::open(model, path, &error);
    fuzzing::require(store != nullptr, "a damaged file in a writable folder never stops the store opening");
    if (!store->movedAsidePath().empty())
        fuzzing::require(fuzzStoreFileBytes(store->movedAsidePath()) == original,
                         "a file set aside keeps its bytes");
    for (const auto* entity : model->entities()) {
        if (entity->isAbstract()) continue;
        std::vector<PersistentStore::Row> rows;
        if (!store->select(*entity, {}, {}, 0, rows, &error)) continue;
        for (const auto& row : rows)
            for (std::size_t i = 0; i < row.values.size() && i < entity->attributes().size(); ++i)
                entity->attributes()[i].readValue(row.values[i]);
    }
    // A save on whatever was opened (damage SQLite only meets on a later page may refuse it).
    if (const auto* project = model->entity("ProjectDTO"); project && store->beginTransaction(&error)) {
        std::vector<platform::foundation::Value> values(project->attributes().size());
        if (store->insertRow(*project, values, &error))
            store->commitTransaction(&error);
        else
            store->rollbackTransaction();
    }
    store.reset();
    std::filesystem::remove_all(folder, ec);
    return 0;
}
