#pragma once
// Property lists (XML and binary) as Values. Integers stay integers, reals stay reals,
// <date> reads as Date and <data> as Data. Reading never trusts the input: anything
// malformed, nested deeper than kMaxDepth, larger than kMaxBytes or building more than
// kMaxObjects values (a binary list may name one object from many places, and each place
// builds it again) gives nullopt with a message. Null and in-memory objects have no plist form and are left
// out when writing.

#include "platform/foundation/Value.h"

#include <filesystem>
#include <optional>
#include <string>

namespace platform::foundation {

class PropertyList {
public:
    enum class Format { XML, Binary };
    static constexpr int kMaxDepth = 512;
    static constexpr std::size_t kMaxBytes = 256u << 20;
    // Far above any list the app reads (the largest layout template holds three thousand
    // values), and a hundred megabytes or so at most while a document is built and refused.
    static constexpr std::uint64_t kMaxObjects = 1u << 20;

    static std::optional<Value> read(const Data& bytes, std::string* error = nullptr,
                                     Format* format = nullptr);
    static std::optional<Value> readFile(const std::filesystem::path& path, std::string* error = nullptr);

    // nullopt when the value cannot be written (only when it nests deeper than kMaxDepth).
    static std::optional<Data> write(const Value& value, Format format = Format::XML);
    // Written atomically; false with `error` on failure.
    static bool writeFile(const std::filesystem::path& path, const Value& value, Format format = Format::XML,
                          std::string* error = nullptr);
};

} // namespace platform::foundation
