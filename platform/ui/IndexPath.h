#pragma once
// A position in a sectioned list: section and item (a table's row is the item).

#include <compare>
#include <string>

namespace platform::ui {

struct IndexPath {
    int section = 0;
    int item = 0;
    constexpr IndexPath() = default;
    constexpr IndexPath(int s, int i) : section(s), item(i) {}
    static constexpr IndexPath forItem(int item, int section) { return {section, item}; }
    static constexpr IndexPath forRow(int row, int section) { return {section, row}; }
    int row() const { return item; }
    auto operator<=>(const IndexPath&) const = default;
    std::string description() const {
        return "{" + std::to_string(section) + ", " + std::to_string(item) + "}";
    }
};

} // namespace platform::ui
