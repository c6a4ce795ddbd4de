#pragma once
// What the screen audit may find without it being a fault: findings whose value the app's own
// design sets (each with the words that ask for it), and the list of findings not yet mended
// (tests/fixtures/screens/audit-open-findings.txt, one "device · screen · view path · rule" a
// line; the list only shrinks). Shared by the walks that audit their screens and the explorer.

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace auditexceptions {

// Findings whose value the app's own design sets: screen, view path and rule (any device),
// with the words that ask for it.
inline constexpr const char* kCollageDimmed =
    "with NO it disables the four buttons (user interaction off, alpha 0.25)";

inline constexpr const char* kAlbumListMarked =
    "Marked album: name colour red 62, green 193, blue 199 (of 255), alpha 1, font \"Roboto-Medium\" 14; "
    "count in the same colour, \"Roboto-Medium\" 12.";
inline constexpr const char* kAlbumListCount =
    "count colour red 69, green 92, blue 102 with alpha 0.4, \"Roboto-Regular\" 12.";
inline constexpr const char* kTenthPick =
    "the banner's resting y is 0 on a device with a notch and -44 otherwise; the banner is unhidden, placed "
    "at x 0 just above the top edge";
inline constexpr const char* kTenthPickRest =
    "When the slide ends, any pending hide is cancelled and a hide is scheduled once, 2.0 s later.";

struct AuditException {
    const char* screen;
    const char* path; // null: any view of the screen
    const char* rule;
    const char* because;
};
inline const std::vector<AuditException> kAuditExceptions = {
    // The side menu's round artwork is a coloured disc on the white button; its own white
    // glyph is what reads.
    {"side-menu", "AllSideMenu/viewParent/btnTutorialPressed/UIImageView", "Contrast",
     "| `AllButtonTutorial` | `AllCustomButtonWithShadow` | `getText`: \"Tutorial\" | `getImageName`: "
     "\"ALL_tutorial\" | image above title |"},
    {"side-menu", "AllSideMenu/viewParent/btnReviewPressed/UIImageView", "Contrast",
     "| `AllButtonReview` | `AllButtonTutorial` | \"Review\" | \"ALL_rate\" | image above title |"},
    {"side-menu", "AllSideMenu/viewParent/btnContactPressed/UIImageView", "Contrast",
     "| `AllButtonContact` | `AllCustomButtonWithShadow` | \"Contact\" | \"ALL_contact\" | image left of "
     "title |"},
    // A selected canvas item's delete cross sits on its corner, over its border and content.
    {"text-panel", "UIView/vrZoomableView/canvasContainer/StyleContainerView/btnCross", "No stray overlap",
     "`btnCross` is 38 × 38, centred on the fill's top-left corner (the container's top-left square); "
     "Subviews, bottom to top: `fillView`, `contentView`, `borderViewForGesture`, `btnCross`, "
     "`imgViewBtnResizer`."},
    {"sticker-panel", "UIView/vrZoomableView/canvasContainer/ArtworksContainerView/btnCross",
     "No stray overlap",
     "`btnCross` is 38 × 38, centred on the fill's top-left corner (the container's top-left square); "
     "Subviews, bottom to top: `fillView`, `contentView`, `borderViewForGesture`, `btnCross`, "
     "`imgViewBtnResizer`."},
    // After the save the sheet keeps its Save row but no longer lets it take touches.
    {"post-save", "VRNPromotionalVC/scViewContents/viewAction/viewSaveArea/btnSPSave", "Reachable",
     "After any result the save button's area no longer takes touches."},
    // With no cell selected the collage editor dims its four photo operations.
    {"collage-editor", "UIView/viewMenuContainer/btnReplace/UIImageView", "Contrast", kCollageDimmed},
    {"collage-editor", "UIView/viewMenuContainer/btnReplace/UILabel \"Replace\"", "Contrast", kCollageDimmed},
    {"collage-editor", "UIView/viewMenuContainer/btnRotate/UIImageView", "Contrast", kCollageDimmed},
    {"collage-editor", "UIView/viewMenuContainer/btnRotate/UILabel \"Rotate\"", "Contrast", kCollageDimmed},
    {"collage-editor", "UIView/viewMenuContainer/btnMirror/UIImageView", "Contrast", kCollageDimmed},
    {"collage-editor", "UIView/viewMenuContainer/btnMirror/UILabel \"Mirror\"", "Contrast", kCollageDimmed},
    {"collage-editor", "UIView/viewMenuContainer/btnFlip/UIImageView", "Contrast", kCollageDimmed},
    {"collage-editor", "UIView/viewMenuContainer/btnFlip/UILabel \"Flip\"", "Contrast", kCollageDimmed},
    // The catalogue's bar (with its title) comes back only 53 points down the list; above
    // that the list passes under the close button, which stays so the catalogue can close.
    {"catalogue-scrolled", "UIView/btnCrossPressed", "No stray overlap",
     "it tells the delegate `showTopBar:` YES when the vertical content offset is 53 points or more "
     "and NO below"},
    // The picker's album list draws its chosen album (the first) in its light teal and the
    // other albums' counts at 40 %. The counts depend on what the walk saved before, so the
    // labels are named up to their text.
    {"album-list", "UIView/Recents/UILabel \"*", "Contrast", kAlbumListMarked},
    {"album-list", "UIView/Recently Added/UILabel \"*", "Contrast", kAlbumListCount},
    {"album-list", "UIView/Tintora/UILabel \"*", "Contrast", kAlbumListCount},
    // A tenth pick on the collage start screen: the picker's banner comes down over the
    // screen's bar (Back and its title) and the top of the layout list for its two seconds,
    // and leaves while the audit's probe taps move the clock on (any control may be the one).
    {"collage-picker-tenth", "UIView/viewTopBar/btnBackPressed/UILabel \"Back\"", "Contrast", kTenthPick},
    {"collage-picker-tenth", "UIView/viewPhotoLimitationWarning/lblLimitationWarning \"9 items at a time.\"",
     "No stray overlap", kTenthPick},
    {"collage-picker-tenth", nullptr, "Audit", kTenthPickRest},
    // With no prompt typed the generate button shows its grey picture and takes no touches.
    {"ai-art", "UIView/reGenerateBtnPressed/UIImageView", "Contrast",
     "the generate button takes touches only when the prompt is not empty and shows "
     "\"regenerateBtnBW.png\" for an empty prompt, \"regenerateBtn.png\" otherwise"},
};

// A path ending in "*" names every path that begins with what stands before it.
inline bool pathMatches(const std::string& pattern, const std::string& path) {
    if (!pattern.empty() && pattern.back() == '*')
        return path.starts_with(pattern.substr(0, pattern.size() - 1));
    return path == pattern;
}

// Whether the table excepts the finding; an empty `screen` matches the entry of any screen
// (a screen named by its controller rather than by a walk).
inline bool excepted(const std::string& screen, const std::string& path, const std::string& rule) {
    for (const auto& e : kAuditExceptions)
        if ((screen.empty() || screen == e.screen) && (!e.path || pathMatches(e.path, path)) &&
            rule == e.rule)
            return true;
    return false;
}

// The open findings listed in `file`, one a line.
inline std::set<std::string> openFindings(const std::filesystem::path& file) {
    std::set<std::string> open;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') open.insert(line);
    return open;
}

} // namespace auditexceptions
