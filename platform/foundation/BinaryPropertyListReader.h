#pragma once
// A bounds-checked reader for binary property lists ("bplist00"). Every offset, count
// and reference is checked against the buffer, references may not form cycles, and
// nesting is limited, so hostile files fail with a message instead of crashing. An object
// referred to from several places is built once for each place, so what a document builds is
// limited too: `maxObjects` values and `maxBytes` of strings and data in all, however few
// objects the file itself holds (a chain of arrays each naming the one below twice doubles
// at every level).

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {

class BinaryPropertyListReader {
public:
    static bool looksBinary(const Data& bytes);
    struct Limits {
        int maxDepth;
        std::uint64_t maxObjects;
        std::uint64_t maxBytes;
    };
    static std::optional<Value> read(const Data& bytes, const Limits& limits, std::string* error);

private:
    BinaryPropertyListReader(const Data& bytes, const Limits& limits) : m_bytes(bytes), m_limits(limits) {}
    struct Cost {
        std::uint64_t values = 0, bytes = 0; // 0 values: not measured yet
    };
    Cost cost(std::uint64_t ref, int depth);
    bool build(std::uint64_t payloadBytes);
    bool tooLarge(const std::string& what);
    bool readTrailer();
    std::optional<Value> object(std::uint64_t ref, int depth);
    bool uintAt(std::size_t offset, unsigned size, std::uint64_t& out) const;
    bool countAt(std::size_t& offset, unsigned low, std::uint64_t& count);
    bool refAt(std::size_t offset, std::uint64_t& ref) const;
    bool fail(const std::string& message) {
        if (m_error.empty()) m_error = message;
        return false;
    }

    const Data& m_bytes;
    Limits m_limits;
    std::string m_error;
    bool m_tooLarge = false;
    std::uint64_t m_builtObjects = 0, m_builtBytes = 0;
    unsigned m_offsetSize = 0, m_refSize = 0;
    std::uint64_t m_objectCount = 0, m_topObject = 0, m_offsetTable = 0;
    std::vector<bool> m_inProgress; // objects on the current path, to refuse cycles
    std::vector<Cost> m_costs;      // what each object builds, once measured
};

} // namespace platform::foundation
