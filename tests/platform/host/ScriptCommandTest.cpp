/*
 * Checks two parsers without starting the host: one turns script lines into commands, the other
 * turns process arguments into options. Most tests walk a table, parse one row at a time, and
 * compare either the returned value's fields or the error string the parser fills in. Script
 * parsing is tested first on single lines, then on whole scripts, where line counting and output
 * folders come in. The photo tests use real files in a temporary folder, because the result
 * depends on what lies on disk. One of them also changes the process's working directory, so it
 * has to put it back before it ends.
 */
#include "platform/host/ScriptCommand.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/host/CommandLine.h"
#include "tests/support/platform/TempDir.h"
#include "tests/support/platform/TestImages.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

using platform::host::CommandLine;
using platform::host::ScriptCommand;
using Kind = ScriptCommand::Kind;

TEST(ScriptCommandTest, ParsesEachCommandWithItsArguments) {
    // No row fills both numbers and text: a command's arguments land in one or the other, and the
    // unused one must stay empty.
    struct Case {
        const char* line;
        Kind kind;
        std::vector<double> numbers;
        std::string text;
    };
    // An optional number left out gets no default: "drag 1 2 3 4" gives four numbers and "drag 1 2
    // 3 4 0.5" five, so the count tells whether a duration was given. Blanks around a line and
    // quotes around a label are dropped. In the escape row the script text is a\nb\\c\b, which
    // must come out as a, a newline, b, one backslash, c and a backspace.
    const Case cases[] = {
        {"tap 10 20", Kind::Tap, {10, 20}, ""},
        {"  doubletap 1.5 -2  ", Kind::DoubleTap, {1.5, -2}, ""},
        {"longpress 5 6 1.2", Kind::LongPress, {5, 6, 1.2}, ""},
        {"drag 1 2 3 4", Kind::Drag, {1, 2, 3, 4}, ""},
        {"drag 1 2 3 4 0.5", Kind::Drag, {1, 2, 3, 4, 0.5}, ""},
        {"pinch 100 200 2", Kind::Pinch, {100, 200, 2}, ""},
        {"rotate 100 200 -0.5", Kind::Rotate, {100, 200, -0.5}, ""},
        {"wait 0", Kind::Wait, {0}, ""},
        {"type hello world", Kind::Type, {}, "hello world"},
        {"type a\\nb\\\\c\\b", Kind::Type, {}, "a\nb\\c\b"},
        {"tap-label \"Save photo\"", Kind::TapLabel, {}, "Save photo"},
        {"expect-label btnDonePressed", Kind::ExpectLabel, {}, "btnDonePressed"},
        {"open-url tintora://open?x=1", Kind::OpenURL, {}, "tintora://open?x=1"},
        {"background", Kind::Background, {}, ""},
        {"foreground", Kind::Foreground, {}, ""},
        {"screenshot out/a b.png", Kind::Screenshot, {}, "out/a b.png"},
        {"dump-tree tree.json", Kind::DumpTree, {}, "tree.json"},
        {"hold-drag 1 2 3 4 0.6", Kind::HoldDrag, {1, 2, 3, 4, 0.6}, ""},
        {"hold-drag 1 2 3 4 0.6 0.5", Kind::HoldDrag, {1, 2, 3, 4, 0.6, 0.5}, ""},
        {"press 10 20", Kind::Press, {10, 20}, ""},
        {"move 11 21", Kind::Move, {11, 21}, ""},
        {"release", Kind::Release, {}, ""},
        {"release 12 22", Kind::Release, {12, 22}, ""},
        {"network offline", Kind::Network, {}, "offline"},
        {"network online", Kind::Network, {}, "online"},
        {"audit crop step", Kind::Audit, {}, "crop step"},
        {"reveal Background Blur", Kind::Reveal, {}, "Background Blur"},
        {"show-scene Pages Album List", Kind::ShowScene, {}, "Pages Album List"},
        {"dismiss", Kind::Dismiss, {}, ""},
    };
    for (const auto& c : cases) {
        std::string error;
        // A single line can't know its place in a script, so the caller passes the number; 7 must
        // come back in the command.
        auto cmd = ScriptCommand::parse(c.line, 7, &error);
        ASSERT_TRUE(cmd) << c.line << ": " << error;
        EXPECT_EQ(cmd->kind, c.kind) << c.line;
        // These doubles are compared exactly. 1.2 and 0.6 have no exact binary form, so this holds
        // only while the parser rounds decimal text as the compiler rounds the literals.
        EXPECT_EQ(cmd->numbers, c.numbers) << c.line;
        EXPECT_EQ(cmd->text, c.text) << c.line;
        EXPECT_EQ(cmd->line, 7);
    }
}

