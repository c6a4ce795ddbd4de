/*
 * Exercises stored objects, the registry that hands out their contexts, and the array helpers. The
 * fixture builds a small model in code, registers the classes that rows and archives are turned
 * back into, and points the sandbox at a temporary folder. The registry and the sandbox root are
 * shared state, so the root is set before the first context is asked for and both are cleared
 * afterwards. The array test needs none of this and runs without the fixture.
 */
#include "vrnkit/VRCoreObject.h"
#include "vrnkit/VRArray.h"
#include "vrnkit/VRKeyedContext.h"

#include "platform/foundation/Sandbox.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using namespace vrnkit;
using platform::foundation::Dictionary;
using platform::foundation::Sandbox;
using platform::store::AttributeType;
using platform::store::ManagedObjectModel;
namespace fs = std::filesystem;

namespace {

// kEntityName matches an entity in the model built by SetUp, and the C++ inheritance below mirrors
// the parent given to that entity.
struct NoteDTO : VRCoreObject {
    static constexpr const char* kEntityName = "NoteDTO";
    using VRCoreObject::VRCoreObject;
};
struct PinnedNoteDTO : NoteDTO {
    static constexpr const char* kEntityName = "PinnedNoteDTO";
    using NoteDTO::NoteDTO;
};

// The object that goes into the archived "card" attribute. Its className is the same string SetUp
// registers it under.
struct Card : VRObject {
    std::string title;
    int rank = 0;
    std::string className() const override { return "Card"; }
    const PropertyTable& propertyTable() const override {
        // One table serves every Card, which works because it binds pointers to members and not
        // addresses inside one object.
        static const PropertyTable t = {bind("title", &Card::title), bind("rank", &Card::rank)};
        return t;
    }
};

class VRCoreObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder.emplace("vrnkit-test");
        m_root = m_folder->path();
        Sandbox::setRoot(m_root / "a");
        VRKeyedContext::registerModel("Notes", [] {
            auto model = std::make_shared<ManagedObjectModel>("Notes", 1);
            model->addEntity("Base", "", true).addAttribute("guid", AttributeType::String, true);
            // The guid comes from Base, so both note entities inherit it. The weight is kept with
            // float precision, which the read test below depends on.
            model->addEntity("NoteDTO", "Base")
                .addAttribute("text", AttributeType::String)
                .addAttribute("rank", AttributeType::Integer64)
                .addAttribute("weight", AttributeType::DoubleAsFloat)
                .addAttribute("card", AttributeType::Archived);
            model->addEntity("PinnedNoteDTO", "NoteDTO").addAttribute("pin", AttributeType::Boolean);
            return model;
        });
        VRCoreObject::registerEntityClass<NoteDTO>();
        VRCoreObject::registerEntityClass<PinnedNoteDTO>();
        VRObject::registerClass<Card>("Card");
        // Drops contexts left from earlier use, so the next request opens a store under the new
        // root.
        VRKeyedContext::sharedInstance().reset();
    }
    void TearDown() override {
        // The contexts and the sandbox root go before the folder does, so neither still points
        // into it.
        VRKeyedContext::sharedInstance().reset();
        Sandbox::setRoot({});
        m_folder.reset();
    }
    std::optional<platform_test::TempDir> m_folder;
    fs::path m_root;
};

TEST_F(VRCoreObjectTest, OneContextPerKeyThatFollowsTheSandbox) {
    auto& registry = VRKeyedContext::sharedInstance();
    auto a = registry.contextForKey("Notes");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(registry.contextForKey("Notes"), a);
    EXPECT_EQ(registry.contextForKey("NoSuchModel"), nullptr);
    // The store file is there as soon as the context has been asked for, before anything is saved.
    EXPECT_TRUE(fs::exists(m_root / "a" / "Library" / "Application Support" / "Notes.sqlite"));
    VRCoreObject::insertIntoContext<NoteDTO>(a, {{"guid", "G1"}});
    // G1 is saved, so its absence under the second root shows a separate store and not merely an
    // unsaved row.
    ASSERT_TRUE(registry.saveContext(a));

    Sandbox::setRoot(m_root / "b");
    auto b = registry.contextForKey("Notes");
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(VRCoreObject::readByGuid<NoteDTO>("G1", b), nullptr);
}

