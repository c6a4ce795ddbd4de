/*
 * Drives managed objects through their context and compares what comes back with results written
 * out by hand. The usual path is to open a context, insert or change objects, save, let the
 * context go and open another one on the same file, so the second half of a test sees only what
 * reached the disk. Other checks stay inside one context and compare pending state with saved
 * state, since fetches must merge the two. Scopes matter: the closing brace around a first context
 * is what ends it before the reopen.
 */
#include "StoreTestSupport.h"

#include "platform/foundation/KeyedArchiver.h"

#include <cmath>
#include <limits>

using namespace store_test;
using platform::foundation::Array;
using platform::foundation::Dictionary;

namespace {

// Pairs the value handed to setValue with the one expected from value(). The two differ only where
// an attribute keeps less precision than the double written to it.
struct KindCase {
    const char* key;
    Value written;
    Value read;
};

// The round-trip test walks this list twice, before the save and after the reopen, so an entry
// added here is checked at both points. Integers sit at the edge of their range, for example
// -32768 for 16 bits and 2147483647 for 32 bits.
std::vector<KindCase> kindCases() {
    // 0.1 has no exact binary form, so a pass through float changes it to about 0.10000000149. A
    // value such as 0.5 would survive that pass and hide a loss of precision.
    const double tenth = 0.1;
    // Mixes an integer, a double, a string, raw bytes and a bool in nested containers, so each
    // must keep its type inside the archive. The key with the dollar sign must come back as
    // ordinary data.
    Dictionary tree{{"name", "grid"},
                    {"cells", Array{Value(1), Value(2.5), Value("x")}},
                    {"blob", Data{0, 1, 255}},
                    {"$odd", true}};
    // The blob begins and ends with zero bytes, so a length taken from a terminator would cut it
    // short. The date's fraction of .25 is exact in binary, which lets the test compare with plain
    // equality.
    return {
        {"s", "héllo\nworld", "héllo\nworld"},
        {"i16", -32768, -32768},
        {"i32", 2147483647, 2147483647},
        {"i64", std::numeric_limits<long long>::min(), std::numeric_limits<long long>::min()},
        {"f", tenth, static_cast<double>(static_cast<float>(tenth))},
        {"d", tenth, tenth},
        {"daf", tenth, static_cast<double>(static_cast<float>(tenth))},
        {"b", true, true},
        {"date", Date{1700000000.25}, Date{1700000000.25}},
        {"bin", Data{0, 0, 7, 0}, Data{0, 0, 7, 0}},
        {"arch", Value(tree), Value(tree)},
    };
}

} // namespace

TEST_F(StoreTest, EveryAttributeKindRoundTripsAcrossReopenAtItsPrecision) {
    {
        auto context = open();
        auto full = context->insertNewObject("Kinds", {{"s", "full"}});
        for (const auto& c : kindCases()) {
            std::string error;
            ASSERT_TRUE(full->setValue(c.key, c.written, &error)) << c.key << ": " << error;
            // Single precision shows before the save as well: readers never see more.
            EXPECT_EQ(full->value(c.key), c.read) << c.key;
        }
        // An empty blob is a value, not "unset".
        context->insertNewObject("Kinds", {{"s", "empty-data"}, {"bin", Data{}}});
        // A row with no attributes at all supplies the defaults checked at the end.
        context->insertNewObject("Kinds", {});
        std::string error;
        ASSERT_TRUE(context->save(&error)) << error;
    }
    auto context = open();
    // Sorting by s fixes the positions: the row without s comes first, then "empty-data", then
    // "full".
    auto rows = context->fetch(FetchRequest("Kinds").sortBy("s"));
    ASSERT_EQ(rows.size(), 3u);
    const auto& unset = rows[0];
    const auto& emptyData = rows[1];
    const auto& full = rows[2];
    for (const auto& c : kindCases()) {
        EXPECT_EQ(full->value(c.key), c.read) << c.key;
        // The type is compared on its own, so a value that compares equal but came back as another
        // type would still fail.
        EXPECT_EQ(full->value(c.key).type(), c.read.type()) << c.key;
    }
    // Only hasValue tells a stored empty blob from one never written; value("bin") gives an empty
    // blob in both cases, as the unset row below shows.
    EXPECT_TRUE(emptyData->hasValue("bin"));
    EXPECT_EQ(emptyData->value("bin"), Value(Data{}));

    // Never-written attributes read as the empty value of their kind.
    const std::vector<std::pair<const char*, Value>> empty = {
        {"s", ""},    {"i16", 0},   {"i32", 0},        {"i64", 0},      {"f", 0.0},        {"d", 0.0},
        {"daf", 0.0}, {"b", false}, {"date", Value()}, {"bin", Data{}}, {"arch", Value()},
    };
    // Dates and archives have no natural empty value and read as a null Value, while the other
    // kinds give zero, false, an empty string or an empty blob. hasValue stays false for all of
    // them, so reading a default does not set it.
    for (const auto& [key, expected] : empty) {
        EXPECT_FALSE(unset->hasValue(key)) << key;
        EXPECT_EQ(unset->value(key), expected) << key;
        EXPECT_EQ(unset->value(key).type(), expected.type()) << key;
    }
}

