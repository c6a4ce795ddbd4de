/*
 * Checks what becomes of the store's file when a save fails or is cut off, when the file cannot be
 * used, and when the model grows. A scenario typically brings the file into some state through a
 * context, a raw SQLite connection, edited bytes or a forked child, then opens it and compares
 * rows and bytes. Opening has three outcomes here: the file is used and extended if needed, it is
 * moved aside for an empty store, or the open fails with a message. The log sink is shared by the
 * whole process, so it is replaced only around the call being watched.
 */
#include "StoreTestSupport.h"

#include "platform/foundation/Log.h"

#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

using namespace store_test;
using platform::foundation::Dictionary;

namespace {

// A second connection to the file, to play another party: inject faults, inspect rows.
struct RawConnection {
    sqlite3* db = nullptr;
    // Opening creates the file if there is none, which the case with another program's database
    // relies on. The destructor closes the connection, so a scoped object leaves no handle on the
    // file when the store opens it.
    explicit RawConnection(const fs::path& path) { sqlite3_open(path.c_str(), &db); }
    ~RawConnection() { sqlite3_close(db); }
    // A failed assertion returns from exec only and not from its caller, which goes on unless it
    // checks HasFatalFailure.
    void exec(const std::string& sql) {
        char* message = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
    }
};

// Inserts without saving; the caller decides when to save. The creation dates count up from 0, so
// sorting by creationDate gives back the order of insertion.
void insertProjects(ManagedObjectContext& context, int count, const std::string& prefix) {
    for (int i = 0; i < count; ++i)
        context.insertNewObject("ProjectDTO",
                                {{"guid", prefix + std::to_string(i)}, {"creationDate", Date{1.0 * i}}});
}

} // namespace

// One save carries an update, a deletion and an insert, and the insert is made to fail. All three
// must then be absent from the file and still pending in the context.
TEST_F(StoreTest, AFailedSaveKeepsTheDurableStateAndLeavesTheChangesPending) {
    {
        auto context = open();
        insertProjects(*context, 2, "old");
        context->insertNewObject("TuneDTO", {{"guid", "t"}, {"tuneID", 1}});
        ASSERT_TRUE(context->save());
    }
    auto context = open();
    auto row1 = context->fetchByGuid("TuneDTO", "t");
    ASSERT_TRUE(row1) << "TuneDTO"
                         " "
                         "t";
    ASSERT_TRUE(row1->setValue("tuneID", 2));
    auto old0 = context->fetchByGuid("ProjectDTO", "old0");
    ASSERT_TRUE(old0);
    context->deleteObject(old0);
    context->insertNewObject("ProjectDTO", {{"guid", "new"}});

    // Deletions and updates are written before inserts, so the failure comes mid-transaction.
    RawConnection raw(path);
    // The trigger is stored in the database itself, so it also fires for the context's own
    // connection, and its text travels back as the SQLite error.
    raw.exec(
        R"(CREATE TRIGGER refuse BEFORE INSERT ON "ProjectDTO" BEGIN SELECT RAISE(ABORT, 'disk says no'); END)");
    std::string error;
    std::vector<std::string> logged;
    // The lambda refers to local variables, so the sink is cleared right after the save, before
    // they can go out of scope.
    platform::foundation::log::setSink([&](auto, const std::string& line) { logged.push_back(line); });
    EXPECT_FALSE(context->save(&error));
    platform::foundation::log::setSink({});
    EXPECT_NE(error.find("disk says no"), std::string::npos) << error;
    EXPECT_FALSE(logged.empty());
    EXPECT_TRUE(context->hasChanges());

    {
        // A separate context shows the file's own state: old0 is back and t still has tuneID 1,
        // although both changes had been carried out before the insert failed.
        auto other = open();
        EXPECT_EQ(guids(other->fetch(FetchRequest("ProjectDTO").sortBy("guid"))),
                  (std::vector<std::string>{"old0", "old1"}));
        auto row2 = other->fetchByGuid("TuneDTO", "t");
        ASSERT_TRUE(row2) << "TuneDTO"
                             " "
                             "t";
        EXPECT_EQ(row2->value("tuneID"), Value(1));
    }
    // Once the cause is gone the same pending changes save.
    raw.exec("DROP TRIGGER refuse");
    ASSERT_TRUE(context->save(&error)) << error;
    auto other = open();
    EXPECT_EQ(guids(other->fetch(FetchRequest("ProjectDTO").sortBy("guid"))),
              (std::vector<std::string>{"new", "old1"}));
    auto row3 = other->fetchByGuid("TuneDTO", "t");
    ASSERT_TRUE(row3) << "TuneDTO"
                         " "
                         "t";
    EXPECT_EQ(row3->value("tuneID"), Value(2));
}