TEST_F(VRCoreObjectTest, ReadsWrapEachRowAsTheClassOfItsEntity) {
    auto context = VRKeyedContext::sharedInstance().contextForKey("Notes");
    VRCoreObject::insertIntoContext<NoteDTO>(context, {{"guid", "A"}, {"rank", 2}, {"text", "x"}});
    auto pinned =
        VRCoreObject::insertIntoContext<PinnedNoteDTO>(context, {{"guid", "B"}, {"rank", 1}, {"text", "x"}});
    ASSERT_NE(pinned, nullptr);
    pinned->setValueForKey("weight", 2.7);
    // A refused value leaves the old one in place: rank stays 1, and the sort below relies on
    // that.
    EXPECT_FALSE(pinned->setValueForKey("rank", "not a number"));
    // An unknown key fails the whole insert and leaves no row behind, as the count of two below
    // confirms.
    EXPECT_EQ(VRCoreObject::insertIntoContext<NoteDTO>(context, {{"nope", 1}}), nullptr);

    // Ascending by rank, so the pinned note (1) comes before the plain one (2). Asking for NoteDTO
    // also brings rows of its subentity, each wrapped in its own class.
    auto all = VRCoreObject::readUsing<NoteDTO>(context, {{"rank", true}});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(std::dynamic_pointer_cast<PinnedNoteDTO>(all[0]), nullptr);
    // 2.7 has no exact float form, so reading it as a double gives the widened float, about
    // 2.70000005, and not 2.7.
    EXPECT_EQ(all[0]->floatForKey("weight"), 2.7f);
    EXPECT_EQ(all[0]->doubleForKey("weight"), static_cast<double>(2.7f));
    auto onlyPlain =
        VRCoreObject::readUsing<NoteDTO>(context, {}, [](auto& r) { r.includesSubentities = false; });
    ASSERT_EQ(onlyPlain.size(), 1u);
    EXPECT_EQ(onlyPlain[0]->guid(), "A");
    // Both conditions must hold: the text matches both rows, the rank only one.
    EXPECT_EQ(VRCoreObject::read<NoteDTO>({{"text", "x"}, {"rank", 2}}, context).size(), 1u);
    EXPECT_EQ(VRCoreObject::readByGuid<NoteDTO>("C", context), nullptr);

    // The deletion shows in the next read without a save.
    pinned->deleteFromContext();
    EXPECT_EQ(VRCoreObject::readByGuid<NoteDTO>("B", context), nullptr);
}

TEST_F(VRCoreObjectTest, ArchivedObjectsKeepEveryPropertyAndCopiesAreIndependent) {
    auto context = VRKeyedContext::sharedInstance().contextForKey("Notes");
    auto note = VRCoreObject::insertIntoContext<NoteDTO>(context, {{"guid", "A"}});
    // "suit" is not in Card's property table; comparing the serialized forms below proves that it
    // survives the archive as well.
    auto card = VRObject::initWithInfo<Card>({{"title", "Ace"}, {"rank", 14}, {"suit", "spades"}});
    ASSERT_TRUE(note->setArchivedObject("card", card.get()));
    ASSERT_TRUE(VRKeyedContext::sharedInstance().saveContext(context));
    auto back = note->archivedObjectForKey<Card>("card");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->serializeIntoInfo(), card->serializeIntoInfo());

    auto copy = card->copyAs<Card>();
    ASSERT_NE(copy, nullptr);
    // One bound field and one unbound key are changed, since a shallow copy could share either.
    copy->title = "King";
    copy->setValue("hearts", "suit");
    EXPECT_EQ(card->title, "Ace");
    EXPECT_EQ(card->valueForKey("suit").toString(), "spades");
    // A wrong class in an archive is refused, not trusted.
    struct Other : VRObject {
        std::string className() const override { return "Other"; }
    };
    EXPECT_EQ(note->archivedObjectForKey<Other>("card"), nullptr);
}

TEST(VRArrayTest, SortsAndFiltersByKeyPath) {
    std::vector<std::shared_ptr<Card>> cards;
    // "Font10" contains "Font1", so containment finds two titles where equality finds one.
    for (auto [t, r] : std::vector<std::pair<const char*, int>>{{"Font10", 3}, {"Font1", 1}, {"Serif", 2}})
        cards.push_back(VRObject::initWithInfo<Card>({{"title", t}, {"rank", r}}));
    auto sorted = VRArray::sortForKeyPath(cards, "rank", true);
    EXPECT_EQ(sorted[0]->title, "Font1");
    EXPECT_EQ(VRArray::sortForKeyPath(cards, "rank", false)[0]->title, "Font10");
    EXPECT_EQ(VRArray::filterWithType(cards, 99, "title", "Font1").size(), 2u); // containment
    EXPECT_EQ(VRArray::filterWithType(cards, VRArray::kEqualToOperatorType, "title", "Font1").size(), 1u);
    // An operator the filter does not know gives an empty result, not the unfiltered list.
    EXPECT_TRUE(VRArray::filterWithType(cards, 12345, "title", "Font1").empty());

    // The dotted path reaches into the inner dictionaries; the larger value stands first, so the
    // sort has to move it.
    platform::foundation::Array dicts = {Dictionary{{"a", Dictionary{{"b", 2}}}},
                                         Dictionary{{"a", Dictionary{{"b", 1}}}}};
    EXPECT_EQ(VRArray::sortForKeyPath(dicts, "a.b", true)[0]["a"]["b"].toInt(), 1);
}

} // namespace