// The bytes go in through setArchivedData and come out through archivedData unchanged. An archive
// decoded and encoded again on the way would lose the extra byte appended below.
TEST_F(StoreTest, ArchivedAttributesKeepObjectArchivesByteForByte) {
    Data archive =
        platform::foundation::KeyedArchiver::archivedDataWithRootValue(Value(Array{Value(1), Value("a")}));
    archive.push_back(' '); // any bytes the caller archived, kept exactly
    {
        auto context = open();
        auto collage = context->insertNewObject("CollageDTO", {{"guid", "C"}});
        ASSERT_TRUE(collage->setArchivedData("layoutInfo", archive));
        EXPECT_FALSE(collage->setArchivedData("guid", archive)) << "not an archived attribute";
        ASSERT_TRUE(context->save());
    }
    auto context = open();
    EXPECT_EQ(context->fetchByGuid("CollageDTO", "C")->archivedData("layoutInfo"), archive);
}

// The cases run in order on one object, so an expected value can depend on the rows above it: i64
// reads 2 after the refused 1e19 because 2.9 had just been truncated to 2.
TEST_F(StoreTest, WritesAreConvertedByKindAndRefusedWhenTheKindCannotHoldThem) {
    auto context = open();
    auto object = context->insertNewObject("Kinds", {{"i32", 5}, {"s", "kept"}});
    // For a refused write, read is the value the attribute held before the attempt, since a
    // refusal must leave the old value in place.
    struct Case {
        const char* key;
        Value written;
        bool accepted;
        Value read;
    };
    // 40000 is above 32767, 2147483648 is one above the 32-bit maximum, and 1e19 is above the
    // 64-bit maximum of about 9.22e18. Text is not parsed into numbers and numbers are not turned
    // into text, so "7" for i32 and 12 for s are both refused.
    const Case cases[] = {
        {"i16", 40000, false, 0},
        {"i32", 2147483648LL, false, 5},
        {"i64", 4000000000u, true, 4000000000LL}, // unsigned machine integers are welcome
        {"i64", 2.9, true, 2},                    // truncated toward zero
        {"i64", 1e19, false, 2},
        {"i32", "7", false, 5},
        {"b", 3, true, true},
        {"b", 0.0, true, false},
        {"d", std::nan(""), false, 0.0},
        {"f", "1.5", false, 0.0},
        {"date", 12.0, false, Value()},
        {"bin", "bytes", false, Data{}},
        {"s", 12, false, "kept"},
        {"arch", Value::fromObject(std::make_shared<int>(1)), false, Value()},
        {"s", Value(), true, ""}, // null clears
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(object->setValue(c.key, c.written, &error), c.accepted) << c.key;
        // The error text has to agree with the result: empty after an accepted write, filled after
        // a refused one.
        EXPECT_EQ(error.empty(), c.accepted) << c.key << ": " << error;
        EXPECT_EQ(object->value(c.key), c.read) << c.key;
    }
    std::string error;
    EXPECT_FALSE(object->setValue("noSuchKey", 1, &error));
    EXPECT_NE(error.find("noSuchKey"), std::string::npos);
    // A dictionary with one bad value changes nothing.
    EXPECT_FALSE(object->setValues({{"i64", 9}, {"i16", 1 << 20}}));
    // The 2 comes from the table above. The 9 would have been accepted alone, but 1 << 20 is
    // 1048576 and does not fit 16 bits, so the whole dictionary is dropped.
    EXPECT_EQ(object->value("i64"), Value(2));
    // A bad value, an abstract entity and an unknown entity all yield an empty pointer, so a
    // caller has to test the result before using it.
    EXPECT_FALSE(context->insertNewObject("Kinds", {{"i16", "x"}}));
    EXPECT_FALSE(context->insertNewObject("BaseObject", {})) << "abstract";
    EXPECT_FALSE(context->insertNewObject("Nope", {}));
}

