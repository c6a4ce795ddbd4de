// The project store opened on a file of any bytes (a damaged, truncated, foreign or newer
// SQLite file): it either reads or is set aside untouched and a fresh store takes its place.

#include "fuzz/FuzzQuietLog.h"
#include "fuzz/FuzzTarget.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Sandbox.h"
#include "platform/store/PersistentStore.h"
#include "platform/store/SqliteDatabase.h"

#include <fstream>
#include <iterator>

using platform::store::PersistentStore;

namespace {

// A model with every kind of attribute and an entity tree, shaped like the app's projects
// (the store's handling of a damaged file does not depend on which model it holds).
std::shared_ptr<platform::store::ManagedObjectModel> fuzzStoreModel() {
    using platform::store::AttributeType;
    auto model = std::make_shared<platform::store::ManagedObjectModel>("FuzzProjects", 2);
    model->addEntity("BaseObject", "", true).addAttribute("guid", AttributeType::String, true);
    model->addEntity("ProjectDTO", "BaseObject")
        .addAttribute("projectType", AttributeType::Integer64)
        .addAttribute("creationDate", AttributeType::Date)
        .addAttribute("strCanvasFrame", AttributeType::String)
        .addAttribute("flPadding", AttributeType::DoubleAsFloat)
        .addAttribute("intFilter", AttributeType::Integer32)
        .addAttribute("small", AttributeType::Integer16)
        .addAttribute("ratio", AttributeType::Double)
        .addAttribute("scale", AttributeType::Float)
        .addAttribute("isSaved", AttributeType::Boolean)
        .addAttribute("thumb", AttributeType::Binary)
        .addAttribute("layout", AttributeType::Archived);
    model->addEntity("CollageDTO", "ProjectDTO").addAttribute("cells", AttributeType::Archived);
    model->addEntity("TuneDTO", "BaseObject").addAttribute("tuneID", AttributeType::Integer64, true);
    model->finalize();
    return model;
}

std::string fuzzStoreFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TINTORA_FUZZ_TARGET(store_open) {
    fuzzing::quietLog();
    static const auto model = fuzzStoreModel();
    auto folder = fuzzing::scratchFolder() / "store";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    auto path = folder / "FuzzProjects.sqlite";
    std::string original(reinterpret_cast<const char*>(data), size);
    platform::foundation::Sandbox::writeFileAtomically(path, original);

    std::string error;
    auto store = PersistentStore::open(model, path, &error);
    fuzzing::require(store != nullptr, "a damaged file in a writable folder never stops the store opening");
    if (!store->movedAsidePath().empty())
        fuzzing::require(fuzzStoreFileBytes(store->movedAsidePath()) == original,
                         "a file set aside keeps its bytes");
    // A file kept in place takes writes: one SQLite would only read (its header asks for a
    // newer writer) could never be saved to, on any launch.
    if (store->movedAsidePath().empty()) {
        auto probe = platform::store::SqliteDatabase::open(path.string());
        if (probe.isOpen() && probe.exec("PRAGMA user_version"))
            fuzzing::require(!probe.isReadOnly(), "a store kept in place is one SQLite writes");
    }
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
        using platform::foundation::Value;
        std::vector<Value> values(project->attributes().size());
        values[0] = Value(std::string("4C4F4E47-0000-4000-8000-000000000001"));
        values[1] = Value(std::int64_t(1));
        values[3] = Value(std::string("{{0, 0}, {375, 667}}"));
        values.back() = Value(platform::foundation::KeyedArchiver::archivedDataWithRootValue(
            Value(platform::foundation::Dictionary{{"cells", Value(std::int64_t(4))}})));
        if (store->insertRow(*project, values, &error))
            store->commitTransaction(&error);
        else
            store->rollbackTransaction();
    }
    // TINTORA_FUZZ_SEED_OUT=<file>: keep the store this input left (how the seed corpus's
    // store files were made, from an empty input and then from those).
    store->close();
    if (const char* out = std::getenv("TINTORA_FUZZ_SEED_OUT")) std::filesystem::copy_file(path, out, ec);
    store.reset();
    std::filesystem::remove_all(folder, ec);
    return 0;
}
