/*
 * Holds the user's colours and downloaded packs in one stored record, reached through a shared
 * instance tied to the current sandbox. Lists live in the record as archived coder objects with an
 * order field; reading sorts by it, and writing replaces the whole archived list. An empty colour
 * list is filled from the bundled palette on first read. The update methods change the record but
 * do not save it, so a caller must follow them with save().
 */
#include "projects/services/UserPreference.h"

#include "projects/model/CoreDataModels.h"
#include "projects/model/FilterGroupCoder.h"
#include "projects/model/FontCoder.h"
#include "projects/model/LayoutCoder.h"
#include "vrnkit/VRArray.h"
#include "vrnkit/VRKeyedContext.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <mutex>

namespace tintora {

namespace log = platform::foundation::log;
using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::Value;
using platform::graphics::Color;

namespace {
std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<UserPreference>& sharedRecord() {
    static std::shared_ptr<UserPreference> p;
    return p;
}
// The sandbox generation the shared record was made in; a different current value makes that
// record stale.
std::uint64_t& sharedGeneration() {
    static std::uint64_t g = 0;
    return g;
}

template <class T> std::vector<std::shared_ptr<T>> sortedByOrder(std::vector<std::shared_ptr<T>> list) {
    return vrnkit::VRArray::sortForKeyPath(std::move(list), "order", true);
}
} // namespace

std::shared_ptr<UserPreference> UserPreference::defaultPreference() {
    // Held for the whole lookup, so two threads cannot both find no key and create two records.
    // The mutex is not recursive: nothing called from here may call defaultPreference or
    // resetDefaultPreference.
    std::lock_guard lock(sharedMutex());
    auto generation = platform::foundation::Sandbox::generation();
    if (sharedRecord() && sharedGeneration() == generation) return sharedRecord();
    auto& defaults = platform::foundation::UserDefaults::standard();
    std::string key = defaults.stringForKey(kDefaultPreferenceKey);
    // The first run in a sandbox makes the key and stores it, so later runs find the same record.
    if (key.empty()) {
        key = platform::foundation::UUID::uuidString();
        defaults.setString(kDefaultPreferenceKey, key);
    }
    auto preference = findPreferenceByKey(key);
    preference->loadDefaultColorCount();
    sharedRecord() = preference;
    sharedGeneration() = generation;
    return preference;
}

// Forgets only the shared pointer. The key stays in the user defaults, so the next
// defaultPreference() looks the record up again, and holders of the old object keep it.
void UserPreference::resetDefaultPreference() {
    std::lock_guard lock(sharedMutex());
    sharedRecord().reset();
}

std::shared_ptr<platform::store::ManagedObjectContext> UserPreference::getContext() {
    return CoreDataModels::context();
}

std::shared_ptr<UserPreference> UserPreference::findPreferenceByKey(const std::string& key) {
    auto preference = std::make_shared<UserPreference>();
    auto context = getContext();
    preference->dto = UserPreferenceDTO::findBy(key, context);
    // An unknown key gets a new record in the context, with the key in both fields. It is not
    // saved here.
    if (!preference->dto)
        preference->dto = vrnkit::VRCoreObject::insertIntoContext<UserPreferenceDTO>(
            context, {{"guid", key}, {"user_email", key}});
    return preference;
}

bool UserPreference::save() {
    if (!dto) return false;
    return vrnkit::VRKeyedContext::sharedInstance().saveContext(getContext());
}

// ---- colours

std::string UserPreference::defaultColorsPath() {
    return platform::foundation::Bundle::main().pathForResource("TNColorProperties", "plist");
}

// A missing or unreadable list gives an empty palette, and codes that do not parse are skipped, so
// the size counts usable colours only. Alpha is set to 1 whatever the code held.
std::vector<Color> UserPreference::defaultPalette() {
    std::vector<Color> colors;
    std::string path = defaultColorsPath();
    if (path.empty()) return colors;
    std::string error;
    auto plist = platform::foundation::PropertyList::readFile(path, &error);
    if (!plist) {
        log::warning("UserPreference: the default palette cannot be read: " + error);
        return colors;
    }
    if (auto codes = (*plist)["ColorCodes"].asArray())
        for (auto& code : *codes)
            if (auto c = Color::fromHex(code.toString())) colors.push_back(c->withAlpha(1.0));
    return colors;
}

void UserPreference::loadDefaultColorCount() {
    // Base of the length limit in updatePreferredColor; it must be set before that is called,
    // which defaultPreference does.
    totalDefaultColors = static_cast<std::int64_t>(defaultPalette().size());
}

std::vector<Color> UserPreference::loadDefaultColors() {
    auto colors = defaultPalette();
    setPreferredColors(colors);
    return colors;
}

std::vector<std::shared_ptr<ColorCoder>> UserPreference::storedColorCoders() const {
    if (!dto) return {};
    return dto->archivedObjectsForKey<ColorCoder>("preferredColors");
}

std::vector<Color> UserPreference::preferredColors() {
    std::vector<Color> colors;
    for (auto& coder : sortedByOrder(storedColorCoders()))
        colors.push_back(coder->color);
    // Nothing stored means the defaults: they are written into the record as well as returned, so
    // later updates have a list to work on. The result is still empty when the palette cannot be
    // read.
    if (colors.empty()) return loadDefaultColors();
    return colors;
}

void UserPreference::setPreferredColors(const std::vector<Color>& colors) {
    if (!dto) return;
    std::vector<std::shared_ptr<ColorCoder>> coders;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        auto coder = std::make_shared<ColorCoder>();
        // Order is the position in the given list, counted from 0, so the sorted read returns the
        // same sequence.
        coder->order = static_cast<long long>(i);
        coder->color = colors[i];
        coders.push_back(coder);
    }
    dto->setArchivedObjects("preferredColors", coders);
}