// A fetch by a parent entity also returns rows of its child entities, and each object reports the
// entity it was inserted as. CollageDTO sits below ProjectDTO, and both of these and TuneDTO are
// reached from BaseObject.
TEST_F(StoreTest, SubEntityRowsComeBackFromParentFetchesAsTheirOwnEntity) {
    {
        auto context = open();
        context->insertNewObject("ProjectDTO",
                                 {{"guid", "P1"}, {"creationDate", Date{100}}, {"projectType", 2}});
        context->insertNewObject(
            "CollageDTO", {{"guid", "C1"}, {"creationDate", Date{200}}, {"projectType", 1}, {"layoutNo", 4}});
        context->insertNewObject("ProjectDTO",
                                 {{"guid", "P2"}, {"creationDate", Date{300}}, {"projectType", 0}});
        context->insertNewObject("TuneDTO", {{"guid", "T1"}, {"projectGuid", "P1"}});
        ASSERT_TRUE(context->save());
    }
    auto context = open();
    // Passing false sorts descending, so the dates 300, 200 and 100 give P2, C1, P1.
    auto all = context->fetch(FetchRequest("ProjectDTO").sortBy("creationDate", false));
    EXPECT_EQ(guids(all), (std::vector<std::string>{"P2", "C1", "P1"}));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1]->entity().name(), "CollageDTO");
    EXPECT_EQ(all[1]->value("layoutNo"), Value(4));
    EXPECT_EQ(all[1]->objectID().entityName(), "CollageDTO");
    EXPECT_EQ(all[0]->entity().name(), "ProjectDTO");

    FetchRequest own("ProjectDTO");
    // Leaving out child entities drops C1 and keeps P1 and P2. The BaseObject fetch further down
    // reaches all four rows, T1 included.
    own.includesSubentities = false;
    EXPECT_EQ(context->fetch(own).size(), 2u);
    EXPECT_EQ(context->fetch(FetchRequest("CollageDTO")).size(), 1u);
    EXPECT_EQ(context->fetch(FetchRequest("BaseObject")).size(), 4u);
    // The comparison is by pointer: fetching the same row through another entity must give the
    // object already in the context, or two copies could carry different pending changes.
    EXPECT_EQ(context->fetchByGuid("BaseObject", "C1"), all[1]) << "one object per row";
    // The guid exists, but not on a TuneDTO row, so the entity narrows the search.
    EXPECT_EQ(context->fetchByGuid("TuneDTO", "C1"), nullptr);
}

