/*
 * Gives each store test its own folder and a database path inside it. Contexts are opened through
 * open or openWith on that same path, so a test can close a store and open it again with another
 * version or with a grown model. readFile and writeFile move whole files as raw bytes, beside the
 * context, and guids boils fetched objects down to strings that are easy to compare.
 */
#pragma once
// Shared fixture for the store tests: a throw-away folder and a model shaped like the
// app's (an abstract root with "guid", a project entity with a sub-entity, per-project rows)
// plus an entity with one attribute of every kind.

#include "platform/store/ManagedObjectContext.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace store_test {

using namespace platform::store;
namespace fs = std::filesystem;
using platform::foundation::Data;
using platform::foundation::Date;
using platform::foundation::Value;

// `grown` adds what a later release might: an attribute and an entity.
inline std::shared_ptr<ManagedObjectModel> makeModel(int version = 1, bool grown = false) {
    auto model = std::make_shared<ManagedObjectModel>("CoreDataModels", version);
    model->addEntity("BaseObject", "", true).addAttribute("guid", AttributeType::String, true);
    // This reference is last used before the next addEntity call, so the code doesn't depend on
    // earlier entities staying in place when another is added.
    auto& project = model->addEntity("ProjectDTO", "BaseObject");
    project.addAttribute("projectType", AttributeType::Integer16)
        .addAttribute("creationDate", AttributeType::Date)
        .addAttribute("strCanvasFrame", AttributeType::String)
        .addAttribute("flPadding", AttributeType::DoubleAsFloat);
    // Growing the model leaves the version number alone: makeModel(1, true) and makeModel(1)
    // differ in shape only, so a test that wants both to change passes both arguments.
    if (grown) {
        project.addAttribute("name", AttributeType::String);
        model->addEntity("VignetteDTO", "BaseObject").addAttribute("vignetteValue", AttributeType::Float);
    }
    model->addEntity("CollageDTO", "ProjectDTO")
        .addAttribute("layoutNo", AttributeType::Integer32)
        .addAttribute("borderWidth", AttributeType::DoubleAsFloat)
        .addAttribute("layoutInfo", AttributeType::Archived);
    model->addEntity("TuneDTO", "BaseObject")
        .addAttribute("projectGuid", AttributeType::String, true)
        .addAttribute("tuneID", AttributeType::Integer32)
        .addAttribute("value", AttributeType::Float);
    // Kinds has no parent entity, so unlike the entities above it has no guid.
    model->addEntity("Kinds")
        .addAttribute("s", AttributeType::String)
        .addAttribute("i16", AttributeType::Integer16)
        .addAttribute("i32", AttributeType::Integer32)
        .addAttribute("i64", AttributeType::Integer64)
        .addAttribute("f", AttributeType::Float)
        .addAttribute("d", AttributeType::Double)
        .addAttribute("daf", AttributeType::DoubleAsFloat)
        .addAttribute("b", AttributeType::Boolean)
        .addAttribute("date", AttributeType::Date)
        .addAttribute("bin", AttributeType::Binary)
        .addAttribute("arch", AttributeType::Archived);
    return model;
}

// A path that can't be opened gives empty Data, the same result as an empty file.
inline Data readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held; the stream closes on return, so the bytes can be read back at once.
inline void writeFile(const fs::path& path, const Data& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct StoreTest : ::testing::Test {
    fs::path dir;
    fs::path path;

    void SetUp() override {
        m_folder.emplace("store-test");
        dir = m_folder->path();
        path = dir / "CoreDataModels.sqlite";
    }
    // Locals of the test body, contexts among them, are already destroyed when this runs.
    void TearDown() override { m_folder.reset(); }

    std::shared_ptr<ManagedObjectContext> open(int version = 1) { return openWith(makeModel(version)); }
    // A failed open is reported with the store's error text but doesn't stop the test; the caller
    // then gets the null context back.
    std::shared_ptr<ManagedObjectContext> openWith(std::shared_ptr<ManagedObjectModel> model) {
        std::string error;
        auto context = ManagedObjectContext::open(std::move(model), path, &error);
        EXPECT_TRUE(context) << error;
        return context;
    }

    // Keeps the order and the duplicates of the input, so a test can check sorting as well as
    // content.
    static std::vector<std::string> guids(const std::vector<ManagedObjectContext::ObjectPtr>& objects) {
        std::vector<std::string> out;
        for (const auto& o : objects)
            out.push_back(o->value("guid").toString());
        return out;
    }

private:
    std::optional<platform_test::TempDir> m_folder;
};

} // namespace store_test