// The child process stops halfway through a save and is killed there, so no destructor or rollback
// code of its own can tidy up. The parent then has to find the earlier state.
TEST_F(StoreTest, AProcessKilledInsideABigSaveLeavesThePreviousStateReadable) {
    {
        auto context = open();
        insertProjects(*context, 10, "kept");
        ASSERT_TRUE(context->save());
    }
    // The pipe carries one byte from the child when it has reached the middle of its save; until
    // then the parent blocks in read.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The first context has been closed by now, which matters because an SQLite connection must
    // not be carried across a fork.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        auto context = ManagedObjectContext::open(makeModel(), path);
        // _exit ends the child at once, without running the test framework's remaining work or
        // exit handlers in a second process.
        if (!context) _exit(2);
        // The ten stored rows are changed too, so a save applied in part would show up in old rows
        // as well as in new ones.
        for (auto& project : context->fetch(FetchRequest("ProjectDTO")))
            project->setValue("strCanvasFrame", "changed");
        // Large rows so the transaction spills pages into the log before it commits.
        const Data blob(8192, 0xAB);
        // 3000 blobs of 8192 bytes make about 24.6 MB, far more than the 1,000,000 bytes the
        // parent later expects to find in the log.
        for (int i = 0; i < 3000; ++i)
            context->insertNewObject("Kinds", {{"i64", i}, {"bin", blob}});
        context->setSaveProgressHandler([&](std::size_t written, std::size_t total) {
            // The count has to hit total / 2 exactly. If progress were reported in steps that skip
            // it, the child would finish its save and exit with 4, and the parent would never get
            // its byte.
            if (written == total / 2) {
                char byte = 1;
                if (write(ready[1], &byte, 1) != 1) _exit(3);
                for (;;)
                    pause(); // wait inside the open transaction for the kill
            }
        });
        context->save();
        _exit(4); // not reached
    }
    // The parent must close its own copy of the write end. Otherwise a child that exits early
    // would leave read waiting forever instead of returning 0.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child never reached the middle of its save";
    close(ready[0]);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Confirms that the child died by the signal and not through one of its own exit codes.
    ASSERT_TRUE(WIFSIGNALED(status));
    // The log is measured before the store is reopened, because opening and closing the database
    // can shrink or remove it.
    EXPECT_GT(fs::file_size(fs::path(path.string() + "-wal")), 1'000'000u)
        << "the save had written into the log";

    std::string error;
    auto context = ManagedObjectContext::open(makeModel(), path, &error);
    ASSERT_TRUE(context) << error;
    // Pages of an unfinished transaction in the log are no damage, so the file must be used in
    // place and not moved aside.
    EXPECT_TRUE(context->store().movedAsidePath().empty());
    EXPECT_TRUE(context->fetch(FetchRequest("Kinds")).empty());
    auto projects = context->fetch(FetchRequest("ProjectDTO").sortBy("creationDate"));
    ASSERT_EQ(projects.size(), 10u);
    for (const auto& p : projects)
        EXPECT_EQ(p->value("strCanvasFrame"), Value(""));
}