// Each case runs twice: against saved rows (answered by SQLite) and against the same rows
// still pending in the context (answered in memory). Both must agree.
TEST_F(StoreTest, EqualityPredicatesSortDescriptorsAndLimitsGiveTheSameAnswerSavedOrPending) {
    // projectGuid is a plain pointer so that null can stand for an attribute left unset.
    struct Row {
        const char* guid;
        const char* projectGuid;
        Value tuneID;
        Value value;
    };
    // The data contains deliberate ties: b and c share the value 0.1, c and d share tuneID 2. Row
    // d has a null value and row e no project, which gives the null cases something to find.
    const Row rows[] = {
        {"a", "P", 3, 0.5},     {"b", "P", 1, 0.1},      {"c", "Q", 2, 0.1},
        {"d", "P", 2, Value()}, {"e", nullptr, 0, 0.25},
    };
    struct Case {
        const char* name;
        FetchRequest request;
        std::vector<std::string> expected;
    };
    auto request = [] { return FetchRequest("TuneDTO"); };
    // In "unset sorts first" the order is d with no value, b and c tied at 0.1 and split by guid,
    // e at 0.25, then a at 0.5. In "secondary key" a has 3, d and c tie at 2 and descend by guid,
    // then b and e follow. The filter on 0.1 must match at whatever precision the attribute keeps.
    std::vector<Case> cases = {
        {"by project, tuneID ascending",
         request().where("projectGuid", "P").sortBy("tuneID"),
         {"b", "d", "a"}},
        {"by project, tuneID descending",
         request().where("projectGuid", "P").sortBy("tuneID", false),
         {"a", "d", "b"}},
        {"two keys", request().where("projectGuid", "P").where("tuneID", 2), {"d"}},
        {"float equality by kind", request().where("value", 0.1).sortBy("guid"), {"b", "c"}},
        {"null matches unset", request().where("projectGuid", Value()), {"e"}},
        {"nothing matches", request().where("projectGuid", "Z"), {}},
        {"unset sorts first", request().sortBy("value").sortBy("guid"), {"d", "b", "c", "e", "a"}},
        {"secondary key", request().sortBy("tuneID", false).sortBy("guid", false), {"a", "d", "c", "b", "e"}},
        {"limit after sort",
         [&] {
             // The limit has to be applied to the sorted list: tuneIDs 0 and 1 belong to e and b.
             // Cutting to two rows before sorting could keep a and b, the first ones inserted.
             auto r = request().sortBy("tuneID");
             r.fetchLimit = 2;
             return r;
         }(),
         {"e", "b"}},
    };

    auto insertAll = [&](ManagedObjectContext& context) {
        for (const auto& r : rows) {
            Dictionary values{{"guid", r.guid}, {"tuneID", r.tuneID}, {"value", r.value}};
            // Leaving the key out is what makes e an unset row, and it keeps a null pointer from
            // being turned into a string.
            if (r.projectGuid) values["projectGuid"] = r.projectGuid;
            ASSERT_TRUE(context.insertNewObject("TuneDTO", values));
        }
    };
    auto pending = open();
    // Nothing has been saved yet, so the first round of answers comes entirely from objects in
    // memory.
    insertAll(*pending);
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(guids(pending->fetch(c.request, &error)), c.expected)
            << "pending: " << c.name << " " << error;
    }
    ASSERT_TRUE(pending->save());
    // Dropping the first context before opening the next ensures that the second round cannot be
    // answered by its live objects.
    pending.reset();
    auto saved = open();
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(guids(saved->fetch(c.request, &error)), c.expected) << "saved: " << c.name << " " << error;
    }

    // A request that cannot be answered returns an empty list and sets the error. An empty list
    // alone is therefore no sign of a bad request, since a valid one without matches gives the
    // same.
    const std::pair<FetchRequest, const char*> bad[] = {
        {FetchRequest("Nope"), "unknown entity"},
        {request().where("nope", 1), "unknown key"},
        {request().where("tuneID", "two"), "value of the wrong kind"},
        {request().sortBy("nope"), "unknown sort key"},
        {FetchRequest("CollageDTO").where("layoutInfo", Value()), "archived attribute"},
    };
    for (const auto& [r, what] : bad) {
        std::string error;
        EXPECT_TRUE(saved->fetch(r, &error).empty()) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}

// The file holds t1 to t3 under project P with tuneIDs 1 to 3. An update that leaves the
// selection, one that changes the order, a deletion and an insert are then laid over it without a
// save.
TEST_F(StoreTest, FetchesSeeUnsavedChangesAndRollbackRestoresTheSavedState) {
    {
        auto context = open();
        for (int i = 1; i <= 3; ++i)
            context->insertNewObject(
                "TuneDTO", {{"guid", "t" + std::to_string(i)}, {"projectGuid", "P"}, {"tuneID", i}});
        ASSERT_TRUE(context->save());
    }
    auto context = open();
    auto byProject = FetchRequest("TuneDTO").where("projectGuid", "P").sortBy("tuneID");
    auto t1 = context->fetchByGuid("TuneDTO", "t1");
    auto t2 = context->fetchByGuid("TuneDTO", "t2");
    ASSERT_TRUE(t1 && t2);
    EXPECT_FALSE(context->hasChanges());

    ASSERT_TRUE(t1->setValue("projectGuid", "Q")); // moves out of the selection
    ASSERT_TRUE(t2->setValue("tuneID", 9));        // moves to the end of the order
    context->deleteObject(context->fetchByGuid("TuneDTO", "t3"));
    auto t4 = context->insertNewObject("TuneDTO", {{"guid", "t4"}, {"projectGuid", "P"}, {"tuneID", 0}});
    EXPECT_TRUE(context->hasChanges());
    EXPECT_TRUE(t1->isUpdated());
    // t1 now belongs to Q and t3 is deleted, while t4 with tuneID 0 comes before t2 with 9. The
    // rows in the file alone would still give t1, t2, t3.
    EXPECT_EQ(guids(context->fetch(byProject)), (std::vector<std::string>{"t4", "t2"}));
    EXPECT_EQ(context->fetch(byProject)[1], t2) << "the live object, not a copy";
    EXPECT_EQ(context->fetchByGuid("TuneDTO", "t3"), nullptr);
    EXPECT_EQ(context->fetchByGuid("TuneDTO", "t4"), t4);
    // The ID stays temporary until a save gives the object its row.
    EXPECT_TRUE(t4->objectID().isTemporaryID());

    // Rollback puts the saved values back into the existing objects, so the pointers t1 and t2
    // stay usable. The unsaved t4 has no state to return to and is detached from the context,
    // though the caller still holds it.
    context->rollback();
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(t1->value("projectGuid"), Value("P"));
    EXPECT_EQ(t2->value("tuneID"), Value(2));
    EXPECT_EQ(t4->managedObjectContext(), nullptr);
    EXPECT_EQ(guids(context->fetch(byProject)), (std::vector<std::string>{"t1", "t2", "t3"}));

    // Setting a value to what it already is is not a change.
    ASSERT_TRUE(t1->setValue("tuneID", 1));
    EXPECT_FALSE(context->hasChanges());
}

