/*
 * Sends values and model objects through the archiver into bytes and back, then compares what
 * returns. The models write each field under a key and read it back under the same key and type.
 * The class name stored with an object selects the type to create, so a class has to be registered
 * before its objects are decoded. The last two tests write the archive text by hand, to reach
 * absent keys and malformed input.
 */
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace platform::foundation;

namespace {

// Gathers values that plain JSON would lose or confuse: raw bytes, dates, infinity, a whole number
// held as a real, and integers at the 64-bit limit. NaN is left out because it never equals
// itself, which would break the comparison of whole trees; it has its own check.
Value sampleTree() {
    Dictionary d;
    d["int"] = 42;
    d["negative"] = -7;
    d["big"] = Value(std::numeric_limits<std::int64_t>::max());
    d["wholeReal"] = 3.0;
    d["real"] = 0.1;
    d["bool"] = true;
    d["string"] = "héllo \"quoted\"";
    d["data"] = Data{0, 1, 2, 255, 254};
    d["emptyData"] = Data{};
    d["date"] = Date{1700000000.25};
    d["null"] = Value();
    d["array"] = Array{1, 2.5, "x", Array{}, Dictionary{}};
    // These keys look like the archive's own markers. They must come back as an ordinary
    // dictionary and not be taken for an object or for data.
    d["$dollar"] = Dictionary{{"$class", "NotAnObject"}, {"$data", 1}};
    d["inf"] = std::numeric_limits<double>::infinity();
    return Value(d);
}

// A model object with nested objects, as the editors archive them.
struct Shape : Coding {
    std::string name;
    double size = 0;
    std::string className() const override { return "TestShape"; }
    void encodeWithCoder(KeyedArchiver& c) const override {
        c.encodeString("name", name);
        c.encodeDouble("size", size);
    }
    // Keys and types mirror encodeWithCoder(). A key renamed on one side only would raise no error
    // and leave the field at zero or empty, since an absent key decodes that way.
    void initWithCoder(KeyedUnarchiver& c) override {
        name = c.decodeStringForKey("name");
        size = c.decodeDoubleForKey("size");
    }
};

// Inherits both coding methods and changes only the class name, so a Circle that comes back as a
// Circle proves that the stored name chose the type.
struct Circle : Shape {
    std::string className() const override { return "TestCircle"; }
};

struct Layout : Coding {
    std::int64_t count = 0;
    bool saved = false;
    float ratio = 0;
    std::shared_ptr<Shape> main;
    std::vector<std::shared_ptr<Shape>> shapes;
    Value extra;
    std::string className() const override { return "TestLayout"; }
    void encodeWithCoder(KeyedArchiver& c) const override {
        c.encodeInt("count", count);
        c.encodeBool("saved", saved);
        c.encodeFloat("ratio", ratio);
        c.encodeObject("main", main);
        c.encodeObjects("shapes", shapes);
        c.encodeValue("extra", extra);
    }
    void initWithCoder(KeyedUnarchiver& c) override {
        count = c.decodeIntForKey("count");
        saved = c.decodeBoolForKey("saved");
        ratio = c.decodeFloatForKey("ratio");
        // Asking for a Shape also accepts its subclass Circle, while an object of an unrelated
        // class makes decoding fail.
        main = c.decodeObjectForKey<Shape>("main");
        shapes = c.decodeObjectsForKey<Shape>("shapes");
        extra = c.decodeValueForKey("extra");
    }
};

// Registers the three classes on construction. Tests keep it as a local static, so it runs once
// per test function; the registry is shared, so the same names may be registered again by another
// test.
struct Registered {
    Registered() {
        KeyedUnarchiver::registerClass<Shape>("TestShape");
        KeyedUnarchiver::registerClass<Circle>("TestCircle");
        KeyedUnarchiver::registerClass<Layout>("TestLayout");
    }
};

Data bytes(const std::string& s) {
    return Data(s.begin(), s.end());
}

// Wraps a root in a valid header, so that only the root can be at fault. The text is pasted in
// unquoted and must be complete JSON by itself.
Data withRoot(const std::string& rootJson) {
    return bytes(R"({"$archive":"NewTintora.keyed","$version":1,"$root":)" + rootJson + "}");
}

} // namespace

TEST(KeyedArchiver, ValueTreesRoundTripExactlyKeepingIntsAndReals) {
    Value tree = sampleTree();
    auto back = KeyedUnarchiver::unarchivedValue(KeyedArchiver::archivedDataWithRootValue(tree));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, tree);
    EXPECT_TRUE((*back)["int"].isInteger());
    EXPECT_TRUE((*back)["wholeReal"].isReal());
    EXPECT_TRUE((*back)["big"].isInteger());
    // A double holds whole numbers exactly only up to 2^53, so this value would change if it
    // passed through one on the way.
    EXPECT_EQ((*back)["big"].toInt(), std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE((*back)["date"].isDate());
    EXPECT_TRUE((*back)["$dollar"].isDictionary());

    auto nan = KeyedUnarchiver::unarchivedValue(KeyedArchiver::archivedDataWithRootValue(std::nan("")));
    ASSERT_TRUE(nan && nan->isReal());
    EXPECT_TRUE(std::isnan(nan->toDouble()));
}

