#pragma once
// A font: a face picked by name at a size in points, resolved through fontconfig. A name is
// tried, in order, as the base name of a registered font file ("BebasNeue-Bold" for
// BebasNeue-Bold.otf, whatever the face calls itself), as an alias registered for another
// name, as a face's PostScript name ("DejaVuSans-Bold") and as a family ("DejaVu Sans").
// Unknown names fall back to the system font, so a font always draws; each unknown name is
// logged once, at warning level. Metrics are in points and follow the platform's signs: the
// ascender is positive, the descender negative.

#include <memory>
#include <string>
#include <vector>

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoContext PangoContext;

namespace platform::graphics {

enum class FontWeight { Light = 300, Regular = 400, Medium = 500, Semibold = 600, Bold = 700, Heavy = 800 };

class Font {
public:
    // The font used when a name is unknown, and by systemFont().
    static const char* const kSystemFamily;

    // `name` is a family ("DejaVu Sans", "Quicksand") or a face's PostScript name
    // ("DejaVuSans-Bold", "Roboto-Italic"). Unknown names give the system font at that size.
    static Font named(const std::string& name, double pointSize);
    static Font systemFont(double pointSize, FontWeight weight = FontWeight::Regular);
    static Font boldSystemFont(double pointSize) { return systemFont(pointSize, FontWeight::Bold); }
    // Makes a font file's faces available to this process, by their names and by the file's
    // base name. Names looked up before stay resolved no longer: the next lookup sees the file.
    static bool registerFontFile(const std::string& path);
    // `alias` resolves as `target` does (a file base name, PostScript name or family).
    static void registerFontAlias(const std::string& alias, const std::string& target);

    // What registering a folder did: the files taken, the files refused (with the reason) and
    // the aliases read.
    struct FolderReport {
        std::vector<std::string> registered;
        std::vector<std::string> failed; // "<file>: <reason>"
        std::size_t aliases = 0;
        bool ok() const { return failed.empty(); }
    };
    // Registers every .ttf, .otf and .ttc file directly in `folder`, then the aliases of its
    // "FontAliases.plist" (a dictionary alias -> target name) when present. Each failure is
    // logged with the file's name and listed in the report; the other files still register.
    static FolderReport registerFontsInFolder(const std::string& folder);

    Font() : Font(systemFont(17)) {}
    Font withSize(double pointSize) const;

    const std::string& requestedName() const;
    const std::string& familyName() const;
    double pointSize() const;
    FontWeight weight() const;
    bool isItalic() const;
    bool isFallback() const; // the name was not found and the system font stands in
    // The font file of the face the name resolved to (empty when fontconfig names none).
    const std::string& filePath() const;

    double ascender() const;
    double descender() const;  // negative
    double leading() const;    // the face's line gap
    double lineHeight() const; // ascender - descender + leading
    double capHeight() const;
    double xHeight() const;

    // Pango's description of this font (absolute size in points = user-space units).
    const PangoFontDescription* description() const;
    // The calling thread's Pango context for measuring and laying out text: no hinting of
    // metrics, so sizes do not depend on the scale the text is drawn at.
    static PangoContext* pangoContext();

    bool operator==(const Font& o) const;

private:
    struct Impl;
    explicit Font(std::shared_ptr<const Impl> impl) : m_impl(std::move(impl)) {}
    void loadMetrics() const;
    std::shared_ptr<const Impl> m_impl;
};

} // namespace platform::graphics
