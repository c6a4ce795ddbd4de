/*
 * Turns font names into faces known to fontconfig and pairs each result with a size and a Pango
 * description. A name is looked up through a cache, registered files, aliases, PostScript names
 * and families, and ends at the system family when none of them matches. The lookup tables are
 * shared by every thread under one mutex, which the public functions take and the lookup helpers
 * expect to be held already. Registering a file or an alias drops cached answers that may have
 * become stale. Vertical metrics are measured on first request, through a Pango context that each
 * thread keeps for itself.
 */
#include "platform/graphics/Font.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

namespace platform::graphics {

const char* const Font::kSystemFamily = "Roboto";

namespace {

struct Resolved {
    std::string family;
    int weight = 400; // OpenType scale, as Pango's
    bool italic = false;
    bool fallback = false;
    std::string file;
};

std::mutex g_fontMutex; // fontconfig's default config is shared by every thread

// Guarded by g_fontMutex: lookups already answered, the faces of registered files by their
// base names, aliases, and the names already reported as missing.
std::map<std::string, Resolved> g_resolvedNames;
std::map<std::string, Resolved> g_registeredFiles;
std::map<std::string, std::string> g_aliases;
std::set<std::string> g_reportedMissing;

// The first face of a listing, read into `out`.
bool readFace(FcFontSet* set, Resolved& out) {
    // An empty listing is how fontconfig reports that nothing matched.
    if (!set || set->nfont <= 0) return false;
    FcPattern* face = set->fonts[0];
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    // A face without a family cannot be asked for later, so it counts as not found and `out` stays
    // untouched. Weight and slant are optional: a missing one keeps the regular or roman default
    // set above.
    if (FcPatternGetString(face, FC_FAMILY, 0, &family) != FcResultMatch) return false;
    FcPatternGetInteger(face, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(face, FC_SLANT, 0, &slant);
    // The strings belong to the pattern, which listFace destroys with its set, so they are copied
    // here.
    out.family = reinterpret_cast<const char*>(family);
    // Fontconfig has its own weight scale: its regular 80 becomes 400 and its bold 200 becomes
    // 700.
    out.weight = FcWeightToOpenType(weight);
    // Oblique faces count as italic too.
    out.italic = slant != FC_SLANT_ROMAN;
    if (FcPatternGetString(face, FC_FILE, 0, &file) == FcResultMatch)
        out.file = reinterpret_cast<const char*>(file);
    return true;
}

bool listFace(const char* object, const std::string& value, Resolved& out) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, object, reinterpret_cast<const FcChar8*>(value.c_str()));
    // The listing returns only the properties named here, so whatever readFace reads must be among
    // them.
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_FILE, nullptr);
    FcFontSet* set = FcFontList(nullptr, pat, os);
    bool found = readFace(set, out);
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    return found;
}

// Call with g_fontMutex held, as for listFace.
bool familyExists(const std::string& family) {
    Resolved ignored;
    return listFace(FC_FAMILY, family, ignored);
}

// A name as a registered file's base name, a PostScript name or a family; no aliases.
bool resolveDirect(const std::string& name, Resolved& r) {
    if (name.empty()) return false;
    // A registered file wins over an installed font of the same name.
    if (auto it = g_registeredFiles.find(name); it != g_registeredFiles.end()) {
        r = it->second;
        return true;
    }
    if (listFace(FC_POSTSCRIPT_NAME, name, r)) return true;
    if (familyExists(name)) {
        // The family's regular face, whichever of its faces fontconfig lists first.
        r = Resolved{};
        // Only the family is filled in, so the weight stays 400, the style upright and the file
        // path empty.
        r.family = name;
        return true;
    }
    return false;
}