TEST(KeyedArchiver, ObjectsRoundTripWithNestedObjectsSubclassesAndNulls) {
    static Registered registered;
    Layout layout;
    layout.count = 3;
    layout.saved = true;
    layout.ratio = 2.7f;
    layout.main = std::make_shared<Circle>();
    layout.main->name = "c";
    layout.main->size = 1.5;
    layout.shapes = {std::make_shared<Shape>(), std::make_shared<Circle>()};
    layout.shapes[0]->name = "s0";
    layout.extra = Dictionary{{"k", Data{9}}};

    std::string error;
    auto back =
        KeyedUnarchiver::unarchivedObject<Layout>(KeyedArchiver::archivedDataWithRootObject(layout), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->count, 3);
    EXPECT_TRUE(back->saved);
    EXPECT_EQ(back->ratio, 2.7f); // single precision survives the trip exactly
    // The field is declared as a Shape, so only a cast at run time shows that a Circle was
    // created.
    ASSERT_TRUE(std::dynamic_pointer_cast<Circle>(back->main));
    EXPECT_EQ(back->main->name, "c");
    EXPECT_EQ(back->main->size, 1.5);
    ASSERT_EQ(back->shapes.size(), 2u);
    EXPECT_EQ(back->shapes[0]->name, "s0");
    EXPECT_TRUE(std::dynamic_pointer_cast<Circle>(back->shapes[1]));
    EXPECT_EQ(back->extra, layout.extra);

    Layout empty; // null object, empty list, absent value
    back = KeyedUnarchiver::unarchivedObject<Layout>(KeyedArchiver::archivedDataWithRootObject(empty));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->main);
    EXPECT_TRUE(back->shapes.empty());

    std::vector<std::shared_ptr<Shape>> list{std::make_shared<Shape>(), std::make_shared<Circle>()};
    auto listBack =
        KeyedUnarchiver::unarchivedObjects<Shape>(KeyedArchiver::archivedDataWithRootObjects(list));
    ASSERT_TRUE(listBack);
    EXPECT_EQ(listBack->size(), 2u);
}

// The "$fields" dictionary is present but empty here, which is valid. Leaving it out altogether is
// an error, as the "fields missing" case below shows.
TEST(KeyedArchiver, AbsentKeysDecodeAsZeroValues) {
    static Registered registered;
    auto back =
        KeyedUnarchiver::unarchivedObject<Layout>(withRoot(R"({"$class":"TestLayout","$fields":{}})"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->count, 0);
    EXPECT_FALSE(back->saved);
    EXPECT_EQ(back->ratio, 0.0f);
    EXPECT_TRUE(back->extra.isNull());
}

// A missing key is forgiven, but a key that holds the wrong type is not: "3" and 1.5 are both
// refused for an integer, and 1 is refused for a bool.
TEST(KeyedArchiver, MalformedOrUnexpectedInputFailsWithAMessage) {
    static Registered registered;
    struct Case {
        const char* what;
        Data data;
    };
    const Case cases[] = {
        {"not json", bytes("{nope")},
        {"empty", bytes("")},
        {"other json", bytes(R"({"a":1})")},
        {"newer version", bytes(R"({"$archive":"NewTintora.keyed","$version":99,"$root":1})")},
        {"int holds string", withRoot(R"({"$class":"TestLayout","$fields":{"count":"3"}})")},
        {"int holds real", withRoot(R"({"$class":"TestLayout","$fields":{"count":1.5}})")},
        {"bool holds int", withRoot(R"({"$class":"TestLayout","$fields":{"saved":1}})")},
        {"object holds number", withRoot(R"({"$class":"TestLayout","$fields":{"main":5}})")},
        {"object of wrong class", withRoot(R"({"$class":"TestLayout","$fields":{"main":
            {"$class":"TestLayout","$fields":{}}}})")},
        {"unknown class", withRoot(R"({"$class":"Evil","$fields":{}})")},
        {"list with wrong class", withRoot(R"({"$class":"TestLayout","$fields":{"shapes":
            [{"$class":"TestLayout","$fields":{}}]}})")},
        {"list is not an array", withRoot(R"({"$class":"TestLayout","$fields":{"shapes":{}}})")},
        {"bad base64", withRoot(R"({"$class":"TestLayout","$fields":{"extra":{"$data":"!!"}}})")},
        {"fields missing", withRoot(R"({"$class":"TestLayout"})")},
        {"root of wrong class", withRoot(R"({"$class":"TestShape","$fields":{}})")},
        {"root is a value", withRoot("[1,2]")},
    };
    for (const auto& c : cases) {
        // A fresh string for each case keeps the message of an earlier failure from satisfying the
        // check.
        std::string error;
        EXPECT_FALSE(KeyedUnarchiver::unarchivedObject<Layout>(c.data, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }

    std::string error;
    // An object is refused where a plain value is wanted, just as a plain value is refused above
    // where an object is wanted.
    EXPECT_FALSE(
        KeyedUnarchiver::unarchivedValue(withRoot(R"({"$class":"TestShape","$fields":{}})"), &error));
    EXPECT_FALSE(KeyedUnarchiver::unarchivedValue(withRoot(R"({"$date":"yesterday"})"), &error));
    // 100000 nested arrays must meet a depth limit and return a message, where unlimited recursion
    // would exhaust the stack. The check that follows reads the message of this last call.
    EXPECT_FALSE(KeyedUnarchiver::unarchivedValue(
        withRoot(std::string(100000, '[') + std::string(100000, ']')), &error));
    EXPECT_NE(error.find("deeply"), std::string::npos);
}
