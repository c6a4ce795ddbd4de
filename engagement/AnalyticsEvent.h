#pragma once
// The app's analytics vocabulary: every event name and attribute key a screen sends, and
// the fixed attribute values. Senders spell them only through these constants.

namespace tintora {

namespace AnalyticsEvent {
inline constexpr const char* kAppLaunched = "APP_LAUNCHED";
inline constexpr const char* kFacebookInstalled = "FACEBOOK_INSTALLED";
inline constexpr const char* kInstagramInstalled = "INSTAGRAM_INSTALLED";
inline constexpr const char* kNewProjectClicked = "NEW_PROJECT_CLICKED";
inline constexpr const char* kPickerScreen = "PICKER_SCREEN";
inline constexpr const char* kPhotoSelected = "PHOTO_SELECTED";
inline constexpr const char* kProjectStarted = "PROJECT_STARTED";
inline constexpr const char* kSavedProjectClicked = "SAVED_PROJECT_CLICKED";
inline constexpr const char* kSaveClicked = "SAVE_CLICKED";
inline constexpr const char* kPhotoSaved = "PHOTO_SAVED";
inline constexpr const char* kBackToHome = "BACK_TO_HOME";
inline constexpr const char* kProjectDeleted = "PROJECT_DELETED";
inline constexpr const char* kPhotoShared = "PHOTO_SHARED";
inline constexpr const char* kTutorialClicked = "TUTORIAL_CLICKED";
inline constexpr const char* kCrossPromotionClicked = "CROSS_PROMOTION_CLICKED";
inline constexpr const char* kSearchAdsNew = "SEARCH_ADS_NEW";
// The remote-configuration reports: "RC_<key>" per key, then every key in one event.
inline constexpr const char* kRemoteConfigKeyPrefix = "RC_";
inline constexpr const char* kRemoteConfig = "REMOTE_CONFIG";
// Report names longer than this are cut to one character less.
inline constexpr unsigned kMaxEventNameLength = 40;
} // namespace AnalyticsEvent

namespace EventAttributeKey {
inline constexpr const char* kType = "TYPE";
inline constexpr const char* kNew = "NEW";
inline constexpr const char* kPlace = "PLACE";
inline constexpr const char* kPlacement = "PLACEMENT";
inline constexpr const char* kApp = "APP";
inline constexpr const char* kNetwork = "NETWORK";
inline constexpr const char* kSource = "SOURCE";
inline constexpr const char* kLaunchNumber = "LAUNCH_NUMBER";
// The promotion cards' spelling of the launch number.
inline constexpr const char* kPromotionLaunchNumber = "Launch_Number";
inline constexpr const char* kInstalled = "INSTALLED";
inline constexpr const char* kValue = "Value";
} // namespace EventAttributeKey

// Fixed values of the attributes above.
namespace EventAttributeValue {
inline constexpr const char* kYes = "YES";
inline constexpr const char* kNo = "NO";
// "PLACEMENT" of "SAVE_CLICKED" and "PHOTO_SAVED".
inline constexpr const char* kTopBar = "TOP_BAR";
inline constexpr const char* kShareMenu = "SHARE_MENU";
// "PLACE" of "BACK_TO_HOME".
inline constexpr const char* kEdit = "EDIT";
inline constexpr const char* kShare = "SHARE";
// "NETWORK" of "PHOTO_SHARED".
inline constexpr const char* kTwitter = "TWITTER";
inline constexpr const char* kInstagram = "INSTAGRAM";
// "PLACEMENT" of a promotion card's "CROSS_PROMOTION_CLICKED".
inline constexpr const char* kFeaturedBanner = "Featured Banner";
} // namespace EventAttributeValue

} // namespace tintora