// Holds the lock from the cache lookup to the store, so a registration on another thread cannot
// slip in between and leave an outdated answer cached.
Resolved resolve(const std::string& name) {
    std::lock_guard lock(g_fontMutex);
    if (auto it = g_resolvedNames.find(name); it != g_resolvedNames.end()) return it->second;
    Resolved r;
    bool found = false;
    // A registered file's name beats an alias, and an alias beats an installed font of the same
    // name.
    if (auto it = g_registeredFiles.find(name); it != g_registeredFiles.end()) {
        r = it->second;
        found = true;
    } else if (auto alias = g_aliases.find(name); alias != g_aliases.end()) {
        // Aliases go one step deep. With A aliased to B and B to C, asking for A tries B as a
        // file, PostScript name or family and never reaches C.
        found = resolveDirect(alias->second, r);
    }
    // Also reached when an alias leads to no font: the name itself is then tried.
    if (!found) found = resolveDirect(name, r);
    if (!found) {
        r = Resolved{};
        r.family = familyExists(Font::kSystemFamily) ? Font::kSystemFamily : "DejaVu Sans";
        r.fallback = true;
        // The insert succeeds once per name, so the warning appears once even after the cache is
        // cleared and the name falls back again. An empty name falls back silently.
        if (!name.empty() && g_reportedMissing.insert(name).second)
            foundation::log::warning("Font \"" + name + "\" is not available; the system font stands in");
    }
    // Fallbacks are cached as well, which is why registering a font or alias has to remove
    // entries.
    g_resolvedNames[name] = r;
    return r;
}

} // namespace

// Built as const and shared between Font copies; only the metrics change afterwards, and
// metricsOnce guards that single write.
struct Font::Impl {
    std::string requested;
    Resolved resolved;
    double size = 17;
    PangoFontDescription* desc = nullptr;
    mutable std::once_flag metricsOnce;
    mutable double ascender = 0, descender = 0, leading = 0, capHeight = 0, xHeight = 0;

    Impl(std::string name, Resolved r, double pt)
        : requested(std::move(name)), resolved(std::move(r)), size(pt) {
        desc = pango_font_description_new();
        pango_font_description_set_family(desc, resolved.family.c_str());
        pango_font_description_set_weight(desc, static_cast<PangoWeight>(resolved.weight));
        pango_font_description_set_style(desc, resolved.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        // An absolute size is not scaled by the context's resolution. Pango counts in units of
        // 1/PANGO_SCALE, so size 17 is stored as 17 * 1024 = 17408.
        pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    }
    ~Impl() { pango_font_description_free(desc); }
    // The description is a raw owned pointer; a copy would free it twice.
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
};

namespace {
double sanitiseSize(double pt) {
    // Zero, negative sizes, 10000 and above all become 17, and so does NaN, since it fails both
    // comparisons.
    return pt > 0 && pt < 10000 ? pt : 17.0;
}
} // namespace

Font Font::named(const std::string& name, double pointSize) {
    return Font(std::make_shared<const Impl>(name, resolve(name), sanitiseSize(pointSize)));
}

Font Font::systemFont(double pointSize, FontWeight weight) {
    Resolved r = resolve(kSystemFamily);
    // Asking for the system font is never reported as a fallback, even when DejaVu Sans stands in.
    // The changes apply to a copy, not to the cached entry.
    r.fallback = false;
    r.weight = static_cast<int>(weight);
    return Font(std::make_shared<const Impl>(kSystemFamily, r, sanitiseSize(pointSize)));
}

bool Font::registerFontFile(const std::string& path) {
    std::lock_guard lock(g_fontMutex);
    bool ok = FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(path.c_str()));
    if (!ok) return false;
    Resolved face;
    // "Fonts/Foo-Bold.ttf" becomes reachable as "Foo-Bold". A collection gives its base name to
    // the first face listed, and a later file with the same base name replaces the earlier entry.
    if (listFace(FC_FILE, path, face)) g_registeredFiles[std::filesystem::path(path).stem().string()] = face;
    // A name that fell back before may name this file's face now.
    g_resolvedNames.clear();
    // Fonts added after a font map was created are only seen by new maps; existing Pango
    // maps are told to reload.
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(pango_cairo_font_map_get_default()));
    return true;
}