// Puts the colour in second place and leaves the first alone. With A, B, C below the limit, adding
// X gives A, X, B, C; at the limit X replaces B and gives A, X, C. A colour already in second
// place changes nothing.
void UserPreference::updatePreferredColor(const Color& color) {
    auto colors = preferredColors();
    if (colors.size() > 1 && colors[1] == color) return;
    // Position 1, or the end of a list shorter than two colours.
    std::size_t position = std::min<std::size_t>(1, colors.size());
    // The second test covers lists with no or one colour: there is nothing at that position to
    // replace, so the colour is inserted even if the limit is reached.
    if (static_cast<std::int64_t>(colors.size()) < totalDefaultColors + kExtraColors ||
        position >= colors.size())
        colors.insert(colors.begin() + static_cast<std::ptrdiff_t>(position), color);
    else
        colors[position] = color;
    setPreferredColors(colors);
}

// Recolours existing entries and keeps their order values; the list never grows or shrinks. With
// five stored and three given, the first three change and two stay; given colours beyond the
// stored count are ignored. Pairing follows the archived sequence, not the sorted one.
void UserPreference::updatePreferredColors(const std::vector<Color>& colors) {
    if (colors.empty() || !dto) return;
    auto stored = storedColorCoders();
    for (std::size_t i = 0; i < stored.size() && i < colors.size(); ++i) {
        auto coder = std::make_shared<ColorCoder>();
        coder->order = stored[i]->order;
        coder->color = colors[i];
        stored[i] = coder;
    }
    dto->setArchivedObjects("preferredColors", stored);
}

// ---- downloaded packs

template <class Coder> Array UserPreference::readList(const char* attribute, bool dropNulls) const {
    Array out;
    if (!dto) return out;
    auto bytes = dto->archivedBytes(attribute);
    // The same attribute read with and without nulls gives different lists, so each has its own
    // cache entry.
    const std::string cacheKey = std::string(attribute) + (dropNulls ? "/without-nulls" : "");
    {
        std::lock_guard lock(m_decodedMutex);
        auto it = m_decoded.find(cacheKey);
        // The cached list counts only while the archived bytes are equal, so a write to the
        // attribute needs no explicit clearing of the cache.
        if (it != m_decoded.end() && it->second.bytes == bytes) return it->second.list;
    }
    // Decoding runs without the lock. Two threads may decode the same bytes at once; each then
    // stores its own result under the lock.
    for (auto& entry : sortedByOrder(dto->archivedObjectsForKey<Coder>(attribute))) {
        Dictionary info = entry->serializeIntoInfo();
        // Order has done its work in the sort and is not part of what callers get.
        info.erase("order");
        if (dropNulls)
            for (auto it = info.begin(); it != info.end();)
                it = it->second.isNull() ? info.erase(it) : std::next(it);
        out.push_back(std::move(info));
    }
    std::lock_guard lock(m_decodedMutex);
    m_decoded[cacheKey] = DecodedList{std::move(bytes), out};
    return out;
}

template <class Coder>
void UserPreference::updateList(const char* attribute, const char* nameKey, const Array& packs,
                                const char* secondKey) {
    if (!dto) return;
    auto entries = dto->archivedObjectsForKey<Coder>(attribute);
    // New entries are numbered on from the current count: with three stored and two new packs they
    // get 4 and 5. A skipped pack uses no number.
    long long n = static_cast<long long>(entries.size());
    for (auto& pack : packs) {
        auto info = pack.asDictionary();
        // Items that are not dictionaries are passed over without ending the loop.
        if (!info) continue;
        Value name = pack[nameKey];
        // Exact names: a pack whose name merely contains another's is a different pack.
        auto same =
            vrnkit::VRArray::filterWithType(entries, vrnkit::VRArray::kEqualToOperatorType, nameKey, name);
        // With a second key both values must match for a pack to count as known. A pack without
        // that key is compared as an empty string.
        if (secondKey)
            same = vrnkit::VRArray::filterWithType(same, vrnkit::VRArray::kEqualToOperatorType, secondKey,
                                                   pack.contains(secondKey) ? pack[secondKey] : Value(""));
        if (!same.empty()) continue;
        auto entry = vrnkit::VRObject::initWithInfo<Coder>(*info);
        entry->order = ++n;
        // Added to the list being searched, so a repeat later in the same call is found and
        // skipped too.
        entries.push_back(entry);
    }
    dto->setArchivedObjects(attribute, entries);
}

Array UserPreference::downloadedFonts() const {
    return readList<FontCoder>("downloadedFonts", true);
}
Array UserPreference::downloadedFilterGroups() const {
    return readList<FilterGroupCoder>("downloadedFilterGroups", true);
}
Array UserPreference::downloadedLayouts() const {
    // Nulls are kept here, unlike for fonts and filter groups, so a layout's empty fields stay in
    // its dictionary.
    return readList<LayoutCoder>("downloadedLayouts", false);
}

void UserPreference::updateDownloadedFontsWith(const Array& packs) {
    updateList<FontCoder>("downloadedFonts", "fontName", packs);
}
void UserPreference::updateFilterGroupsWith(const Array& packs) {
    updateList<FilterGroupCoder>("downloadedFilterGroups", "filterGroupName", packs);
}
// Two files in the same folder are both kept; only the same folder with the same file is skipped.
void UserPreference::updateDownloadedLayoutsWith(const Array& packs) {
    // One record per property list of a pack: a pack may hold several.
    updateList<LayoutCoder>("downloadedLayouts", "layoutFolder", packs, "layoutFile");
}

} // namespace tintora
