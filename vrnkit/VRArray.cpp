/*
 * Sorts and filters lists by a value found through a dotted key path. Both operations resolve the
 * path for an element first, then hand the value to compare or matches, so the list overloads here
 * and the templates in the header share one set of rules. No state is kept.
 */
#include "vrnkit/VRArray.h"

namespace vrnkit {

namespace {
// "detail.name" gives {"detail", "name"}. An empty path gives one empty part, so the result is
// never empty and callers may take front().
std::vector<std::string> splitPath(const std::string& keyPath) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        auto dot = keyPath.find('.', start);
        parts.push_back(keyPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

Value step(const Value& v, const std::string& key) {
    if (v.isDictionary()) return v[key];
    if (auto object = v.object<VRObject>()) return object->valueForKey(key);
    return Value();
}
} // namespace

Value VRArray::valueAtKeyPath(const Value& element, const std::string& keyPath) {
    Value v = element;
    for (auto& key : splitPath(keyPath))
        v = step(v, key);
    return v;
}

// The first step is taken on the object itself because it is not wrapped in a Value; the remaining
// steps work on Values.
Value VRArray::valueAtKeyPath(const VRObject& object, const std::string& keyPath) {
    auto parts = splitPath(keyPath);
    Value v = object.valueForKey(parts.front());
    for (std::size_t i = 1; i < parts.size(); ++i)
        v = step(v, parts[i]);
    return v;
}

// Values of mixed kinds fall through to the text comparison, where "10" comes before "9".
int VRArray::compare(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (a.isNumber() && b.isNumber()) {
        double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (auto da = a.asDate(), db = b.asDate(); da && db) return *da < *db ? -1 : (*db < *da ? 1 : 0);
    std::string x = a.toString(), y = b.toString();
    return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
}

// Containment is case-sensitive and needs text on both sides, so a number never contains anything.
bool VRArray::matches(const Value& candidate, int type, const Value& value) {
    switch (type) {
    case kContainsOperatorType: {
        if (!candidate.isString() || !value.isString()) return false;
        return candidate.asString()->find(*value.asString()) != std::string::npos;
    }
    case kEqualToOperatorType:
        if (candidate.isNumber() && value.isNumber()) return candidate.toDouble() == value.toDouble();
        return candidate == value;
    default:
        return false;
    }
}

Array VRArray::sortForKeyPath(Array list, const std::string& keyPath, bool assecding) {
    // Both directions use a strict test, as std::stable_sort requires; equal elements therefore
    // keep their incoming order in descending sorts too.
    std::stable_sort(list.begin(), list.end(), [&](const Value& a, const Value& b) {
        int c = compare(valueAtKeyPath(a, keyPath), valueAtKeyPath(b, keyPath));
        return assecding ? c < 0 : c > 0;
    });
    return list;
}

Array VRArray::filterWithType(const Array& list, int type, const std::string& keyPath, const Value& value) {
    Array out;
    for (auto& e : list)
        if (matches(valueAtKeyPath(e, keyPath), type, value)) out.push_back(e);
    return out;
}

} // namespace vrnkit