// Files the store cannot use are moved aside byte for byte, with a log line, and an empty
// store opens in their place.
TEST_F(StoreTest, UnusableFilesAreMovedAsideIntactAndAnEmptyStoreOpens) {
    // make leaves a file at the test's path, and label is the word expected in the name it gets
    // when moved aside.
    struct Case {
        const char* name;
        const char* label;
        std::function<void(StoreTest&)> make;
    };
    // Writes 200 blobs of 900 bytes, 180,000 bytes in all, besides 300 projects. That makes the
    // file large enough for its middle to lie well behind the header. The context ends on return,
    // so the bytes can then be edited with no connection of its own open.
    auto writeRows = [](StoreTest& t, int version) {
        auto context = t.open(version);
        insertProjects(*context, 300, "row");
        for (int i = 0; i < 200; ++i)
            context->insertNewObject("Kinds", {{"bin", Data(900, static_cast<uint8_t>(i))}});
        ASSERT_TRUE(context->save());
    };
    const Case cases[] = {
        {"garbage", "damaged",
         [](StoreTest& t) {
             // The pattern is the same on every run, starting 3, 10, 17, and does not begin with
             // the SQLite file header.
             Data junk(5000);
             for (size_t i = 0; i < junk.size(); ++i)
                 junk[i] = static_cast<uint8_t>(i * 7 + 3);
             writeFile(t.path, junk);
         }},
        {"truncated", "damaged",
         [&](StoreTest& t) {
             writeRows(t, 1);
             Data bytes = readFile(t.path);
             ASSERT_GT(bytes.size(), 100'000u);
             // The header and the first pages stay intact while later pages are missing, so
             // looking at the start of the file is not enough to notice.
             bytes.resize(bytes.size() / 2);
             writeFile(t.path, bytes);
         }},
        {"scribbled page", "damaged",
         [&](StoreTest& t) {
             writeRows(t, 1);
             Data bytes = readFile(t.path);
             // Same size, sound header and schema; one page in the middle is overwritten.
             for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 3000; ++i)
                 bytes[i] = 0xFF;
             writeFile(t.path, bytes);
         }},
        {"schema format SQLite does not know", "damaged",
         [&](StoreTest& t) {
             writeRows(t, 1);
             Data bytes = readFile(t.path);
             bytes[47] = 9; // the header's schema format number (big-endian at 44), 1...4 known
             writeFile(t.path, bytes);
         }},
        // Sound files of this very model that lost part of it afterwards: an older version
        // would be migrated, but these say they are current.
        {"table dropped", "damaged",
         [&](StoreTest& t) {
             writeRows(t, 1);
             RawConnection raw(t.path);
             raw.exec("DROP TABLE \"ProjectDTO\"");
         }},
        {"column dropped", "damaged",
         [&](StoreTest& t) {
             writeRows(t, 1);
             RawConnection raw(t.path);
             raw.exec("ALTER TABLE \"ProjectDTO\" DROP COLUMN \"creationDate\"");
         }},
        {"newer version", "newer", [&](StoreTest& t) { writeRows(t, 7); }},
        // SQLite reads such a file but never writes it: kept, every save would fail.
        {"header asking for a newer writer", "newer",
         [&](StoreTest& t) {
             writeRows(t, 1);
             Data bytes = readFile(t.path);
             bytes[18] = 3; // the header's write version: 1 and 2 known
             writeFile(t.path, bytes);
         }},
        {"changed kind", "incompatible",
         [](StoreTest& t) {
             // Name and version match the real model, but creationDate is text here and a date
             // there. Adding columns cannot bridge that, so the file counts as incompatible and
             // not as damaged.
             auto model = std::make_shared<ManagedObjectModel>("CoreDataModels", 1);
             model->addEntity("ProjectDTO").addAttribute("creationDate", AttributeType::String);
             auto context = t.openWith(model);
             context->insertNewObject("ProjectDTO", {{"creationDate", "yesterday"}});
             ASSERT_TRUE(context->save());
         }},
        {"another program's database", "incompatible",
         [](StoreTest& t) {
             // A healthy database without the store's own tables must be kept for its owner and
             // not filled with them.
             RawConnection raw(t.path);
             raw.exec("CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('mine')");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Running the fixture's teardown and setup by hand gives each case a fresh start within
        // one test, so a file from the previous case is not opened by mistake.
        TearDown();
        SetUp();
        c.make(*this);
        // A fatal assertion inside make only leaves that function, so the loop has to stop here
        // before it works on a file that was never prepared.
        if (HasFatalFailure()) return;
        // Taken before the open, this copy is what the moved file is compared with, both now and
        // after the new store has been used.
        const Data before = readFile(path);
        std::vector<std::string> logged;
        platform::foundation::log::setSink([&](auto, const std::string& line) { logged.push_back(line); });
        std::string error;
        auto context = ManagedObjectContext::open(makeModel(1), path, &error);
        platform::foundation::log::setSink({});
        ASSERT_TRUE(context) << error;

        const fs::path moved = context->store().movedAsidePath();
        ASSERT_FALSE(moved.empty());
        EXPECT_EQ(moved.parent_path(), dir);
        // rfind with position 0 tests for a prefix, so the name must begin with, for example,
        // "CoreDataModels.sqlite.damaged-" and whatever follows is left open.
        EXPECT_EQ(moved.filename().string().rfind(std::string("CoreDataModels.sqlite.") + c.label + "-", 0),
                  0u)
            << moved;
        EXPECT_EQ(readFile(moved), before);
        // One line, and no more, is logged for the whole event, and it names the new file so that
        // it can be found again.
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(moved.filename().string()), std::string::npos) << logged[0];

        EXPECT_TRUE(context->fetch(FetchRequest("BaseObject")).empty());
        context->insertNewObject("ProjectDTO", {{"guid", "fresh"}});
        ASSERT_TRUE(context->save());
        // The replacement store is closed and opened once more to show that it keeps its rows like
        // any other.
        context.reset();
        EXPECT_TRUE(open()->fetchByGuid("ProjectDTO", "fresh"));
        EXPECT_EQ(readFile(moved), before) << "the moved file is left alone";
    }
}

TEST_F(StoreTest, AddingEntitiesAndAttributesMigratesAnOlderFile) {
    {
        auto context = open(1);
        context->insertNewObject("ProjectDTO", {{"guid", "P"}, {"projectType", 2}});
        ASSERT_TRUE(context->save());
    }
    // The second argument adds what the older file lacks: a name on projects and the VignetteDTO
    // entity.
    auto model = makeModel(2, true);
    {
        auto context = openWith(model);
        EXPECT_TRUE(context->store().movedAsidePath().empty());
        auto project = context->fetchByGuid("ProjectDTO", "P");
        ASSERT_TRUE(project);
        EXPECT_EQ(project->value("projectType"), Value(2));
        // Rows written before the attribute existed read it as the empty value of its kind, just
        // like an attribute never set.
        EXPECT_EQ(project->value("name"), Value(""));
        ASSERT_TRUE(project->setValue("name", "renamed"));
        context->insertNewObject("VignetteDTO", {{"guid", "V"}, {"vignetteValue", 0.5}});
        ASSERT_TRUE(context->save());
    }
    auto context = openWith(model);
    auto row4 = context->fetchByGuid("ProjectDTO", "P");
    ASSERT_TRUE(row4) << "ProjectDTO"
                         " "
                         "P";
    EXPECT_EQ(row4->value("name"), Value("renamed"));
    // Fetching through BaseObject shows that the added entity also takes part in fetches by its
    // parent.
    auto row5 = context->fetchByGuid("BaseObject", "V");
    ASSERT_TRUE(row5) << "BaseObject"
                         " "
                         "V";
    EXPECT_EQ(row5->value("vignetteValue"), Value(0.5));
}

// The app's model has always had version 1: a release that adds a field keeps that number,
// so the file must be brought up to the grown model by what the model holds, not by its version.
TEST_F(StoreTest, AModelThatGrowsAtTheSameVersionUpdatesTheFileAndKeepsItsRows) {
    // The same dictionaries are used to insert and to compare. Fractions such as 4.5, 2.25 and
    // 0.75 are exact in both float and double, so equality holds whatever precision the attribute
    // keeps.
    const Dictionary collage{{"guid", "C"},
                             {"projectType", 3},
                             {"creationDate", Date{1'700'000'000.5}},
                             {"strCanvasFrame", "{{0, 0}, {375, 375}}"},
                             {"flPadding", 4.5},
                             {"layoutNo", 7},
                             {"borderWidth", 2.25},
                             {"layoutInfo", Data{1, 2, 3}}};
    const Dictionary tune{{"guid", "T"}, {"projectGuid", "C"}, {"tuneID", 4}, {"value", 0.75}};
    {
        auto context = open(1);
        context->insertNewObject("CollageDTO", collage);
        context->insertNewObject("TuneDTO", tune);
        ASSERT_TRUE(context->save());
    }
    // Runs right after the file has been updated and again after a further save and reopen, so a
    // loss at either point is caught. Every key is compared, including those CollageDTO inherits.
    auto expectOldRows = [&](ManagedObjectContext& context) {
        for (const auto& [entity, values] : {std::pair{"CollageDTO", collage}, std::pair{"TuneDTO", tune}}) {
            auto row = context.fetchByGuid(entity, values.at("guid").toString());
            ASSERT_TRUE(row) << entity;
            for (const auto& [key, value] : values)
                EXPECT_EQ(row->value(key), value) << entity << "." << key;
        }
    };
    // The version equals the one in the file, so comparing the numbers alone would find nothing to
    // do.
    auto grown = makeModel(1, true);
    {
        auto context = openWith(grown);
        ASSERT_TRUE(context);
        EXPECT_TRUE(context->store().movedAsidePath().empty()) << "the file is updated, not set aside";
        expectOldRows(*context);
        auto row6 = context->fetchByGuid("CollageDTO", "C");
        ASSERT_TRUE(row6) << "CollageDTO"
                             " "
                             "C";
        // Writes the added attribute on an old row, which fails if only new rows or new tables
        // were provided for.
        ASSERT_TRUE(row6->setValue("name", "beach"));
        context->insertNewObject("VignetteDTO", {{"guid", "V"}, {"vignetteValue", 0.5}});
        ASSERT_TRUE(context->save());
    }
    // The second open finds a file that already has the additions and must accept it as it stands.
    auto context = openWith(grown);
    ASSERT_TRUE(context);
    expectOldRows(*context);
    auto row7 = context->fetchByGuid("CollageDTO", "C");
    ASSERT_TRUE(row7) << "CollageDTO"
                         " "
                         "C";
    EXPECT_EQ(row7->value("name"), Value("beach"));
    auto vignette = context->fetchByGuid("VignetteDTO", "V");
    ASSERT_TRUE(vignette);
    EXPECT_EQ(vignette->value("vignetteValue"), Value(0.5));
}

// addEntity and addAttribute take these declarations without complaint; the model is judged when a
// context is opened with it, which then yields no context and an error text.
TEST_F(StoreTest, InvalidModelsAreRefusedWithAReason) {
    struct Case {
        const char* name;
        std::function<void(ManagedObjectModel&)> build;
    };
    // Entity and attribute names become table and column names, as the raw SQL above shows, so a
    // name that is no identifier or that clashes with a reserved column cannot be allowed. In the
    // cycle, A names B as parent and B names A, so following the parents would never end.
    const Case cases[] = {
        {"unknown parent", [](auto& m) { m.addEntity("A", "Missing"); }},
        {"attribute repeated along inheritance",
         [](auto& m) {
             m.addEntity("A").addAttribute("x", AttributeType::String);
             m.addEntity("B", "A").addAttribute("x", AttributeType::Integer32);
         }},
        {"entity declared twice", [](auto& m) { m.addEntity("A"), m.addEntity("A"); }},
        {"cycle", [](auto& m) { m.addEntity("A", "B"), m.addEntity("B", "A"); }},
        {"name that is not an identifier", [](auto& m) { m.addEntity("A\"; DROP TABLE x; --"); }},
        {"reserved column name",
         [](auto& m) { m.addEntity("A").addAttribute("Z_PK", AttributeType::Integer64); }},
    };
    for (const auto& c : cases) {
        auto model = std::make_shared<ManagedObjectModel>("M", 1);
        c.build(*model);
        std::string error;
        EXPECT_FALSE(ManagedObjectContext::open(model, path, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST_F(StoreTest, APathThatCannotHoldAStoreFailsWithAMessageAndMovesNothing) {
    // The path is a directory with something in it, so no database can be opened there. Unlike a
    // damaged file it must stay where it is.
    fs::create_directories(path / "inside");
    std::string error;
    EXPECT_FALSE(ManagedObjectContext::open(makeModel(), path, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(path / "inside"));
    // Exactly one entry may remain, the directory itself, which rules out a moved copy or leftover
    // files beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A newer release that was killed leaves its last saves only in the log; moving the file
// aside must take the log along and must not fold it in, so nothing of it is lost.
TEST_F(StoreTest, ANewerFileWithAPendingLogIsMovedAsideWithItsLogAndStaysComplete) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        // The child saves under version 7 and then stays alive with its context open, because
        // closing the last connection would normally fold the log into the main file and delete
        // it.
        auto context = ManagedObjectContext::open(makeModel(7), path);
        if (!context) _exit(2);
        insertProjects(*context, 5, "newer");
        if (!context->save()) _exit(3);
        char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(4);
        for (;;)
            pause();
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const fs::path wal = path.string() + "-wal";
    // Guards the premise of the test: with an empty log the comparisons below would prove nothing.
    ASSERT_GT(fs::file_size(wal), 0u);
    // Both files are read before the older model opens the path, since an ordinary open could
    // already change them.
    const Data mainBefore = readFile(path);
    const Data walBefore = readFile(wal);

    fs::path moved;
    {
        auto context = open(1);
        ASSERT_TRUE(context);
        moved = context->store().movedAsidePath();
    }
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(readFile(moved), mainBefore);
    // SQLite finds a log by the name of its database, so the log has to take the new name with its
    // "-wal" ending or its saves would be lost.
    EXPECT_EQ(readFile(moved.string() + "-wal"), walBefore);

    // Opening the moved file with the version 7 model brings back all five projects, so the main
    // file and its log still belong together.
    auto newer = ManagedObjectContext::open(makeModel(7), moved);
    ASSERT_TRUE(newer);
    EXPECT_EQ(newer->fetch(FetchRequest("ProjectDTO")).size(), 5u);
}
