#pragma once
// A dynamic value: the shape of property lists, user defaults, keyed archives, JSON
// documents and the dictionary-backed model objects. Dictionaries keep their keys
// sorted; arrays keep their order. `Object` carries an opaque shared object (an image,
// a picked item) for in-memory dictionaries such as routing info; it never serialises.

#include <any>
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::foundation {

class Value;
using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value>;
using Data = std::vector<std::uint8_t>;

// Seconds since 1970-01-01 00:00:00 UTC.
struct Date {
    double secondsSince1970 = 0;
    bool operator==(const Date&) const = default;
    auto operator<=>(const Date&) const = default;
};

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary, Object };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_v(b) {}
    Value(int i) : m_v(static_cast<std::int64_t>(i)) {}
    Value(long i) : m_v(static_cast<std::int64_t>(i)) {}
    Value(long long i) : m_v(static_cast<std::int64_t>(i)) {}
    Value(unsigned i) : m_v(static_cast<std::int64_t>(i)) {}
    Value(unsigned long i) : m_v(static_cast<std::int64_t>(i)) {}
    Value(unsigned long long i) : m_v(static_cast<std::int64_t>(i)) {}
    Value(double d) : m_v(d) {}
    Value(float f) : m_v(static_cast<double>(f)) {}
    Value(const char* s) : m_v(std::string(s)) {}
    Value(std::string s) : m_v(std::move(s)) {}
    Value(std::string_view s) : m_v(std::string(s)) {}
    Value(Data d) : m_v(std::move(d)) {}
    Value(Date d) : m_v(d) {}
    Value(Array a) : m_v(std::move(a)) {}
    Value(Dictionary d) : m_v(std::move(d)) {}
    // Wraps any shared object. Read it back with `object<T>()`.
    template <class T> static Value fromObject(std::shared_ptr<T> p) {
        Value v;
        v.m_v = std::any(std::move(p));
        return v;
    }

    Type type() const { return static_cast<Type>(m_v.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isObject() const { return type() == Type::Object; }

    // Lenient readers in the manner of the platform's value accessors: numbers convert
    // between each other, numeric strings parse, anything else gives the zero value.
    bool toBool() const;
    std::int64_t toInt() const;
    double toDouble() const;
    std::string toString() const; // numbers are formatted; other kinds give ""

    // Strict accessors: nullptr when the value is of another kind.
    const std::string* asString() const { return std::get_if<std::string>(&m_v); }
    const Data* asData() const { return std::get_if<Data>(&m_v); }
    const Date* asDate() const { return std::get_if<Date>(&m_v); }
    const Array* asArray() const { return std::get_if<Array>(&m_v); }
    Array* asArray() { return std::get_if<Array>(&m_v); }
    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&m_v); }
    Dictionary* asDictionary() { return std::get_if<Dictionary>(&m_v); }

    template <class T> std::shared_ptr<T> object() const {
        if (auto a = std::get_if<std::any>(&m_v)) {
            if (auto p = std::any_cast<std::shared_ptr<T>>(a)) return *p;
        }
        return nullptr;
    }

    // Dictionary member lookup; a missing key (or a non-dictionary) gives a shared null.
    const Value& operator[](const std::string& key) const;
    // Makes this value a dictionary when it is null, then inserts.
    Value& operator[](const std::string& key);
    bool contains(const std::string& key) const;
    std::size_t size() const; // elements of an array or dictionary, else 0

    bool operator==(const Value& other) const;

    static const Value& null();

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Data, Date, Array, Dictionary,
                 std::any>
        m_v;
};

// A readable description (JSON-like, with data and dates marked), also used by test
// frameworks to print values in failure messages.
std::string describe(const Value& value);
void PrintTo(const Value& value, std::ostream* os);

} // namespace platform::foundation
