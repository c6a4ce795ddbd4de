#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/JsonDocument.h"
#include "platform/foundation/JsonNodes.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/XmlPropertyListReader.h"

#include "tests/support/platform/MemoryCap.h"
#include "tests/support/platform/PropertyListFixtures.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <limits>
#include <set>

using namespace platform::foundation;

namespace {
Data plistBytes(const std::string& s) {
    return Data(s.begin(), s.end());
}

Value sample() {
    return Value(Dictionary{
        {"int", 12},
        {"negative", -5},
        {"real", 2.5},
        {"whole", 3.0},
        {"bool", false},
        {"name", "Grid ü"},
        {"data", Data{0, 1, 0xFF}},
        {"date", Date{1700000000}}, // XML keeps whole seconds
        {"shapes", Array{Array{0.1, 0.2}, Dictionary{{"n", 1}}, Array{}}},
    });
}
// "bplist00", object 0 = an array of one element that refers to object 0.
Data selfContainingArray() {
    Data d = plistBytes("bplist00");
    d.insert(d.end(), {0xA1, 0x00, 0x08});        // the array, then the offset table
    d.insert(d.end(), {0, 0, 0, 0, 0, 0, 1, 1});  // offset and reference sizes
    d.insert(d.end(), {0, 0, 0, 0, 0, 0, 0, 1});  // one object
    d.insert(d.end(), {0, 0, 0, 0, 0, 0, 0, 0});  // top object 0
    d.insert(d.end(), {0, 0, 0, 0, 0, 0, 0, 10}); // offset table at 10
    return d;
}
} // namespace

TEST(PropertyList, XmlAndBinaryRoundTripWithKinds) {
    for (auto format : {PropertyList::Format::XML, PropertyList::Format::Binary}) {
        auto data = PropertyList::write(sample(), format);
        ASSERT_TRUE(data);
        PropertyList::Format seen{};
        std::string error;
        auto back = PropertyList::read(*data, &error, &seen);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(seen, format);
        EXPECT_EQ(*back, sample());
        EXPECT_TRUE((*back)["whole"].isReal());
        EXPECT_TRUE((*back)["int"].isInteger());
        EXPECT_TRUE((*back)["date"].isDate());
        EXPECT_EQ((*back)["negative"].toInt(), -5);
    }
    auto binary = PropertyList::write(Value(Date{1700000000.25}), PropertyList::Format::Binary);
    EXPECT_EQ(PropertyList::read(*binary).value_or(Value()), Value(Date{1700000000.25}));
}

TEST(PropertyList, ReadsAHandWrittenXmlFile) {
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>Cells</key><integer>4</integer>
  <key>Ratio</key><real>1.5</real>
  <key>On</key><true/>
  <key>Blob</key><data>AAH/</data>
  <key>When</key><date>2023-11-14T22:13:20Z</date>
  <key>Names</key><array><string>a &amp; b</string></array>
</dict>
</plist>)";
    platform_test::TempDir dir;
    auto path = dir.path() / "t.plist";
    std::string error;
    ASSERT_TRUE(platform::foundation::PropertyList::writeFile(path, Value(Dictionary{{"x", 1}}),
                                                              PropertyList::Format::Binary, &error))
        << error;
    EXPECT_EQ(PropertyList::readFile(path)->operator[]("x").toInt(), 1);

    auto v = PropertyList::read(plistBytes(xml), &error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ((*v)["Cells"], Value(4));
    EXPECT_EQ((*v)["Ratio"], Value(1.5));
    EXPECT_TRUE((*v)["On"].toBool());
    EXPECT_EQ((*v)["Blob"], Value(Data{0, 1, 0xFF}));
    EXPECT_EQ((*v)["When"], Value(Date{1700000000}));
    EXPECT_EQ((*v)["Names"], Value(Array{"a & b"}));
}

