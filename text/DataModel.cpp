/*
 * Keeps two parallel lists, the styles and the font entries they were made from, both fed through
 * ParseStyleProperties. The first load empties them and fills them from the bundled list; later
 * loads append entries whose font is new. One helper decides for both paths which entries are
 * usable and under what name they are compared. An index must mean the same font in both lists, so
 * change them together.
 */
#include "text/DataModel.h"

#include "text/ParseStyleProperties.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

#include <filesystem>

namespace tintora {

namespace {
// The file name without extension an entry names, or "" for an entry that makes no style.
std::string entryFont(const platform::foundation::Value& entry) {
    const auto& name = entry.asDictionary() ? entry["fontName"] : platform::foundation::Value::null();
    if (!name.isString() || name.toString().empty()) return {};
    // Drops folder and extension, so "fonts/Abc.ttf" and "Abc.otf" both give "Abc" and count as
    // one font.
    return std::filesystem::path(name.toString()).stem().string();
}
} // namespace

void DataModel::loadInitialStyleProperties() {
    // Cleared before reading, so a failed read leaves both lists empty instead of keeping old
    // styles.
    arrMuStyleProperties.clear();
    arrFontEntries.clear();
    const std::string path = platform::foundation::Bundle::main().pathForResource(kFontListResource, "plist");
    std::string error;
    auto root = path.empty() ? std::nullopt : platform::foundation::PropertyList::readFile(path, &error);
    const platform::foundation::Array* fonts =
        root && root->asDictionary() ? (*root)[kFontListKey].asArray() : nullptr;
    if (!fonts) {
        platform::foundation::log::warning(std::string("The font list \"") + kFontListResource +
                                           "\" cannot be read; the text tool has no styles");
        return;
    }
    arrMuStyleProperties = ParseStyleProperties().parseAllStylePropertiesFromArray(*fonts);
    // Filters out the entries that make no style; keeping them would shift the indexes against
    // arrMuStyleProperties.
    for (const auto& entry : *fonts)
        if (!entryFont(entry).empty()) arrFontEntries.push_back(entry);
}

void DataModel::loadDownloadedFontStyleProperties(const platform::foundation::Array& fonts) {
    platform::foundation::Array fresh;
    for (const auto& entry : fonts) {
        const std::string font = entryFont(entry);
        if (font.empty()) continue;
        bool known = false;
        for (const auto& have : arrFontEntries)
            known = known || entryFont(have) == font;
        // Also compares with the entries accepted earlier in this call, so a font offered twice in
        // one batch is added once.
        for (const auto& have : fresh)
            known = known || entryFont(have) == font;
        if (!known) fresh.push_back(entry);
    }
    auto styles = ParseStyleProperties().parseAllStylePropertiesFromArray(fresh);
    for (std::size_t i = 0; i < styles.size(); ++i) {
        arrMuStyleProperties.push_back(std::move(styles[i]));
        arrFontEntries.push_back(fresh[i]);
    }
}

} // namespace tintora
