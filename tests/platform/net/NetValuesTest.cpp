/*
 * Pins the exact values and bytes that three small network types produce, with no server involved.
 * The response test reads fields out of raw headers, the error test checks the wording built from
 * code and message, and the form tests compare the multipart encoding with a literal. The
 * in-memory encoding, the one written to disk and the announced length are checked against each
 * other, because a body whose size differs from its length would break an upload.
 */
#include "platform/net/HTTPResponse.h"
#include "platform/net/MultipartFormData.h"
#include "platform/net/NetError.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace platform::net;

namespace {

TEST(HTTPResponseTest, HeaderLookupsIgnoreCaseAndParseCarefully) {
    HTTPResponse response;
    response.headers = {{"Content-Type", " Image/JPEG ; q=1"},
                        {"content-length", "1234"},
                        {"X-Twice", "first"},
                        {"X-TWICE", "second"}};
    EXPECT_EQ(response.valueForHTTPHeaderField("CONTENT-TYPE"), " Image/JPEG ; q=1");
    EXPECT_EQ(response.valueForHTTPHeaderField("x-twice"), "first");
    EXPECT_FALSE(response.valueForHTTPHeaderField("X-Absent"));
    // The type is cut at the semicolon, trimmed and lowercased, so " Image/JPEG ; q=1" becomes
    // "image/jpeg", while the raw lookup above keeps the header as received.
    EXPECT_EQ(response.mimeType(), "image/jpeg");
    EXPECT_EQ(response.expectedContentLength(), 1234);

    // Empty text, a trailing letter, a negative number and a value too large for 64 bits all count
    // as unknown, which is -1. Reading "12a" as 12 would promise a wrong length.
    for (const char* bad : {"", "12a", "-5", "99999999999999999999999"}) {
        response.headers = {{"Content-Length", bad}};
        EXPECT_EQ(response.expectedContentLength(), -1) << bad;
    }
    response.headers.clear();
    EXPECT_EQ(response.mimeType(), "");
}

TEST(NetErrorTest, DescriptionNamesTheFailureAndItsDetail) {
    NetError error{NetError::Code::TimedOut, "no progress", 28};
    EXPECT_EQ(error.description(), "The request timed out. (no progress)");
    NetError cancelled{NetError::Code::Cancelled, {}, 0};
    EXPECT_EQ(cancelled.description(), "cancelled");
}

TEST(MultipartFormDataTest, EncodesPartsWithNamesFileNamesAndTypes) {
    MultipartFormData form("XyZ");
    form.append("abc", "text");
    // The explicit length of 2 matters: built from the literal alone, the string would end at the
    // leading NUL byte and be empty.
    form.append(std::string("\x00\xff", 2), "data", std::string("a.jpeg"), std::string("image/jpeg"));
    // A quote or line break left raw would end the quoted name or the header line early, so they
    // are expected as %22, %0D and %0A. With no type given, the part has no Content-Type line.
    form.append("v", "quote\"name", std::string("line\r\nbreak.txt"), std::nullopt);
    std::string expected =
        "--XyZ\r\n"
        "Content-Disposition: form-data; name=\"text\"\r\n\r\n"
        "abc\r\n"
        "--XyZ\r\n"
        "Content-Disposition: form-data; name=\"data\"; filename=\"a.jpeg\"\r\n"
        "Content-Type: image/jpeg\r\n\r\n" +
        std::string("\x00\xff", 2) +
        "\r\n"
        "--XyZ\r\n"
        "Content-Disposition: form-data; name=\"quote%22name\"; filename=\"line%0D%0Abreak.txt\"\r\n\r\n"
        "v\r\n"
        "--XyZ--\r\n";
    auto body = form.encode();
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, expected);
    EXPECT_EQ(form.contentLength(), expected.size());
    EXPECT_EQ(form.contentType(), "multipart/form-data; boundary=XyZ");
}

TEST(MultipartFormDataTest, FileParts_StreamFromDiskAndFailClearlyWhenTheFileGoes) {
    platform_test::TempDir folder("tintora-form");
    auto file = folder.write("part.bin", "file bytes");

    MultipartFormData form;
    std::string error;
    EXPECT_FALSE(form.appendFile(folder / "absent.bin", "x", std::nullopt, std::nullopt, &error));
    EXPECT_NE(error.find("absent.bin"), std::string::npos);
    ASSERT_TRUE(
        form.appendFile(file, "upload", std::string("part.bin"), std::string("application/octet-stream")));
    // Still one part: the append that failed for the absent file left nothing behind in the form.
    EXPECT_EQ(form.partCount(), 1u);

    auto encoded = folder / "form.bin";
    ASSERT_TRUE(form.writeEncodedData(encoded));
    std::ifstream in(encoded, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, *form.encode());
    EXPECT_EQ(written.size(), form.contentLength());
    EXPECT_NE(written.find("\r\n\r\nfile bytes\r\n"), std::string::npos);

    std::filesystem::remove(file);
    // The file's bytes are read when encoding, not when appending, so removing it makes both ways
    // of encoding fail. The failed write also removes the form.bin left by the earlier success.
    EXPECT_FALSE(form.encode(&error));
    EXPECT_FALSE(form.writeEncodedData(encoded, &error));
    EXPECT_FALSE(std::filesystem::exists(encoded)) << "a half-written form is not left behind";
}

} // namespace
