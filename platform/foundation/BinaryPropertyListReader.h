#pragma once
// A bounds-checked reader for binary property lists ("bplist00"). Every offset, count
// and reference is checked against the buffer, references may not form cycles, and
// nesting is limited, so hostile files fail with a message instead of crashing.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {

class BinaryPropertyListReader {
public:
    static bool looksBinary(const Data& bytes);
    static std::optional<Value> read(const Data& bytes, int maxDepth, std::string* error);

private:
    BinaryPropertyListReader(const Data& bytes, int maxDepth) : m_bytes(bytes), m_maxDepth(maxDepth) {}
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
    int m_maxDepth;
    std::string m_error;
    unsigned m_offsetSize = 0, m_refSize = 0;
    std::uint64_t m_objectCount = 0, m_topObject = 0, m_offsetTable = 0;
    std::vector<bool> m_inProgress; // objects on the current path, to refuse cycles
};

} // namespace platform::foundation