// A rollback of some objects (one project's rows) gives them their saved state back and
// leaves every other pending change as it was, to be saved.
TEST_F(StoreTest, ARollbackOfSomeObjectsLeavesTheOthersPending) {
    {
        auto context = open();
        for (const char* g : {"p1", "p2", "q1"})
            context->insertNewObject("TuneDTO",
                                     {{"guid", g}, {"projectGuid", g[0] == 'p' ? "P" : "Q"}, {"value", 1.0}});
        ASSERT_TRUE(context->save());
    }
    auto context = open();
    auto p1 = context->fetchByGuid("TuneDTO", "p1");
    auto q1 = context->fetchByGuid("TuneDTO", "q1");
    ASSERT_TRUE(p1 && q1);
    ASSERT_TRUE(p1->setValue("value", 2.5));
    ASSERT_TRUE(q1->setValue("value", 3.5));
    context->deleteObject(context->fetchByGuid("TuneDTO", "p2"));
    auto p3 = context->insertNewObject("TuneDTO", {{"guid", "p3"}, {"projectGuid", "P"}});
    auto q2 = context->insertNewObject("TuneDTO", {{"guid", "q2"}, {"projectGuid", "Q"}});

    // The predicate picks from updates, deletions and inserts alike: p1, p2 and p3 belong to P. A
    // deleted object must still answer value(), or p2 would not match and would stay deleted.
    context->rollback(
        [](const platform::store::ManagedObject& o) { return o.value("projectGuid") == Value("P"); });
    EXPECT_EQ(p1->value("value").toDouble(), 1.0);
    EXPECT_FALSE(p1->hasChanges());
    EXPECT_EQ(p3->managedObjectContext(), nullptr);
    EXPECT_NE(context->fetchByGuid("TuneDTO", "p2"), nullptr) << "the deleted row is back";
    EXPECT_TRUE(q1->isUpdated());
    EXPECT_TRUE(q2->isInserted());
    ASSERT_TRUE(context->save());

    auto reopened = open();
    // p2 is present because its deletion was undone, p3 is absent because its insert was, and q2
    // was written by the save.
    EXPECT_EQ(guids(reopened->fetch(FetchRequest("TuneDTO").sortBy("guid"))),
              (std::vector<std::string>{"p1", "p2", "q1", "q2"}));
    EXPECT_EQ(reopened->fetchByGuid("TuneDTO", "q1")->value("value").toDouble(), 3.5);
    EXPECT_EQ(reopened->fetchByGuid("TuneDTO", "p1")->value("value").toDouble(), 1.0);
}