TEST(ScriptCommandTest, RejectsBadLinesNamingTheLine) {
    struct Case {
        const char* line;
        // A fragment of the message, so the wording around it may change without breaking the row.
        const char* mentions;
    };
    // The rows sit close to inputs accepted above: "wait 0" passes but -1 does not, and "release"
    // takes no number or two but not one. A number must use up its whole word, so 2px fails
    // although it starts with a digit. 1e9 reads as a number and then fails the range. "dismiss
    // now" must be told as a bad number, even though the command takes none.
    const Case cases[] = {
        {"tapp 1 2", "unknown command 'tapp'"},
        {"tap 1", "takes 2 numbers, got 1"},
        {"tap 1 2 3", "takes 2 numbers"},
        {"tap 1 x", "'x' is not a number"},
        {"tap 1 2px", "'2px' is not a number"},
        {"tap nan 2", "not a number"},
        {"drag 1 2 3", "takes 4 or 5 numbers"},
        {"longpress 1 2 0", "more than 0"},
        {"drag 1 2 3 4 -1", "more than 0"},
        {"pinch 1 2 0", "greater than 0"},
        {"wait -1", "between 0 and 600"},
        {"wait 1e9", "between 0 and 600"},
        {"type", "needs an argument"},
        {"tap-label \"\"", "needs an argument"},
        {"type a\\q", "unknown escape"},
        {"type abc\\", "lone backslash"},
        {"hold-drag 1 2 3 4", "takes 5 or 6 numbers"},
        {"hold-drag 1 2 3 4 0", "hold must last"},
        {"hold-drag 1 2 3 4 1 0", "drag must last"},
        {"press 1", "takes 2 numbers"},
        {"release 1", "no point or both"},
        {"move 1 2 3", "takes 2 numbers"},
        {"network down", "online or offline"},
        {"network", "needs an argument"},
        {"show-scene Pages", "a storyboard's name and a scene's identifier"},
        {"dismiss now", "not a number"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ScriptCommand::parse(c.line, 12, &error)) << c.line;
        EXPECT_NE(error.find("line 12"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.line << " -> " << error;
    }
}

TEST(ScriptCommandTest, ScriptSkipsCommentsAndBlankLinesAndStopsAtTheFirstBadLine) {
    std::string error;
    auto ok = ScriptCommand::parseScript("# setup\n\n   \ntap 1 2\r\n  # indented comment\nwait 1\n", &error);
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(ok->size(), 2u);
    EXPECT_EQ((*ok)[0].line, 4);
    EXPECT_EQ((*ok)[1].line, 6);

    EXPECT_FALSE(ScriptCommand::parseScript("tap 1 2\nwait 1\nfly away\ntap 1\n", &error));
    EXPECT_EQ(error.rfind("line 3:", 0), 0u) << error;
}

TEST(ScriptCommandTest, OutputIntoAFolderThatDoesNotExistIsABadLineForBothWriters) {
    const auto existing = std::filesystem::temp_directory_path();
    // Two levels are missing, so the check at the end can look at the upper one and notice a
    // folder made anywhere along the path.
    const auto missing = existing / "no-such-folder-for-scripts" / "deeper";
    struct Case {
        std::string line;
        bool ok;
    };
    // A bare file name has no folder part to look up and must pass, just like a path into a folder
    // that exists.
    for (const Case& c : {Case{"screenshot shot.png", true}, Case{"dump-tree t.json", true},
                          Case{"screenshot " + (existing / "shot.png").string(), true},
                          Case{"dump-tree " + (existing / "t.json").string(), true},
                          Case{"screenshot " + (missing / "shot.png").string(), false},
                          Case{"dump-tree " + (missing / "t.json").string(), false}}) {
        SCOPED_TRACE(c.line);
        std::string error;
        auto parsed = ScriptCommand::parseScript("wait 1\n" + c.line + "\n", &error);
        EXPECT_EQ(parsed.has_value(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
            EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
        }
    }
    // Parsing may look for the folder but must not create it.
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
}

TEST(CommandLineTest, ParsesOptionsAndOneURL) {
    std::string error;
    // An option's value may follow as the next argument or after an equals sign; both spellings
    // are mixed here. The argument without dashes is the URL.
    auto cl = CommandLine::parse({"--headless", "--script", "s.txt", "--screenshot=out.png", "--device",
                                  "pad", "--sandbox", "/tmp/sb", "--photo-library=/tmp/lib", "ozvex://rate"},
                                 &error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->headless);
    EXPECT_EQ(cl->scriptPath, "s.txt");
    EXPECT_EQ(cl->screenshotPath, "out.png");
    EXPECT_EQ(cl->device, "pad");
    EXPECT_EQ(cl->sandboxDir, "/tmp/sb");
    EXPECT_EQ(cl->photoLibraryDir, "/tmp/lib");
    EXPECT_EQ(cl->url, "ozvex://rate");

    auto defaults = CommandLine::parse(std::vector<std::string>{}, &error);
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->headless);
    EXPECT_EQ(defaults->device, "phone");
    EXPECT_TRUE(defaults->url.empty());
}

// A photo reaches the app as the absolute file URL of its path, whether it was given as a
// path (relative or not, with characters a URL escapes) or as a file:// URI.
TEST(CommandLineTest, APhotoArgumentBecomesItsFileURL) {
    platform_test::TempDir tmp("tintora-cli-photo");
    // The space and the # both need escaping. Left bare, the # would start a URL fragment and cut
    // the path short after "my photo ".
    const auto photo = tmp.write("my photo #1.jpg", "not really a JPEG");
    const std::string expected = platform::foundation::URL::fileURLWithPath(photo.string()).absoluteString();
    ASSERT_EQ(expected.rfind("file:///", 0), 0u) << expected;
    EXPECT_NE(expected.find("my%20photo%20%231.jpg"), std::string::npos) << expected;
    const auto cwd = std::filesystem::current_path();
    // The two relative spellings below resolve against the working directory, so it must be the
    // photo's folder while they are parsed.
    std::filesystem::current_path(tmp.path());
    for (const std::string& arg :
         {photo.string(), std::string("my photo #1.jpg"), std::string("./my photo #1.jpg"), expected}) {
        std::string error;
        auto cl = CommandLine::parse({"--headless", arg}, &error);
        ASSERT_TRUE(cl) << arg << ": " << error;
        EXPECT_EQ(cl->url, expected) << arg;
    }
    std::string error;
    // Refused in turn: a file URL with no path, one naming another machine as its host, and a
    // photo together with a link, since one run takes a single thing to open.
    EXPECT_FALSE(CommandLine::parse({"file://"}, &error));
    EXPECT_FALSE(CommandLine::parse({"file://elsewhere/a.jpg"}, &error));
    EXPECT_FALSE(CommandLine::parse({photo.string(), "ozvex://rate"}, &error));
    // The working directory belongs to the whole process, so tests that run later would otherwise
    // start in this temporary folder.
    std::filesystem::current_path(cwd);
    auto version = CommandLine::parse({"--version"}, &error);
    ASSERT_TRUE(version);
    EXPECT_TRUE(version->version);
}

TEST(CommandLineTest, RejectsWhatItDoesNotUnderstand) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frobnicate"}, {"--script"}, {"--device", "watch"}, {"--screenshot="}, {"a://b", "c://d"},
    };
    for (const auto& args : bad) {
        std::string error;
        // The failure message reads the first argument, so a row added to the table needs at least
        // one.
        EXPECT_FALSE(CommandLine::parse(args, &error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

// A photo that cannot be opened is told the same way however it is spelt (a path or a file://
// URI): the file and why, as a problem of that photo rather than a usage error, and the photo's
// URL is still handed on (the app names it where no terminal shows the problem). Only the app's
// own URL schemes are links; another URL is not understood.
TEST(CommandLineTest, APhotoThatCannotBeOpenedIsToldWithTheFileAndWhyHoweverSpelt) {
    platform_test::TempDir tmp("tintora-cli-bad-photo");
    // Neither the name nor the content is a photo's, so this one is refused, while the next file
    // gets through on its name alone.
    const auto notes = tmp.write("notes.txt", "root:x:0:0:root:/root:/bin/bash\n");
    const auto damaged = tmp.write("damaged.jpg", "named as a photo: its decoding tells");
    // A photo is known by its content, whatever its name; a video by its name, whatever it holds.
    const auto png = platform::graphics::ImageCodec::pngData(platform_test::solidImage(4, 4, {200, 20, 10}));
    // Built from a pair of iterators because PNG data holds zero bytes, at which a string made
    // from a plain pointer would end.
    const auto unnamed = tmp.write("IMG_0001", std::string(png.begin(), png.end()));
    const auto video = tmp.write("clip.mp4", std::string(png.begin(), png.end()));
    // A folder with a photo's name: the kind of file has to be looked at before the ending is
    // believed.
    std::filesystem::create_directories(tmp.path() / "album.jpg");
    const auto missing = tmp.path() / "missing photo.jpg";
    // A pipe would keep a read waiting for a writer that never comes.
    const auto pipe = tmp.path() / "pipe.jpg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string missingURL =
        platform::foundation::URL::fileURLWithPath(missing.string()).absoluteString();
    struct Case {
        std::string arg;
        // The plain path, whichever way the argument spells it; both the expected URL and the
        // expected message are built from it.
        std::string file;
        std::string why; // empty: it can be tried
    };
    // The host localhost means this machine, so that URI is read as a local path, unlike the one
    // with another host in the test above.
    const Case cases[] = {
        {missing.string(), missing.string(), "there is no such file"},
        {missingURL, missing.string(), "there is no such file"},
        {notes.string(), notes.string(), "it is not a photo"},
        {"file://localhost" + notes.string(), notes.string(), "it is not a photo"},
        {(tmp.path() / "album.jpg").string(), (tmp.path() / "album.jpg").string(), "it is a folder"},
        {damaged.string(), damaged.string(), ""},
        {unnamed.string(), unnamed.string(), ""},
        {video.string(), video.string(), "it is a video, not a photo"},
        {pipe.string(), pipe.string(), "it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        std::string error;
        auto cl = CommandLine::parse({"--headless", c.arg}, &error);
        ASSERT_TRUE(cl) << error;
        EXPECT_EQ(cl->url, platform::foundation::URL::fileURLWithPath(c.file).absoluteString());
        if (c.why.empty()) {
            EXPECT_EQ(cl->photoProblem, "");
        } else {
            // Only the start is compared, so the message may go on after the reason. The path must
            // appear unescaped: for the missing photo's URL it shows a space, not %20.
            EXPECT_EQ(cl->photoProblem.rfind("cannot open the photo " + c.file + ": " + c.why, 0), 0u)
                << cl->photoProblem;
        }
    }

    // Links: only those of the scheme the app acts on.
    for (const char* link : {"ozvex://rate", "ozvex://moreapps?x=1"}) {
        std::string error;
        auto cl = CommandLine::parse({link}, &error);
        ASSERT_TRUE(cl) << link << ": " << error;
        // A link is handed on unchanged, query included.
        EXPECT_EQ(cl->url, link);
        EXPECT_EQ(cl->photoProblem, "");
    }
    // The first address ends in .jpg, yet a web URL must not pass as a photo file because of its
    // ending.
    for (const char* other :
         {"https://example.com/a.jpg", "mailto:someone@example.com", "newtintora://moreapps"}) {
        std::string error;
        EXPECT_FALSE(CommandLine::parse({other}, &error)) << other;
        EXPECT_NE(error.find("neither a photo file nor a link of the app"), std::string::npos) << error;
    }
}