void Font::registerFontAlias(const std::string& alias, const std::string& target) {
    std::lock_guard lock(g_fontMutex);
    g_aliases[alias] = target;
    // Dropping this one entry is enough: aliases are not chained, so no other name's answer
    // depends on it.
    g_resolvedNames.erase(alias);
}

// Takes no lock itself, because registerFontFile and registerFontAlias each lock the non-recursive
// mutex and would deadlock under it.
Font::FolderReport Font::registerFontsInFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    FolderReport report;
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".ttf" || ext == ".otf" || ext == ".ttc") files.push_back(it->path());
    }
    // Covers a folder that cannot be opened and an error part-way through the listing; in both
    // cases nothing gets registered.
    if (ec) {
        report.failed.push_back(folder + ": " + ec.message());
        foundation::log::error("Fonts folder " + foundation::log::quoted(folder) +
                               " cannot be read: " + ec.message());
        return report;
    }
    // Directory order is unspecified. Sorting makes the winner among equal base names predictable:
    // "A.ttf" comes after "A.otf" and replaces it.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        if (registerFontFile(file.string())) {
            report.registered.push_back(file.filename().string());
        } else {
            report.failed.push_back(file.filename().string() + ": not a font file fontconfig can read");
            foundation::log::error("Font file " + foundation::log::quoted(file.filename().string()) + " in " +
                                   foundation::log::quoted(folder) + " cannot be registered");
        }
    }
    const fs::path aliasFile = fs::path(folder) / "FontAliases.plist";
    // The alias file is optional, so its absence is not reported.
    if (fs::exists(aliasFile, ec)) {
        std::string error;
        auto aliases = foundation::PropertyList::readFile(aliasFile, &error);
        const foundation::Dictionary* dict = aliases ? aliases->asDictionary() : nullptr;
        if (!dict) {
            report.failed.push_back("FontAliases.plist: " + (error.empty() ? "not a dictionary" : error));
            foundation::log::error("Font aliases in " + foundation::log::quoted(folder) + " cannot be read");
        } else {
            for (const auto& [alias, target] : *dict) {
                if (!target.isString() || target.toString().empty()) {
                    foundation::log::warning("Font alias " + foundation::log::quoted(alias) +
                                             " names no font; skipped");
                    continue;
                }
                // The target is not checked here; it is looked up when the alias is first
                // requested.
                registerFontAlias(alias, target.toString());
                ++report.aliases;
            }
        }
    }
    return report;
}

// Reuses the resolved face without a new lookup, so fonts registered since then do not change it.
// The metrics are measured afresh for the new size.
Font Font::withSize(double pointSize) const {
    return Font(std::make_shared<const Impl>(m_impl->requested, m_impl->resolved, sanitiseSize(pointSize)));
}

const std::string& Font::requestedName() const {
    return m_impl->requested;
}
const std::string& Font::familyName() const {
    return m_impl->resolved.family;
}
double Font::pointSize() const {
    return m_impl->size;
}
FontWeight Font::weight() const {
    return static_cast<FontWeight>(m_impl->resolved.weight);
}
bool Font::isItalic() const {
    return m_impl->resolved.italic;
}
bool Font::isFallback() const {
    return m_impl->resolved.fallback;
}
// Empty when the name was matched as a family or fell back, because only a listed face supplies a
// path.
const std::string& Font::filePath() const {
    return m_impl->resolved.file;
}
const PangoFontDescription* Font::description() const {
    return m_impl->desc;
}

// Compares what gets drawn, not what was asked for: two missing names that fall back to the same
// family are equal at the same size.
bool Font::operator==(const Font& o) const {
    return m_impl == o.m_impl ||
           (m_impl->resolved.family == o.m_impl->resolved.family &&
            m_impl->resolved.weight == o.m_impl->resolved.weight &&
            m_impl->resolved.italic == o.m_impl->resolved.italic && m_impl->size == o.m_impl->size);
}

