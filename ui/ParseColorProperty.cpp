/*
 * Turns a packaged property list into colour swatches, going from the file to its root value to
 * one dictionary per swatch. Problems with the file or its outer structure give an empty list,
 * while a gap inside a swatch leaves just that field empty or unset.
 */
#include "ui/ParseColorProperty.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

namespace tintora {

using namespace platform::foundation;

std::shared_ptr<ColorProperty> ParseColorProperty::parseColorProperty(const Dictionary& swatch) {
    auto p = std::make_shared<ColorProperty>();
    auto text = [&](const char* key) {
        auto it = swatch.find(key);
        return it != swatch.end() ? it->second.toString() : std::string();
    };
    // Keeps a missing or null entry apart from a real 0, which is a valid channel value.
    auto number = [&](const char* key) -> std::optional<float> {
        auto it = swatch.find(key);
        if (it == swatch.end() || it->second.isNull()) return std::nullopt;
        return float(it->second.toDouble());
    };
    p->strColorImageName = text("ColorImageName");
    p->strColorThumbImageName = text("ColorThumbImageName");
    p->flRValueInverse = number("RValueInverse");
    p->flGValueInverse = number("GValueInverse");
    p->flBValueInverse = number("BValueInverse");
    p->flAValueInverse = number("AValueInverse");
    // The colour needs all four channels. If only the alpha entry is missing, the colour becomes
    // white, while the three values that were read stay in their own fields.
    if (p->flRValueInverse && p->flGValueInverse && p->flBValueInverse && p->flAValueInverse)
        p->colorInverse = platform::graphics::Color(*p->flRValueInverse, *p->flGValueInverse,
                                                    *p->flBValueInverse, *p->flAValueInverse);
    else
        p->colorInverse = platform::graphics::Color::white();
    return p;
}

std::vector<std::shared_ptr<ColorProperty>> ParseColorProperty::parseRoot(const Value& root) {
    std::vector<std::shared_ptr<ColorProperty>> out;
    auto dict = root.asDictionary();
    if (!dict) return out;
    auto it = dict->find("ColorProperties");
    if (it == dict->end() || !it->second.asArray()) return out;
    for (auto& e : *it->second.asArray())
        if (auto d = e.asDictionary()) out.push_back(parseColorProperty(*d));
    return out;
}

std::vector<std::shared_ptr<ColorProperty>>
ParseColorProperty::parseAllColorPropertiesFromPlist(const std::string& name) {
    const std::string path = Bundle::main().pathForResource(name, "plist");
    if (path.empty()) {
        log::error("Colour list " + name + ".plist is missing");
        return {};
    }
    std::string error;
    auto root = PropertyList::readFile(path, &error);
    if (!root) {
        log::error("Colour list " + name + ".plist cannot be read: " + error);
        return {};
    }
    auto out = parseRoot(*root);
    // A readable file without the expected array also gets here and logs a count of 0.
    log::debug("Colour properties read: " + std::to_string(out.size()));
    return out;
}

} // namespace tintora
