/*
 * Exercises the small platform services one by one: credentials, build settings, store lookup,
 * social sharing, browser, store prompts, product sheet and pasteboard. Apart from the pasteboard,
 * these are reached through shared instances or static calls, so what one test sets would reach
 * the next unless the fixture undid it. The fixture also collects log lines, which lets tests
 * check that secrets stay out of them. Asynchronous answers arrive only once the test settles the
 * queues.
 */
#include "ServicesTestSupport.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/Browser.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/CredentialStore.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/SocialKit.h"
#include "platform/services/StoreLookup.h"
#include "platform/services/StoreProductSheet.h"
#include "platform/services/StoreReview.h"

#include <fstream>
#include <sys/stat.h>

using namespace platform::foundation;
using namespace platform::services;

namespace {

class SmallServicesTest : public services_test::ServicesTest {
protected:
    void SetUp() override {
        // The base setup runs first, so the sandbox and the virtual clock are in place before any
        // line is collected.
        ServicesTest::SetUp();
        m_lines.clear();
        // The sink holds a pointer to this fixture, so it must be removed before the fixture is
        // destroyed.
        log::setSink([this](log::Level, const std::string& line) { m_lines.push_back(line); });
    }
    void TearDown() override {
        // Removed before the resets below, so whatever they log no longer reaches m_lines.
        log::setSink({});
        SocialKit::sharedInstance().reset();
        Browser::reset();
        StoreReview::reset();
        StoreProductSheet::reset();
        // Drops the overrides and values a test has set; otherwise a later test would read them
        // instead of the bundle's.
        BuildSettings::shared().reload();
        ServicesTest::TearDown();
    }
    // Matches any part of a line, so a short prefix of a secret is enough to find a longer leak.
    bool logged(const std::string& needle) const {
        for (const auto& l : m_lines)
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> m_lines;
};

TEST_F(SmallServicesTest, CredentialsLiveInAPrivateFileAndAreNeverLogged) {
    auto& store = CredentialStore::shared();
    std::string error;
    ASSERT_TRUE(store.set("colorization", "certificate", "s3cret-value", &error)) << error;
    // A second key in the same service shows further down that removing one entry leaves its
    // neighbour alone.
    ASSERT_TRUE(store.set("colorization", "other", "x"));
    auto path = CredentialStore::filePath();
    EXPECT_EQ(path, root() / "Library" / "Credentials" / "credentials.json");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask strips the file type bits and leaves the permissions: 0600 is read and write for
    // the owner and nothing for anyone else. The folder needs 0700, since a directory must also be
    // executable to be entered.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(path.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(store.get("colorization", "certificate"), "s3cret-value");
    EXPECT_TRUE(store.remove("colorization", "certificate"));
    // A missing entry comes back as an empty optional, not as an empty string.
    EXPECT_FALSE(store.get("colorization", "certificate"));
    EXPECT_EQ(store.get("colorization", "other"), "x");
    // Two writes and a removal have happened by now, so a scratch file left by any of them would
    // show up here.
    for (const auto& e : std::filesystem::directory_iterator(path.parent_path()))
        EXPECT_EQ(e.path().filename(), "credentials.json") << "no temporary file left";

    { std::ofstream(path, std::ios::trunc) << "{broken"; }
    // This key read back as "x" a moment ago, so an empty answer means the store noticed the
    // damaged file on disk. The file is kept under a .corrupt name beside the original path.
    EXPECT_FALSE(store.get("colorization", "other"));
    EXPECT_TRUE(std::filesystem::exists(path.string() + ".corrupt"));
    // Six characters are enough to catch a shortened or partly masked form of the value as well.
    EXPECT_FALSE(logged("s3cret"));
}

TEST_F(SmallServicesTest, BuildSettingsComeFromTheBundleAndOverridesReplaceThem) {
    auto& settings = BuildSettings::shared();
    // Starts from the bundle's values, whatever was set in this process earlier.
    settings.reload();
    for (const char* key :
         {BuildSettings::kCrashReporterDSN, BuildSettings::kAppOpenAdUnitID, BuildSettings::kBannerAdUnitID,
          BuildSettings::kNativeAdUnitID, BuildSettings::kFullScreenAdUnitID,
          BuildSettings::kSocialConsumerKey, BuildSettings::kSocialConsumerSecret,
          BuildSettings::kSupportEmailAddress, BuildSettings::kStoreAppIdentifier})
        EXPECT_FALSE(settings.string(key).empty()) << key;
    // No secret is committed: the password is a key the packager fills in.
    EXPECT_TRUE(settings.contains(BuildSettings::kClientCertificatePassword));
    // Present but empty: contains() tells a declared key from an unknown one, which string() alone
    // could not.
    EXPECT_TRUE(settings.string(BuildSettings::kClientCertificatePassword).empty());
    EXPECT_EQ(settings.string(BuildSettings::kSocialConsumerKey).size(), 25u);
    // Only the lengths are pinned, so replacing a key with another of the same length passes,
    // while a cut or padded one fails.
    EXPECT_EQ(settings.string(BuildSettings::kSocialConsumerSecret).size(), 50u);
    EXPECT_GT(settings.integer(BuildSettings::kArtistIdentifier), 0);
    EXPECT_EQ(settings.value(BuildSettings::kInterstitialAdUnitIDs).size(), 4u);

    auto overrides = root() / "override.plist";
    // The file holds a single key, so the checks after loading show that overrides are merged key
    // by key and do not replace the whole set.
    ASSERT_TRUE(PropertyList::writeFile(
        overrides, Value(Dictionary{{BuildSettings::kClientCertificatePassword, "from-packager"}})));
    ASSERT_TRUE(settings.loadOverrides(overrides));
    EXPECT_EQ(settings.string(BuildSettings::kClientCertificatePassword), "from-packager");
    EXPECT_FALSE(settings.string(BuildSettings::kBannerAdUnitID).empty()) << "other keys stay";
    { std::ofstream(root() / "bad.plist") << "<plist><dict><key>"; }
    std::string error;
    // The file ends inside an open key element, so parsing fails and the reason is returned
    // through the error argument.
    EXPECT_FALSE(settings.loadOverrides(root() / "bad.plist", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(logged("from-packager"));
    // A settings file nested 200,000 deep (a comment keeps it from the fast reader) is refused
    // before any tree is built: the property-list library frees its tree recursively, and
    // once ended the process on it.
    {
        // The inner scope closes the stream, so the whole file is written out before it is loaded
        // below.
        std::ofstream deep(root() / "deep.plist");
        deep << "<plist><dict><key>k</key><!-- nested -->";
        for (int i = 0; i < 200000; ++i)
            deep << "<array>";
        // Closing all 200,000 arrays keeps the markup balanced, so depth is what remains to refuse
        // it for.
        for (int i = 0; i < 200000; ++i)
            deep << "</array>";
        deep << "</dict></plist>";
    }
    // The text from bad.plist is still in the string; without clearing it, the next check could be
    // reading the old message.
    error.clear();
    EXPECT_FALSE(settings.loadOverrides(root() / "deep.plist", &error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
    // Neither refused file disturbed the override loaded before them.
    EXPECT_EQ(settings.string(BuildSettings::kClientCertificatePassword), "from-packager");
}

// A value of another kind than the setting's is refused with the key and the kind it needs,
// and the file changes nothing, not even its well-typed keys.
TEST_F(SmallServicesTest, OverridesOfTheWrongKindAreRefusedByKeyAndChangeNothing) {
    auto& settings = BuildSettings::shared();
    settings.reload();
    // A copy, not a reference, so it still holds the starting values when compared after each
    // refused load.
    const Dictionary interstitials = *settings.value(BuildSettings::kInterstitialAdUnitIDs).asDictionary();
    const std::string storage = settings.string(BuildSettings::kObjectStorageBaseURL);
    struct Case {
        const char* key;
        Value value;
        const char* expected; // the kind the message names
    };
    // Each row pairs a key with an unfit value and the text the error must contain. The near
    // misses matter most: a list whose second element is a number fails although the first is a
    // string, "1000" in quotes is not an integer, and -5 and 0 have the right type but the wrong
    // range, so the message adds which of the two it is.
    const std::vector<Case> wrong = {
        {BuildSettings::kInterstitialAdUnitIDs, Value("tintora-ads/one"), "must be a dictionary of strings"},
        {BuildSettings::kInterstitialAdUnitIDs, Value(Dictionary{{"EditorBackToMenu", Value(7)}}),
         "must be a dictionary of strings"},
        {BuildSettings::kObjectStorageBaseURL, Value(true), "must be a string"},
        {BuildSettings::kContentHostAllowList, Value(1), "must be a list of strings"},
        {BuildSettings::kContentHostAllowList, Value(Array{Value("a.example"), Value(2)}),
         "must be a list of strings"},
        {BuildSettings::kContentPackMaxBytes, Value("1000"), "must be a positive integer"},
        {BuildSettings::kContentPackMaxBytes, Value(-5), "must be a positive integer (it is negative)"},
        {BuildSettings::kContentPackMaxBytes, Value(0), "must be a positive integer (it is zero)"},
        {BuildSettings::kArtistIdentifier, Value(2.5), "must be an integer"},
        {BuildSettings::kContentServerCAFile, Value(Array{}), "must be a string"},
        // Settings that name servers: https, plain http on this machine only, never a file.
        {BuildSettings::kMoreAppsImageFolderURL, Value("http://content.example/MoreApps"),
         "must be an https address"},
        {BuildSettings::kStoreLookupBaseURL, Value("file:///etc/"), "must be an https address"},
        {BuildSettings::kObjectStorageBaseURL, Value("http://10.0.0.2/assets/"), "must be an https address"},
        {BuildSettings::kPhotoFeedAPIBaseURL, Value("ftp://feed.example/"), "must be an https address"},
    };
    for (const auto& c : wrong) {
        // Names the key and value in any failure, since all rows share the same assertions.
        SCOPED_TRACE(std::string(c.key) + " " + describe(c.value));
        auto file = root() / "wrong.plist";
        // The support address beside the bad value is well typed, so it would be taken if loading
        // applied keys one at a time. The same file name is rewritten for each row.
        ASSERT_TRUE(PropertyList::writeFile(
            file, Value(Dictionary{{c.key, c.value}, {BuildSettings::kSupportEmailAddress, "x@y.example"}})));
        std::string error;
        EXPECT_FALSE(settings.loadOverrides(file, &error));
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(*settings.value(BuildSettings::kInterstitialAdUnitIDs).asDictionary(), interstitials);
        EXPECT_EQ(settings.string(BuildSettings::kObjectStorageBaseURL), storage);
        // This setting has no default, so its mere presence would show that a refused list had
        // been stored.
        EXPECT_FALSE(settings.contains(BuildSettings::kContentHostAllowList));
        EXPECT_NE(settings.string(BuildSettings::kSupportEmailAddress), "x@y.example");
    }
    // The right kinds are taken, declared settings without a default included.
    auto file = root() / "right.plist";
    ASSERT_TRUE(PropertyList::writeFile(
        file, Value(Dictionary{{BuildSettings::kContentHostAllowList, Value(Array{Value("a.example")})},
                               {BuildSettings::kContentPackMaxBytes, Value(1000)},
                               {BuildSettings::kObjectStorageBaseURL, Value("https://b.example/")},
                               {BuildSettings::kStoreLookupBaseURL, Value("http://127.0.0.1:9/")}})));
    std::string error;
    EXPECT_TRUE(settings.loadOverrides(file, &error)) << error;
    EXPECT_EQ(settings.strings(BuildSettings::kContentHostAllowList), std::vector<std::string>{"a.example"});
    EXPECT_EQ(settings.integer(BuildSettings::kContentPackMaxBytes), 1000);
}

// A lookup address set by the host is held to the same rule at the time of the lookup: a
// file or a plain-http server elsewhere is never read, and the error names the setting.
TEST_F(SmallServicesTest, TheStoreLookupReadsNoFileAndNoClearTextServer) {
    auto& lookup = StoreLookup::shared();
    for (const char* base : {"file:///etc/", "http://lookup.example/"}) {
        SCOPED_TRACE(base);
        // The address goes in through setValue and not through an override file, so the refusal
        // has to come from the lookup itself.
        BuildSettings::shared().setValue(BuildSettings::kStoreLookupBaseURL, Value(base));
        // The counter belongs to a shared object and may not start at zero, so the test compares
        // it with this starting value.
        const int asked = lookup.networkRequestCount();
        std::optional<ServiceError> error;
        bool answered = false;
        // The callback writes to locals of this loop pass by reference, so the queues must be
        // settled before the pass ends.
        lookup.lookup("lookup?id=1", [&](std::optional<Array> results, std::optional<ServiceError> e) {
            answered = true;
            EXPECT_FALSE(results);
            error = e;
        });
        settle();
        // Without this flag, a callback that was never called would look the same as one without
        // results.
        ASSERT_TRUE(answered);
        ASSERT_TRUE(error);
        EXPECT_NE(error->description().find(BuildSettings::kStoreLookupBaseURL), std::string::npos)
            << error->description();
        // An unchanged count shows the address was refused before any request went out.
        EXPECT_EQ(lookup.networkRequestCount(), asked);
    }
    BuildSettings::shared().reload();
}

TEST_F(SmallServicesTest, SocialKitHandlesOnlyItsOwnSchemeAndKeepsCredentialsOutOfTheLog) {
    auto& kit = SocialKit::sharedInstance();
    // Before start() there is no consumer key and so no scheme to match; even a URL of the right
    // general shape is turned down.
    EXPECT_FALSE(kit.applicationOpenURL("socialkit-abc://callback"));
    kit.start("ABCdef1234567890123456789", "secretsecretsecretsecretsecretsecretsecretsecret12");
    EXPECT_TRUE(kit.isStarted());
    // The scheme is "socialkit-" followed by the consumer key in lower case: ABCdef123... becomes
    // socialkit-abcdef123...
    EXPECT_EQ(kit.callbackScheme(), "socialkit-abcdef1234567890123456789");
    EXPECT_TRUE(kit.applicationOpenURL("socialkit-abcdef1234567890123456789://callback?token=x"));
    for (const char* other : {"ozvex://rate", "https://newtintora.example", "not a url"})
        EXPECT_FALSE(kit.applicationOpenURL(other)) << other;
    // Five URLs were offered and one matched, so refused URLs are not recorded.
    EXPECT_EQ(kit.handledURLs().size(), 1u);
    EXPECT_FALSE(kit.canCompose());
    // While composing is switched off the call returns false and records nothing, which is why the
    // count below is 1 after two calls.
    EXPECT_FALSE(kit.compose({"hello", {}, ""}));
    kit.setCanCompose(true);
    EXPECT_TRUE(kit.compose({"hello", {1, 2}, "https://newtintora.example"}));
    EXPECT_EQ(kit.compositions().size(), 1u);
    EXPECT_FALSE(logged("secretsecret"));
    // The consumer key is kept out of the log too, at least in its original mixed case.
    EXPECT_FALSE(logged("ABCdef"));
}

TEST_F(SmallServicesTest, BrowserRecordsWebLinksAndRefusesOtherSchemes) {
    std::vector<std::string> opened;
    Browser::setOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(Browser::open("https://newtintora.example/help"));
    EXPECT_FALSE(Browser::open("file:///etc/passwd"));
    EXPECT_FALSE(Browser::open("ozvex://rate"));
    // One entry after three calls: the refused schemes never reached the opener.
    EXPECT_EQ(opened, std::vector<std::string>{"https://newtintora.example/help"});
    EXPECT_EQ(Browser::openedURLs(), opened);
    // This calls the desktop opener directly, bypassing the check in Browser::open, so it has to
    // refuse the scheme on its own.
    EXPECT_FALSE(Browser::desktopOpener()("javascript:alert(1)"));
}

TEST_F(SmallServicesTest, StoreReviewIsLoggedOnceAndTheProductSheetIsRecorded) {
    StoreReview::requestReview();
    StoreReview::requestReview();
    // Both calls are counted although just one log line is written, so the counter, not the log,
    // tells how often a prompt was asked for.
    EXPECT_EQ(StoreReview::requestCount(), 2);
    int reviewLines = 0;
    // Each comparison adds 1 or 0, which makes the sum the number of matching lines.
    for (const auto& l : m_lines)
        reviewLines += l.find("review requested") != std::string::npos;
    EXPECT_EQ(reviewLines, 1);

    struct Delegate : StoreProductSheetDelegate {
        int finished = 0;
        void productViewControllerDidFinish(StoreProductSheet&) override { ++finished; }
    };
    auto delegate = std::make_shared<Delegate>();
    auto sheet = StoreProductSheet::create();
    sheet->delegate = delegate;
    // Three states: unset until the callback runs, then true or false as reported.
    std::optional<bool> loaded;
    sheet->loadProductWithParameters({{StoreProductSheet::kItemIdentifier, "1000000002"},
                                      {StoreProductSheet::kCampaignToken, "TN%20More%20Apps"}},
                                     [&](bool ok) { loaded = ok; });
    // Loading never answers inside the call itself, so callers must not expect a result on the
    // next line.
    EXPECT_FALSE(loaded);
    settle();
    EXPECT_EQ(loaded, true);
    sheet->present();
    ASSERT_EQ(StoreProductSheet::presentedParameters().size(), 1u);
    // The campaign token is stored under "ct" exactly as passed; the %20 sequences are not
    // decoded.
    EXPECT_EQ(StoreProductSheet::presentedParameters()[0].at("ct"), Value("TN%20More%20Apps"));
    sheet->finish();
    // A repeated finish is ignored, so the delegate hears about the end of a sheet once.
    sheet->finish();
    EXPECT_EQ(delegate->finished, 1);
}

TEST_F(SmallServicesTest, PasteboardKeepsOneSetOfItemsAndCountsChanges) {
    // A board of its own, so the change count starts at zero and no shared contents interfere.
    Pasteboard board;
    EXPECT_FALSE(board.hasStrings());
    board.setString("caption");
    EXPECT_EQ(board.string(), "caption");
    EXPECT_FALSE(board.hasImages());
    board.setImageData({0x89, 0x50}, Pasteboard::kTypePNG);
    EXPECT_FALSE(board.hasStrings()) << "an image replaces the text";
    EXPECT_EQ(board.imageData(), (Data{0x89, 0x50}));
    // Two items of one type each: the text and image queries look across all items, not just the
    // first.
    board.setItems({{{Pasteboard::kTypeText, "a"}}, {{Pasteboard::kTypeJPEG, Value(Data{1})}}});
    EXPECT_EQ(board.numberOfItems(), 2u);
    EXPECT_TRUE(board.hasStrings() && board.hasImages());
    // Three writes were made, setString, setImageData and setItems, and each counts once however
    // many items it carries. Reading does not count.
    EXPECT_EQ(board.changeCount(), 3);
}

} // namespace
