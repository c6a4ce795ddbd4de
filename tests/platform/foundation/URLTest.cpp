#include "platform/foundation/URL.h"
#include "platform/foundation/URLComponents.h"

#include <gtest/gtest.h>

using namespace platform::foundation;
using Params = std::map<std::string, std::string>;

TEST(URLTest, QueryParametersFollowTheDeepLinkRules) {
    struct Case {
        const char* url;
        Params expected;
    };
    const Case cases[] = {
        {"ozvex://promoartwork?category=Summer+Sale%21", {{"category", "Summer Sale!"}}},
        {"ozvex://promocdshop?section=a&section=b", {{"section", "b"}}},
        {"ozvex://x?a=b=c", {{"a", "b"}}},
        {"ozvex://x", {}},
        {"ozvex://x?", {}},
        {"ozvex://x?name=%E2%82%AC%20", {{"name", "€ "}}},
        {"ozvex://x?a=1&b=%FF&c=3", {{"a", "1"}, {"c", "3"}}}, // not UTF-8: key absent
        {"ozvex://x?a=1&a=%C3", {}},                           // a later undecodable value removes the key
        {"ozvex://x?flag&k=", {{"k", ""}}},
        {"ozvex://x?k%20=v", {{"k%20", "v"}}}, // keys are taken as they stand
        {"ozvex://x?a=1#frag=2", {{"a", "1"}}},
    };
    for (const auto& c : cases) {
        auto url = URL::parse(c.url);
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(url->queryParameters(), c.expected) << c.url;
    }
}

TEST(URLTest, ParsesItsParts) {
    auto url = URL::parse("HTTPS://me:p%40ss@Example.com:8443/a%20b/c.tar.gz?x=1&y#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->user(), "me");
    EXPECT_EQ(url->password(), "p@ss");
    EXPECT_EQ(url->host(), "Example.com");
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->path(), "/a b/c.tar.gz");
    EXPECT_EQ(url->percentEncodedPath(), "/a%20b/c.tar.gz");
    EXPECT_EQ(url->query(), "x=1&y");
    EXPECT_EQ(url->fragment(), "top");
    EXPECT_EQ(url->lastPathComponent(), "c.tar.gz");
    EXPECT_EQ(url->pathExtension(), "gz");
    EXPECT_EQ(url->deletingPathExtension().absoluteString(),
              "https://me:p%40ss@Example.com:8443/a%20b/c.tar?x=1&y#top");
    EXPECT_EQ(url->deletingLastPathComponent().path(), "/a b");

    auto v6 = URL::parse("http://[::1]:80/");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host(), "::1");
    EXPECT_EQ(v6->port(), 80);
    auto noHost = URL::parse("ozvex:");
    ASSERT_TRUE(noHost);
    EXPECT_EQ(noHost->host(), "");
    auto relative = URL::parse("images/a.png");
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->scheme(), "");
    EXPECT_EQ(relative->path(), "images/a.png");

    for (const char* bad :
         {"http://a b.com/", "http://x.com/%zz", "http://x.com/%4", "http://x.com:99999/", "http://x.com:8a/",
          "1http://x", "http://x.com/a#b#c", "http://[::1/", "http://x/<a>", "http://x/\xC3\xA9"})
        EXPECT_FALSE(URL::parse(bad)) << bad;
}

TEST(URLTest, FileURLsAndPathComponentsRoundTripOddNames) {
    auto file = URL::fileURLWithPath("/tmp/My Photos/a#1?.jpg");
    EXPECT_EQ(file.absoluteString(), "file:///tmp/My%20Photos/a%231%3F.jpg");
    EXPECT_TRUE(file.isFileURL());
    EXPECT_EQ(file.path(), "/tmp/My Photos/a#1?.jpg");
    EXPECT_EQ(file.lastPathComponent(), "a#1?.jpg");
    EXPECT_EQ(file.pathExtension(), "jpg");
    EXPECT_EQ(URL::fileURLWithPath("/tmp/dir/").path(), "/tmp/dir");

    auto base = *URL::parse("https://cdn.example.com/packs");
    EXPECT_EQ(base.appendingPathComponent("Autumn Leaves").appendingPathExtension("zip").absoluteString(),
              "https://cdn.example.com/packs/Autumn%20Leaves.zip");
    EXPECT_EQ(base.appendingPathComponent("Autumn Leaves").lastPathComponent(), "Autumn Leaves");
}

TEST(URLTest, PercentEncodingAndComponentsKeepAnyText) {
    EXPECT_EQ(URL::percentEncode("a b/ü&=+", URL::Part::QueryItem), "a%20b/%C3%BC%26%3D%2B");
    EXPECT_EQ(URL::percentEncode("a b/ü", URL::Part::Path), "a%20b/%C3%BC");
    EXPECT_EQ(URL::percentDecode("%41%c3%bc"), "Aü");
    EXPECT_FALSE(URL::percentDecode("%"));
    EXPECT_FALSE(URL::percentDecode("%C0%AF")); // overlong

    URLComponents c;
    c.scheme = "https";
    c.host = "api.example.com";
    c.port = 8080;
    c.path = "/v1/items list";
    c.queryItems = std::vector<URLQueryItem>{{"q", "1+1=2 & more"}, {"flag", std::nullopt}};
    c.fragment = "x y";
    EXPECT_EQ(c.string(), "https://api.example.com:8080/v1/items%20list?q=1%2B1%3D2%20%26%20more&flag#x%20y");
    auto url = c.url();
    ASSERT_TRUE(url);
    EXPECT_EQ(url->queryParameters().at("q"), "1+1=2 & more");
    auto back = URLComponents(*url);
    EXPECT_EQ(back.host, "api.example.com");
    EXPECT_EQ(back.path, "/v1/items list");
    EXPECT_EQ(back.queryItems, c.queryItems);
    EXPECT_EQ(back.fragment, "x y");

    URLComponents bad;
    bad.host = "h";
    bad.path = "relative";
    EXPECT_FALSE(bad.url());
}

TEST(URLTest, TheLoggedFormHidesQueriesAndCredentials) {
    const std::pair<const char*, const char*> rows[] = {
        {"https://cdn.example.com/packs/Autumn.zip?token=s3cret&sig=abc",
         "https://cdn.example.com/packs/Autumn.zip?\u2026"},
        {"https://user:pass@h.example:8443/a%20b#frag", "https://h.example:8443/a%20b"},
        {"http://127.0.0.1:9/x.json", "http://127.0.0.1:9/x.json"},
        {"not a url at all", "(not a URL)"},
        {"/relative?q=1", "(not a URL)"},
    };
    for (const auto& [text, shown] : rows)
        EXPECT_EQ(URL::redactedForLog(text), shown) << text;
}

TEST(URLTest, LoopbackHostsAreOnlyThisMachinesOwn) {
    for (const char* yes :
         {"http://127.0.0.1:8080/", "http://127.1.2.3/", "http://LOCALHOST/", "http://[::1]:9/"})
        EXPECT_TRUE(URL::parse(yes)->hasLoopbackHost()) << yes;
    for (const char* no : {"http://127.0.0.1.example.com/", "http://db.example.invalid/", "http://128.0.0.1/",
                           "http://127.0.0.256/", "http://localhost.evil/", "http://10.0.0.1/"})
        EXPECT_FALSE(URL::parse(no)->hasLoopbackHost()) << no;
}