// The context stays owned by the thread's holder, so callers must not unref it or hand it to
// another thread.
PangoContext* Font::pangoContext() {
    struct Holder {
        PangoContext* ctx = nullptr;
        Holder() {
            ctx = pango_font_map_create_context(pango_cairo_font_map_get_default());
            cairo_font_options_t* opts = cairo_font_options_create();
            // Unhinted metrics and unrounded glyph positions keep advances fractional, so text
            // widths scale evenly with size.
            cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
            cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
            cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
            pango_cairo_context_set_font_options(ctx, opts);
            cairo_font_options_destroy(opts);
            pango_cairo_context_set_resolution(ctx, 72.0);
            pango_context_set_round_glyph_positions(ctx, FALSE);
        }
        ~Holder() { g_object_unref(ctx); }
    };
    thread_local Holder holder;
    return holder.ctx;
}

// The first caller measures while concurrent callers wait; later calls return at once.
void Font::loadMetrics() const {
    std::call_once(m_impl->metricsOnce, [this] {
        const Impl& d = *m_impl;
        PangoContext* ctx = pangoContext();
        PangoFont* font = pango_font_map_load_font(pango_context_get_font_map(ctx), ctx, d.desc);
        if (!font) {
            // Without a font, size 20 gives ascender 16 and descender -4, hence a line height of
            // 20; the other metrics stay 0.
            d.ascender = d.size * 0.8;
            d.descender = -d.size * 0.2;
            return;
        }
        PangoFontMetrics* m = pango_font_get_metrics(font, nullptr);
        d.ascender = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
        // Pango reports descent as a positive distance; it is stored negative, below the baseline,
        // as lineHeight expects.
        d.descender = -pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
        pango_font_metrics_unref(m);
        // Owned by the Pango font, so it is not released here and must not be used after the unref
        // below.
        hb_font_t* hb = pango_font_get_hb_font(font);
        if (hb) {
            int xs = 0, ys = 0;
            // For size 17 and a vertical scale of 17408, a position of 12288 becomes 12 points. A
            // zero scale makes the unit 0 instead of dividing by zero.
            hb_font_get_scale(hb, &xs, &ys);
            // hb positions are in the font's scale; Pango sets it to the size in Pango units.
            double unit = ys != 0 ? d.size / ys : 0;
            hb_position_t v = 0;
            if (hb_ot_metrics_get_position(hb, HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP, &v))
                d.leading = v * unit;
            if (hb_ot_metrics_get_position(hb, HB_OT_METRICS_TAG_CAP_HEIGHT, &v)) d.capHeight = v * unit;
            if (hb_ot_metrics_get_position(hb, HB_OT_METRICS_TAG_X_HEIGHT, &v)) d.xHeight = v * unit;
            // Older faces leave these out of their OS/2 table: measure "H" and "x" instead.
            auto inkTop = [&](hb_codepoint_t ch) {
                hb_codepoint_t glyph = 0;
                hb_glyph_extents_t ext{};
                if (hb_font_get_nominal_glyph(hb, ch, &glyph) && hb_font_get_glyph_extents(hb, glyph, &ext))
                    return ext.y_bearing * unit;
                return 0.0;
            };
            // Also replaces a stored height of zero. A face without the glyph leaves the value at
            // 0.
            if (d.capHeight <= 0) d.capHeight = inkTop('H');
            if (d.xHeight <= 0) d.xHeight = inkTop('x');
        }
        g_object_unref(font);
    });
}

double Font::ascender() const {
    loadMetrics();
    return m_impl->ascender;
}
double Font::descender() const {
    loadMetrics();
    return m_impl->descender;
}
double Font::leading() const {
    loadMetrics();
    return m_impl->leading;
}
double Font::lineHeight() const {
    loadMetrics();
    // Subtracting the negative descender adds its depth: 16 - (-4) + 2 = 22.
    return m_impl->ascender - m_impl->descender + m_impl->leading;
}
double Font::capHeight() const {
    loadMetrics();
    return m_impl->capHeight;
}
double Font::xHeight() const {
    loadMetrics();
    return m_impl->xHeight;
}

} // namespace platform::graphics