TEST_F(StoreTest, SavedChangesAndDeletionsAreDurableAndUnsavedOnesAreNot) {
    {
        auto context = open();
        for (const char* g : {"a", "b", "c"})
            context->insertNewObject("TuneDTO", {{"guid", g}, {"value", 1.0}});
        ASSERT_TRUE(context->save());
        auto b = context->fetchByGuid("TuneDTO", "b");
        // The same context that inserted b now sees it with a permanent ID and a positive row
        // number.
        EXPECT_FALSE(b->objectID().isTemporaryID());
        EXPECT_GT(b->objectID().rowID(), 0);
        context->deleteObject(b);
        EXPECT_TRUE(b->isDeleted());
        ASSERT_TRUE(context->fetchByGuid("TuneDTO", "a")->setValue("value", 2.5));
        ASSERT_TRUE(context->save());
        // deleteObject only marks the object and the save carries it out. Afterwards the mark is
        // cleared and the context is null, so isDeleted cannot be used later to ask whether the
        // row is gone.
        EXPECT_FALSE(b->isDeleted());
        EXPECT_EQ(b->managedObjectContext(), nullptr);
        // Pending when the context goes away: never reaches the file.
        context->deleteObject(context->fetchByGuid("TuneDTO", "c"));
        context->insertNewObject("TuneDTO", {{"guid", "d"}});
    }
    auto context = open();
    // c is still there because its deletion was never saved, and d is missing for the same reason.
    EXPECT_EQ(guids(context->fetch(FetchRequest("TuneDTO").sortBy("guid"))),
              (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(context->fetchByGuid("TuneDTO", "a")->value("value"), Value(2.5));
}

// Deleting through a reference into the context's own pending lists (which the delete
// edits) deletes that object and keeps the others.
TEST_F(StoreTest, DeletingThroughAReferenceIntoThePendingListsDeletesThatObject) {
    {
        auto context = open();
        for (const char* g : {"u1", "u2"})
            context->insertNewObject("TuneDTO", {{"guid", g}, {"value", 1.0}});
        ASSERT_TRUE(context->save());
    }
    auto context = open();
    for (const char* g : {"i1", "i2", "i3"})
        context->insertNewObject("TuneDTO", {{"guid", g}});
    // Removing i1 moves i2 into the first slot. A delete that read the reference again after
    // editing the list would act on i2 instead.
    context->deleteObject(context->insertedObjects()[0]);
    ASSERT_TRUE(context->fetchByGuid("TuneDTO", "u1")->setValue("value", 2.0));
    ASSERT_TRUE(context->fetchByGuid("TuneDTO", "u2")->setValue("value", 3.0));
    // The updated list keeps the order of the changes, so its first entry is u1; u2 has to survive
    // with its own change.
    context->deleteObject(context->updatedObjects()[0]);
    EXPECT_EQ(guids(context->fetch(FetchRequest("TuneDTO").sortBy("guid"))),
              (std::vector<std::string>{"i2", "i3", "u2"}));
    ASSERT_TRUE(context->save());
    auto reopened = open();
    EXPECT_EQ(guids(reopened->fetch(FetchRequest("TuneDTO").sortBy("guid"))),
              (std::vector<std::string>{"i2", "i3", "u2"}));
}

// A held-back insert stays out of every save (while the other changes are written), keeps
// its later changes, and is written by the first save after its release.
TEST_F(StoreTest, AHeldBackInsertReachesTheFileOnlyAfterItsRelease) {
    {
        auto context = open();
        auto held = context->insertNewObject("TuneDTO", {{"guid", "held"}, {"value", 1.0}});
        context->setInsertHeldBack(held, true);
        EXPECT_TRUE(held->isHeldBack());
        context->insertNewObject("TuneDTO", {{"guid", "other"}});
        ASSERT_TRUE(context->save());
        EXPECT_TRUE(held->isInserted());
        ASSERT_TRUE(held->setValue("value", 2.0));
        ASSERT_TRUE(context->save()); // nothing else pending: still left out
        // A second context reads only the file, which shows the held row missing while the first
        // context is still open.
        EXPECT_EQ(guids(open()->fetch(FetchRequest("TuneDTO").sortBy("guid"))),
                  (std::vector<std::string>{"other"}));
        // Still seen by fetches in its own context.
        EXPECT_EQ(context->fetchByGuid("TuneDTO", "held"), held);

        // Releasing writes nothing by itself; the row goes out with the save that follows.
        context->setInsertHeldBack(held, false);
        ASSERT_TRUE(context->save());
        EXPECT_FALSE(held->isInserted());
        EXPECT_FALSE(held->isHeldBack());
        // Holding back a stored object means nothing.
        context->setInsertHeldBack(held, true);
        EXPECT_FALSE(held->isHeldBack());
        // A held insert that is deleted is simply gone.
        auto dropped = context->insertNewObject("TuneDTO", {{"guid", "dropped"}});
        context->setInsertHeldBack(dropped, true);
        context->deleteObject(dropped);
        // Releasing an object already deleted must not put it back among the inserts, or the next
        // save would write it.
        context->setInsertHeldBack(dropped, false);
        ASSERT_TRUE(context->save());
    }
    auto context = open();
    EXPECT_EQ(guids(context->fetch(FetchRequest("TuneDTO").sortBy("guid"))),
              (std::vector<std::string>{"held", "other"}));
    // 2.0 was set while the insert was held back, so the release must write the current values and
    // not the 1.0 given at insertion.
    EXPECT_EQ(context->fetchByGuid("TuneDTO", "held")->value("value"), Value(2.0));
}
