/*
 * Checks how an object built from a dictionary or from JSON fills its bound fields, and what
 * becomes of keys that have no field. Record supplies one bound field for each of four value
 * types; the routing test uses a bare VRObject, where all the values are unbound.
 */
#include "vrnkit/VRObject.h"

#include <gtest/gtest.h>

using namespace vrnkit;

namespace {
struct Record : VRObject {
    std::string strTitle;
    int index = 0;
    double amount = 0;
    bool enabled = false;
    const PropertyTable& propertyTable() const override {
        static const PropertyTable t = {bind("strTitle", &Record::strTitle), bind("index", &Record::index),
                                        bind("amount", &Record::amount), bind("enabled", &Record::enabled)};
        return t;
    }
};
} // namespace

TEST(VRObjectTest, PropertiesReceiveConvertedValuesAndUnknownKeysSurviveARoundTrip) {
    // The values differ in type from their fields on purpose: "7" must become an int, 2 a double
    // and "YES" a bool, while "extra" has no field at all.
    auto r = VRObject::initWithInfo<Record>(
        {{"strTitle", "Summer"}, {"index", "7"}, {"amount", 2}, {"enabled", "YES"}, {"extra", 1.5}});
    EXPECT_EQ(r->strTitle, "Summer");
    EXPECT_EQ(r->index, 7);
    EXPECT_DOUBLE_EQ(r->amount, 2.0);
    EXPECT_TRUE(r->enabled);
    auto info = r->serializeIntoInfo();
    EXPECT_EQ(info["extra"].toDouble(), 1.5);
    EXPECT_EQ(info["index"].toInt(), 7);
    auto copy = VRObject::initWithInfo<Record>(info);
    EXPECT_EQ(copy->serializeIntoInfo(), info);
}

TEST(VRObjectTest, APlainObjectServesAsARoutingDictionary) {
    auto info = VRObject::create();
    EXPECT_TRUE(info->valueForKey("replaceNumber").isNull());
    info->setValue(1, "replaceNumber");
    auto shared = std::make_shared<std::string>("image");
    info->setObject(shared, "media");
    EXPECT_EQ(info->valueForKey("replaceNumber").toInt(), 1);
    EXPECT_EQ(info->objectForKey<std::string>("media"), shared);
    // Asking for the wrong type gives null instead of reinterpreting the stored pointer.
    EXPECT_EQ(info->objectForKey<int>("media"), nullptr);
}

TEST(VRObjectTest, JsonThatIsNotOneObjectGivesNothing) {
    // This is valid JSON with an array at the top; the next is malformed. Both end in the same
    // null.
    EXPECT_EQ(VRObject::initWithJSON("[1,2]"), nullptr);
    EXPECT_EQ(VRObject::initWithJSON("{broken"), nullptr);
    auto ok = VRObject::initWithJSON<Record>(R"({"strTitle":"A","index":3})");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->index, 3);
}