TEST(PropertyList, BrokenInputIsAnErrorNotACrash) {
    auto good = *PropertyList::write(sample(), PropertyList::Format::Binary);
    std::vector<std::pair<std::string, Data>> cases = {
        {"empty", {}},
        {"garbage", plistBytes("hello there")},
        {"unclosed xml", plistBytes("<?xml version=\"1.0\"?><plist><dict><key>a</key>")},
        {"binary header only", plistBytes("bplist00")},
        {"truncated binary", Data(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"nul in xml", Data{'<', 'p', 0, '>'}},
        {"array containing itself", selfContainingArray()},
    };
    for (const auto& [what, data] : cases) {
        std::string error;
        EXPECT_FALSE(PropertyList::read(data, &error)) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
    // Corrupting any byte of the objects, offset table or trailer may give another value
    // or an error, never a crash.
    for (std::size_t i = 8; i < good.size(); ++i) {
        Data bad = good;
        bad[i] ^= 0xFF;
        PropertyList::read(bad);
    }

    std::string deep;
    for (int i = 0; i < 2000; ++i)
        deep += "<array>";
    for (int i = 0; i < 2000; ++i)
        deep += "</array>";
    EXPECT_FALSE(PropertyList::read(plistBytes("<plist>" + deep + "</plist>")));
}

// Nesting is refused before any tree is built: the library frees its tree recursively, so a
// few hundred thousand levels it was handed would end the process. The forms the fast reader
// declines (comments, entities, data) reach the library, so each is tried.
TEST(PropertyListTest, NestingIsRefusedBeforeTheLibrarySeesIt) {
    auto nested = [](int levels, const std::string& open, const std::string& close, const std::string& leaf) {
        std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
        text.reserve(text.size() + std::size_t(levels) * (open.size() + close.size()) + 64);
        for (int i = 0; i < levels; ++i)
            text += open;
        text += leaf;
        for (int i = 0; i < levels; ++i)
            text += close;
        return plistBytes(text + "</plist>");
    };
    const int bound = PropertyList::kMaxDepth + 1; // containers: the root's depth is 0
    struct Form {
        const char* what;
        std::string open, close, leaf;
    };
    const Form forms[] = {
        {"arrays", "<array>", "</array>", ""},
        {"arrays with a comment", "<array><!-- > -->", "</array>", ""},
        {"dictionaries", "<dict><key>k</key>", "</dict>", "<dict/>"},
        {"arrays around data", "<array>", "</array>", "<data>AAAA</data>"},
    };
    for (const auto& f : forms) {
        // `levels` counts the values on the way down, a leaf included.
        auto build = [&](int levels) {
            return nested(levels - (f.leaf.empty() ? 0 : 1), f.open, f.close, f.leaf);
        };
        std::string error;
        EXPECT_TRUE(PropertyList::read(build(bound), &error)) << f.what << error;
        for (int levels : {bound + 1, 200000}) {
            error.clear();
            EXPECT_FALSE(PropertyList::read(build(levels), &error)) << f.what << " " << levels;
            EXPECT_NE(error.find("nested too deeply"), std::string::npos) << f.what << " " << levels << error;
        }
    }
    // Markup the count must not be fooled by: a '>' in an attribute, a self-closed element,
    // CDATA holding tags, and a construct left open.
    std::string error;
    EXPECT_TRUE(PropertyList::read(
        plistBytes(
            "<plist "
            "version=\"1>0\"><array><true/><string><![CDATA[<array><array>]]></string></array></plist>"),
        &error))
        << error;
    EXPECT_FALSE(PropertyList::read(plistBytes("<plist><array><!-- never closed </array></plist>"), &error));
    EXPECT_FALSE(error.empty());
}

// A document builds a bounded number of values however often it names one object: a chain
// of 39 arrays each naming the one below twice would build 2^39 of them. It is refused with a
// reason, within a small fraction of the memory it asks for; sharing within the bound reads.
TEST(PropertyList, WhatADocumentBuildsIsBounded) {
    const Data hearts = platform_test::sharedReferenceChain(39);
    EXPECT_LT(hearts.size(), 300u);
    EXPECT_TRUE(platform_test::runsWithinMemory(256u << 20, [&] {
        std::string error;
        const bool refused = !PropertyList::read(hearts, &error);
        return refused && error.find("expands to more than") != std::string::npos;
    }));

    auto small = PropertyList::read(platform_test::sharedReferenceChain(3));
    ASSERT_TRUE(small);
    const Value two(Array{Array{Array{1, 1}, Array{1, 1}}, Array{Array{1, 1}, Array{1, 1}}});
    EXPECT_TRUE(*small == two);

    // XML names nothing twice, but its text may still hold more values than a document may
    // build: counted before either reader builds them.
    std::string many = "<plist><array>";
    many.reserve((PropertyList::kMaxObjects + 1) * 7 + 32);
    for (std::uint64_t i = 0; i <= PropertyList::kMaxObjects; ++i)
        many += "<true/>";
    many += "</array></plist>";
    for (const std::string& text : {many, "<?xml version=\"1.0\"?><!-- a comment -->" + many}) {
        std::string error;
        EXPECT_FALSE(PropertyList::read(plistBytes(text), &error));
        EXPECT_NE(error.find("more than"), std::string::npos) << error;
    }
}

TEST(Json, ParsesAndSerialisesKeepingNumberKinds) {
    std::string error;
    auto v = Json::parse(R"({"a":1,"b":1.0,"c":[true,null,"x"],"d":{"e":-2}})", &error);
    ASSERT_TRUE(v) << error;
    EXPECT_TRUE((*v)["a"].isInteger());
    EXPECT_TRUE((*v)["b"].isReal());
    EXPECT_TRUE((*v)["c"].asArray()->at(1).isNull());
    EXPECT_EQ(Json::serialize(*v), R"({"a":1,"b":1.0,"c":[true,null,"x"],"d":{"e":-2}})");
    EXPECT_EQ(Json::serialize(Value(Data{1, 2, 3})), "\"AQID\"");

    for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "nul", "[1.5e309]"}) {
        error.clear();
        EXPECT_FALSE(Json::parse(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    EXPECT_FALSE(Json::parse(std::string(5000, '[') + std::string(5000, ']'), &error));
}

// Nothing may follow the value, a NUL byte no more than anything else, and both readers say
// so alike; a NUL inside or before the value leaves it unfinished.
TEST(Json, ANulByteIsRefusedWhereverItStands) {
    using namespace std::string_literals;
    for (const std::string& text :
         {"[1]\0xyz"s, "[1]\0"s, "{\"a\": 1} \0 trailing garbage {"s, "[1\0]"s, "\0[1]"s, "[\"a\0\"]"s}) {
        SCOPED_TRACE(::testing::PrintToString(text));
        std::string general, compact;
        EXPECT_FALSE(Json::parse(text, &general));
        EXPECT_FALSE(JsonDocument::parse(text, &compact));
        EXPECT_FALSE(general.empty());
        EXPECT_EQ(general, compact);
    }
    std::string error;
    Json::parse("[1]\0xyz"s, &error);
    EXPECT_EQ(error, "syntax error at byte 3: unexpected character after the document");
}

// One converter writes both forms: plain JSON loses the kinds JSON cannot say, the tagged
// form (keyed archives) keeps every one and refuses tags it does not know.
TEST(Json, PlainAndTaggedFormsOfTheOneConverter) {
    struct Case {
        Value value;
        const char* plain;
        const char* tagged;
    };
    const Case cases[] = {
        {Value(Data{1, 2, 3}), R"("AQID")", R"({"$data":"AQID"})"},
        {Value(Date{1.5}), "1.5", R"({"$date":1.5})"},
        {Value(std::nan("")), "null", R"({"$real":"nan"})"},
        {Value(-std::numeric_limits<double>::infinity()), "null", R"({"$real":"-inf"})"},
        {Value(Dictionary{{"$key", 1}, {"b", 2.0}}), R"({"$key":1,"b":2.0})",
         R"({"$dict":{"$key":1,"b":2.0}})"},
        {Value(Array{1, "x", true, Value()}), R"([1,"x",true,null])", R"([1,"x",true,null])"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonNodes::toJson(c.value).dump(), c.plain);
        auto tagged = JsonNodes::toJson(c.value, Json::Form::Tagged);
        EXPECT_EQ(tagged.dump(), c.tagged);
        auto back = JsonNodes::fromJson(tagged, Json::Form::Tagged);
        ASSERT_TRUE(back) << c.tagged;
        if (c.value.isReal() && std::isnan(c.value.toDouble()))
            EXPECT_TRUE(back->isReal() && std::isnan(back->toDouble()));
        else
            EXPECT_EQ(*back, c.value) << c.tagged;
    }
    // Read plainly, a tag is only a dictionary.
    auto plain = JsonNodes::fromJson(nlohmann::json::parse(R"({"$data":"AQID"})"));
    ASSERT_TRUE(plain && plain->isDictionary());

    for (const char* bad : {R"({"$data":"!!"})", R"({"$date":"yesterday"})", R"({"$what":1})",
                            R"({"$class":"X","$fields":{}})"}) {
        std::string error;
        EXPECT_FALSE(JsonNodes::fromJson(nlohmann::json::parse(bad), Json::Form::Tagged, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    std::string error;
    EXPECT_FALSE(JsonNodes::fromJson(nlohmann::json::parse("[[[1]]]"), Json::Form::Plain, &error, 2));
    EXPECT_NE(error.find("deeply"), std::string::npos);
    EXPECT_TRUE(JsonNodes::fromJson(nlohmann::json::parse("[[[1]]]"), Json::Form::Plain, nullptr, 3));
}

TEST(UUIDTest, FormIsCanonicalUpperCaseVersion4AndParsesBack) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        auto s = UUID::uuidString();
        ASSERT_EQ(s.size(), 36u);
        for (std::size_t k = 0; k < s.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23)
                EXPECT_EQ(s[k], '-');
            else
                EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(s[k])) || (s[k] >= 'A' && s[k] <= 'F'))
                    << s;
        }
        EXPECT_EQ(s[14], '4');
        EXPECT_NE(std::string("89AB").find(s[19]), std::string::npos);
        EXPECT_EQ(UUID::fromString(s)->string(), s);
        seen.insert(s);
    }
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_EQ(UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")->string(),
              "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                            "G621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC_0C247A3E6E5F"})
        EXPECT_FALSE(UUID::isValid(bad)) << bad;
}

namespace {
// What the library itself reads from an XML text, carried over through its binary form (read
// by our own binary reader), so the reference never passes through the fast XML reader.
std::optional<Value> plistLibraryReading(const std::string& xml) {
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &root);
    if (!root) return std::nullopt;
    char* bin = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    plist_free(root);
    if (!bin) return std::nullopt;
    Data bytes(reinterpret_cast<std::uint8_t*>(bin), reinterpret_cast<std::uint8_t*>(bin) + length);
    std::free(bin);
    return PropertyList::read(bytes);
}

std::string plistDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
           "1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}
} // namespace

// The fast reader of the common XML form reads exactly what the library reads, and declines
// the rest (which the library then reads): the packaged templates and our own writer's
// output take the fast path, the forms it leaves out do not.
TEST(PropertyList, TheCommonXmlFormReadsAsTheLibraryReadsIt) {
    struct Case {
        std::string what, xml;
        bool common;
    };
    std::vector<Case> cases;
    for (const char* name : {"CollageLayoutTemplates", "CollageShapeTemplates", "creative0", "creative3"}) {
        auto bytes = Sandbox::readFile(std::string(TINTORA_RESOURCES_DIR) + "/collage/" + name + ".plist");
        ASSERT_TRUE(bytes) << name;
        cases.push_back({name, std::string(bytes->begin(), bytes->end()), true});
    }
    Value written(Dictionary{
        {"int", 12},
        {"negative", -5},
        {"zero", 0},
        {"large", 9007199254740993LL},
        {"reals", Array{2.5, 3.0, -0.125, 1e-300, 6.02214076e23, 0.1}},
        {"bools", Array{true, false}},
        {"texts", Array{"", "  spaced  ", "Grid ü", "line\nbreak"}},
        {"nested", Dictionary{{"empty dict", Dictionary{}}, {"empty array", Array{}}}},
    });
    auto xml = PropertyList::write(written);
    ASSERT_TRUE(xml);
    cases.push_back({"our writer", std::string(xml->begin(), xml->end()), true});
    cases.push_back({"bare plist",
                     "<plist><array><integer>-9223372036854775807</integer><real>-0</real>"
                     "<string/></array></plist>",
                     true});
    for (const auto& [what, body] : std::vector<std::pair<std::string, std::string>>{
             {"entity", "<string>a &amp; b</string>"},
             {"character reference", "<string>&#65;</string>"},
             {"cdata", "<string><![CDATA[x]]></string>"},
             {"comment", "<array><!-- note --><true/></array>"},
             {"data", "<data>AAEC</data>"},
             {"date", "<date>2020-01-01T00:00:00Z</date>"},
             {"duplicate key", "<dict><key>a</key><true/><key>a</key><false/></dict>"},
             {"long true", "<true></true>"},
             {"spaced integer", "<integer> 5 </integer>"},
             {"leading zero", "<integer>010</integer>"},
             {"hex integer", "<integer>0x10</integer>"},
             {"huge integer", "<integer>18446744073709551616</integer>"},
             {"exponent-only real", "<real>.5</real>"},
             {"infinity", "<real>inf</real>"},
             {"carriage return", "<string>a\r\nb</string>"},
             {"attribute", "<string id=\"1\">a</string>"},
             {"key without value", "<dict><key>a</key></dict>"},
         })
        cases.push_back({what, plistDocument(body), false});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto common =
            XmlPropertyListReader::readCommonForm(c.xml.data(), c.xml.size(), PropertyList::kMaxDepth);
        EXPECT_EQ(common.has_value(), c.common);
        auto reference = plistLibraryReading(c.xml);
        if (common) {
            ASSERT_TRUE(reference);
            EXPECT_TRUE(*common == *reference);
        }
        // Through the one entry point, the same as the library either way.
        auto read = PropertyList::read(Data(c.xml.begin(), c.xml.end()));
        EXPECT_EQ(read.has_value(), reference.has_value());
        if (read && reference) {
            EXPECT_TRUE(*read == *reference);
        }
    }
}
