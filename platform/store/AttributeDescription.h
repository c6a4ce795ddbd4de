#pragma once
// One attribute of an entity: its name, its kind and whether it is indexed in the file.
//
// The kind decides what a value becomes when it is set (the "stored" form) and what a
// reader gets back:
//   String          text                         unset reads as ""
//   Integer16/32/64 signed integer, range-checked unset reads as 0
//   Float           single precision on write    unset reads as 0.0
//   Double          double precision             unset reads as 0.0
//   DoubleAsFloat   kept at double precision, read back through single precision
//   Boolean         true/false                   unset reads as false
//   Date            a foundation Date            unset reads as null (there is no "zero date")
//   Binary          raw bytes                    unset reads as empty data
//   Archived        a value tree kept as a keyed archive; unset reads as null
// Setting null clears an attribute back to unset.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace platform::store {

enum class AttributeType {
    String,
    Integer16,
    Integer32,
    Integer64,
    Float,
    Double,
    DoubleAsFloat,
    Boolean,
    Date,
    Binary,
    Archived,
};

class AttributeDescription {
public:
    AttributeDescription(std::string name, AttributeType type, bool indexed = false)
        : m_name(std::move(name)), m_type(type), m_indexed(indexed) {}

    const std::string& name() const { return m_name; }
    AttributeType type() const { return m_type; }
    bool isIndexed() const { return m_indexed; }

    static const char* typeName(AttributeType type);
    // The SQLite column type that holds the kind.
    static const char* columnType(AttributeType type);

    // The stored form of `value` for this kind, or nullopt with a message when the value
    // cannot be held (text into a number, a value out of a 16-bit range, NaN, ...).
    std::optional<foundation::Value> storedValue(const foundation::Value& value,
                                                 std::string* error = nullptr) const;
    // What a reader sees for a stored value (null = unset).
    foundation::Value readValue(const foundation::Value& stored) const;
    // Order of two stored values of this kind, unset first; the same order SQLite gives
    // the columns. Archived values have no order.
    static int compareStored(const foundation::Value& a, const foundation::Value& b);
    bool isSortable() const { return m_type != AttributeType::Archived; }
    bool isComparable() const { return m_type != AttributeType::Archived; }

private:
    std::string m_name;
    AttributeType m_type;
    bool m_indexed;
};

} // namespace platform::store
