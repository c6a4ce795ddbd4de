#pragma once
// The framework's array helpers over lists of model objects and lists of dictionaries.
// A key path is one key or several joined by dots ("detail.name"); a step through
// something other than a dictionary or model object gives null.

#include "vrnkit/VRObject.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vrnkit {

class VRArray {
public:
    // The predicate-operator type the framework uses for "contains" (text containment).
    static constexpr int kContainsOperatorType = 99;
    // The type for exact equality.
    static constexpr int kEqualToOperatorType = 4;

    static Value valueAtKeyPath(const Value& element, const std::string& keyPath);
    static Value valueAtKeyPath(const VRObject& object, const std::string& keyPath);

    // Ascending (or descending) by the value at the key path; numbers compare as numbers,
    // texts as texts, nulls first. Stable.
    template <class T>
    static std::vector<std::shared_ptr<T>> sortForKeyPath(std::vector<std::shared_ptr<T>> list,
                                                          const std::string& keyPath, bool assecding) {
        std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
            int c = compare(valueAtKeyPath(*a, keyPath), valueAtKeyPath(*b, keyPath));
            return assecding ? c < 0 : c > 0;
        });
        return list;
    }
    static Array sortForKeyPath(Array list, const std::string& keyPath, bool assecding);

    // The elements whose value at the key path matches `value`: type 99 = the text contains
    // it; 4 = equal. Any other type gives an empty list.
    template <class T>
    static std::vector<std::shared_ptr<T>> filterWithType(const std::vector<std::shared_ptr<T>>& list,
                                                          int type, const std::string& keyPath,
                                                          const Value& value) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& e : list)
            if (e && matches(valueAtKeyPath(*e, keyPath), type, value)) out.push_back(e);
        return out;
    }
    static Array filterWithType(const Array& list, int type, const std::string& keyPath, const Value& value);

    // The exchange sort the maker's lists are ordered by (the tool bar's tools, the collage
    // shapes): for every i, for every j after it, the two swap when `precedes(list[j],
    // list[i])`. Not stable: elements that compare equal may end in another order than they
    // came, and numbers that follow from the order (shape numbers) depend on exactly this.
    template <class T, class Precedes> static void exchangeSort(std::vector<T>& list, Precedes precedes) {
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t j = i + 1; j < list.size(); ++j)
                if (precedes(list[j], list[i])) std::swap(list[i], list[j]);
    }

    static int compare(const Value& a, const Value& b);
    static bool matches(const Value& candidate, int type, const Value& value);
};

} // namespace vrnkit
