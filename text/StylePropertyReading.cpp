/*
 * Reads typed values out of a definition dictionary. Each reader looks its key up through one
 * helper, which treats a value that is no dictionary, a missing key and a null alike as quiet
 * absence, and then checks the type before converting. The list readers share a template that
 * takes the check and the conversion as functions.
 */
#include "text/StylePropertyReading.h"

#include "platform/foundation/Log.h"

namespace tintora::style_reading {

using platform::foundation::Dictionary;
using platform::foundation::Value;

namespace {

void reportWrongType(const char* key, const char* expected) {
    platform::foundation::log::warning(std::string("Style definition key \"") + key + "\" is not " +
                                       expected + "; read as absent");
}

// The result points into the dictionary itself, so it may be used only while dict is alive and
// unchanged.
const Value* present(const Value& dict, const char* key) {
    const Dictionary* d = dict.asDictionary();
    if (!d) return nullptr;
    auto it = d->find(key);
    if (it == d->end() || it->second.isNull()) return nullptr;
    return &it->second;
}

template <class T, class Accept, class Read>
std::optional<std::vector<T>> listOf(const Value& dict, const char* key, const char* expected, Accept accept,
                                     Read read) {
    const Value* v = present(dict, key);
    if (!v) return std::nullopt;
    const auto* array = v->asArray();
    if (!array) {
        reportWrongType(key, expected);
        return std::nullopt;
    }
    std::vector<T> out;
    for (const Value& element : *array) {
        // A bad element costs only itself: a list of 1, a text and 3, read as numbers, gives 1 and
        // 3 with one log line, so later positions shift. If all elements are bad the result is an
        // empty list, which callers can tell from an absent one.
        if (!accept(element)) {
            reportWrongType(key, expected);
            continue;
        }
        out.push_back(read(element));
    }
    return out;
}

} // namespace

std::optional<std::string> text(const Value& dict, const char* key) {
    const Value* v = present(dict, key);
    if (!v) return std::nullopt;
    if (!v->isString()) {
        reportWrongType(key, "a text");
        return std::nullopt;
    }
    return v->toString();
}

std::optional<double> number(const Value& dict, const char* key) {
    const Value* v = present(dict, key);
    if (!v) return std::nullopt;
    if (!v->isNumber()) {
        reportWrongType(key, "a number");
        return std::nullopt;
    }
    return v->toDouble();
}

std::optional<std::int64_t> integer(const Value& dict, const char* key) {
    const Value* v = present(dict, key);
    if (!v) return std::nullopt;
    if (!v->isNumber()) {
        reportWrongType(key, "a number");
        return std::nullopt;
    }
    return v->toInt();
}

// The check asks for a number, so a text such as "true" counts as the wrong type and leaves the
// flag absent rather than false.
std::optional<bool> flag(const Value& dict, const char* key) {
    const Value* v = present(dict, key);
    if (!v) return std::nullopt;
    if (!v->isNumber()) {
        reportWrongType(key, "a boolean");
        return std::nullopt;
    }
    return v->toBool();
}

std::optional<std::vector<std::string>> texts(const Value& dict, const char* key) {
    return listOf<std::string>(
        dict, key, "a list of texts", [](const Value& e) { return e.isString(); },
        [](const Value& e) { return e.toString(); });
}

std::optional<std::vector<double>> numbers(const Value& dict, const char* key) {
    return listOf<double>(
        dict, key, "a list of numbers", [](const Value& e) { return e.isNumber(); },
        [](const Value& e) { return e.toDouble(); });
}

std::optional<std::vector<std::int64_t>> integers(const Value& dict, const char* key) {
    return listOf<std::int64_t>(
        dict, key, "a list of numbers", [](const Value& e) { return e.isNumber(); },
        [](const Value& e) { return e.toInt(); });
}

} // namespace tintora::style_reading
