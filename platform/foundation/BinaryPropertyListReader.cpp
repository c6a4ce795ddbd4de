#include "platform/foundation/BinaryPropertyListReader.h"

#include "platform/foundation/Utf8.h"

#include <algorithm>
#include <cstring>

namespace platform::foundation {

namespace {
constexpr double kBinaryPlistReferenceDate = 978307200.0; // 2001-01-01 00:00:00 UTC
constexpr std::size_t kHeader = 8, kTrailer = 32;

} // namespace

bool BinaryPropertyListReader::looksBinary(const Data& bytes) {
    return bytes.size() >= 8 && std::memcmp(bytes.data(), "bplist0", 7) == 0;
}

std::optional<Value> BinaryPropertyListReader::read(const Data& bytes, const Limits& limits,
                                                    std::string* error) {
    BinaryPropertyListReader reader(bytes, limits);
    std::optional<Value> v;
    if (reader.readTrailer()) {
        // Measured first, so a document that would build too much is refused before it
        // builds anything; building counts again, so nothing past the limits is built
        // whatever the measure said.
        const Cost whole = reader.cost(reader.m_topObject, 0);
        reader.m_error.clear(); // what is malformed is said when it is built
        if (whole.values > limits.maxObjects)
            reader.tooLarge(std::to_string(limits.maxObjects) + " values");
        else if (whole.bytes > limits.maxBytes)
            reader.tooLarge(std::to_string(limits.maxBytes >> 20) + " MB of strings and data");
        else
            v = reader.object(reader.m_topObject, 0);
    }
    if (!v && error)
        *error =
            reader.m_tooLarge ? reader.m_error : "the binary property list is malformed: " + reader.m_error;
    return v;
}

// One more value (with `payloadBytes` of string or data) is about to be built: false once the
// document has built all it may.
bool BinaryPropertyListReader::build(std::uint64_t payloadBytes) {
    if (++m_builtObjects > m_limits.maxObjects)
        return tooLarge(std::to_string(m_limits.maxObjects) + " values");
    if (payloadBytes > m_limits.maxBytes - std::min(m_builtBytes, m_limits.maxBytes))
        return tooLarge(std::to_string(m_limits.maxBytes >> 20) + " MB of strings and data");
    m_builtBytes += payloadBytes;
    return true;
}

bool BinaryPropertyListReader::tooLarge(const std::string& what) {
    m_tooLarge = m_error.empty();
    return fail("the property list expands to more than " + what);
}

// What `ref` builds, itself and all it names (each naming counts), without building it.
// Each object is measured once and its cost kept, so a document naming objects many times
// is measured in one walk of its objects. Sums stop just past the limits. What is malformed
// (a cycle, a bad offset, too deep) counts as one value here: building it says why.
BinaryPropertyListReader::Cost BinaryPropertyListReader::cost(std::uint64_t ref, int depth) {
    const Cost leaf{1, 0};
    if (depth > m_limits.maxDepth || ref >= m_objectCount || m_inProgress[ref]) return leaf;
    if (m_costs[ref].values) return m_costs[ref];
    std::uint64_t start = 0;
    uintAt(static_cast<std::size_t>(m_offsetTable + ref * m_offsetSize), m_offsetSize, start);
    const std::size_t end = m_bytes.size() - kTrailer;
    if (start < kHeader || start >= end) return leaf;
    std::size_t pos = static_cast<std::size_t>(start);
    const std::uint8_t marker = m_bytes[pos++];
    const unsigned type = marker >> 4, low = marker & 0xF;
    Cost c = leaf;
    std::uint64_t count = 0;
    if ((type == 0x4 || type == 0x5 || type == 0x6) && countAt(pos, low, count)) {
        c.bytes = type == 0x6 ? std::min(count, m_limits.maxBytes) * 3 : count;
    } else if ((type == 0xA || type == 0xD) && countAt(pos, low, count) && count <= end && pos <= end) {
        const std::uint64_t refs = type == 0xD ? count * 2 : count;
        if (refs * m_refSize <= end - pos) {
            auto add = [](std::uint64_t a, std::uint64_t b, std::uint64_t cap) {
                return b > cap - std::min(a, cap) ? cap : a + b;
            };
            const std::uint64_t valueCap = m_limits.maxObjects + 1, byteCap = m_limits.maxBytes + 1;
            m_inProgress[ref] = true;
            for (std::uint64_t i = 0; i < refs && (c.values < valueCap || c.bytes < byteCap); ++i) {
                std::uint64_t r = 0;
                refAt(pos + i * m_refSize, r);
                const Cost child = cost(r, depth + 1);
                c.values = add(c.values, child.values, valueCap);
                c.bytes = add(c.bytes, child.bytes, byteCap);
            }
            m_inProgress[ref] = false;
        }
    }
    m_costs[ref] = c;
    return c;
}

bool BinaryPropertyListReader::uintAt(std::size_t offset, unsigned size, std::uint64_t& out) const {
    if (size == 0 || size > 8 || offset > m_bytes.size() || m_bytes.size() - offset < size) return false;
    out = 0;
    for (unsigned i = 0; i < size; ++i)
        out = (out << 8) | m_bytes[offset + i];
    return true;
}

bool BinaryPropertyListReader::readTrailer() {
    if (m_bytes.size() < kHeader + kTrailer + 1) return fail("too short");
    std::size_t t = m_bytes.size() - kTrailer;
    m_offsetSize = m_bytes[t + 6];
    m_refSize = m_bytes[t + 7];
    uintAt(t + 8, 8, m_objectCount);
    uintAt(t + 16, 8, m_topObject);
    uintAt(t + 24, 8, m_offsetTable);
    if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
        return fail("bad integer sizes");
    if (m_objectCount == 0 || m_topObject >= m_objectCount) return fail("bad object count");
    if (m_offsetTable < kHeader || m_offsetTable > t) return fail("bad offset table position");
    if ((t - m_offsetTable) / m_offsetSize < m_objectCount) return fail("offset table runs past its end");
    // Every object a writer stores is named, so more objects than values may be built is
    // too large already (and keeps the table of costs small).
    if (m_objectCount > m_limits.maxObjects) return tooLarge(std::to_string(m_limits.maxObjects) + " values");
    m_inProgress.assign(m_objectCount, false);
    m_costs.assign(m_objectCount, Cost{});
    return true;
}

bool BinaryPropertyListReader::refAt(std::size_t offset, std::uint64_t& ref) const {
    return uintAt(offset, m_refSize, ref);
}

// The length of a container or string: the marker's low nibble, or an integer object
// that follows when the nibble is 0xF.
bool BinaryPropertyListReader::countAt(std::size_t& offset, unsigned low, std::uint64_t& count) {
    if (low != 0xF) {
        count = low;
        return true;
    }
    if (offset >= m_bytes.size()) return fail("truncated length");
    std::uint8_t marker = m_bytes[offset];
    if ((marker >> 4) != 0x1 || (marker & 0xF) > 3) return fail("bad length marker");
    unsigned size = 1u << (marker & 0xF);
    if (!uintAt(offset + 1, size, count)) return fail("truncated length");
    offset += 1 + size;
    return true;
}

std::optional<Value> BinaryPropertyListReader::object(std::uint64_t ref, int depth) {
    if (depth > m_limits.maxDepth) {
        fail("nested too deeply");
        return std::nullopt;
    }
    if (ref >= m_objectCount) {
        fail("reference out of range");
        return std::nullopt;
    }
    if (m_inProgress[ref]) {
        fail("an object contains itself");
        return std::nullopt;
    }
    std::uint64_t start = 0;
    uintAt(static_cast<std::size_t>(m_offsetTable + ref * m_offsetSize), m_offsetSize, start);
    std::size_t end = m_bytes.size() - kTrailer;
    if (start < kHeader || start >= end) {
        fail("object offset out of range");
        return std::nullopt;
    }
    std::size_t pos = static_cast<std::size_t>(start);
    std::uint8_t marker = m_bytes[pos++];
    unsigned type = marker >> 4, low = marker & 0xF;
    auto available = [&](std::uint64_t n) { return pos <= end && n <= end - pos; };
    // Strings and data are counted by their size below; everything else here.
    if (type != 0x4 && type != 0x5 && type != 0x6 && !build(0)) return std::nullopt;

    switch (type) {
    case 0x0:
        if (marker == 0x08) return Value(false);
        if (marker == 0x09) return Value(true);
        if (marker == 0x00) return Value();
        break;
    case 0x1: { // 1, 2, 4 or 8 bytes signed big-endian; 16 bytes keeps the low 64 bits
        if (low > 4) break;
        unsigned size = 1u << low;
        if (!available(size)) break;
        std::uint64_t v = 0;
        uintAt(pos + (size == 16 ? 8 : 0), size == 16 ? 8 : size, v);
        // Shorter integers are unsigned; eight bytes are two's complement.
        return Value(static_cast<std::int64_t>(v));
    }
    case 0x2: {
        if (low != 2 && low != 3) break;
        unsigned size = 1u << low;
        std::uint64_t bits = 0;
        if (!uintAt(pos, size, bits)) break;
        if (size == 4) {
            float f;
            auto b32 = static_cast<std::uint32_t>(bits);
            std::memcpy(&f, &b32, 4);
            return Value(static_cast<double>(f));
        }
        double d;
        std::memcpy(&d, &bits, 8);
        return Value(d);
    }
    case 0x3: {
        std::uint64_t bits = 0;
        if (marker != 0x33 || !uintAt(pos, 8, bits)) break;
        double d;
        std::memcpy(&d, &bits, 8);
        return Value(Date{kBinaryPlistReferenceDate + d});
    }
    case 0x4:
    case 0x5:
    case 0x6: {
        std::uint64_t count = 0;
        if (!countAt(pos, low, count)) return std::nullopt;
        std::uint64_t size = type == 0x6 ? count * 2 : count;
        if (count > end || !available(size)) break;
        // UTF-16 text takes at most three bytes a unit once it is UTF-8.
        if (!build(type == 0x6 ? count * 3 : size)) return std::nullopt;
        auto first = m_bytes.begin() + static_cast<std::ptrdiff_t>(pos);
        if (type == 0x4) return Value(Data(first, first + static_cast<std::ptrdiff_t>(size)));
        if (type == 0x5) return Value(std::string(first, first + static_cast<std::ptrdiff_t>(size)));
        std::string out;
        for (std::uint64_t i = 0; i < count; ++i) {
            std::uint32_t unit = (m_bytes[pos + 2 * i] << 8) | m_bytes[pos + 2 * i + 1];
            if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count) {
                std::uint32_t next = (m_bytes[pos + 2 * i + 2] << 8) | m_bytes[pos + 2 * i + 3];
                if (next >= 0xDC00 && next < 0xE000) {
                    utf8::append(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                    ++i;
                    continue;
                }
            }
            if (unit >= 0xD800 && unit < 0xE000) unit = 0xFFFD; // a lone surrogate
            utf8::append(out, unit);
        }
        return Value(std::move(out));
    }
    case 0x8: { // UID, as used by keyed archives
        std::uint64_t v = 0;
        if (!uintAt(pos, low + 1, v)) break;
        return Value(static_cast<std::int64_t>(v));
    }
    case 0xA:
    case 0xD: {
        std::uint64_t count = 0;
        if (!countAt(pos, low, count)) return std::nullopt;
        std::uint64_t refs = type == 0xD ? count * 2 : count;
        if (count > end || !available(refs * m_refSize)) break;
        m_inProgress[ref] = true;
        std::optional<Value> result;
        if (type == 0xA) {
            Array out;
            out.reserve(static_cast<std::size_t>(count));
            bool ok = true;
            for (std::uint64_t i = 0; i < count && ok; ++i) {
                std::uint64_t r = 0;
                refAt(pos + i * m_refSize, r);
                auto v = object(r, depth + 1);
                if (!v)
                    ok = false;
                else
                    out.push_back(std::move(*v));
            }
            if (ok) result = Value(std::move(out));
        } else {
            Dictionary out;
            bool ok = true;
            for (std::uint64_t i = 0; i < count && ok; ++i) {
                std::uint64_t kr = 0, vr = 0;
                refAt(pos + i * m_refSize, kr);
                refAt(pos + (count + i) * m_refSize, vr);
                auto k = object(kr, depth + 1);
                if (!k || !k->isString()) {
                    ok = fail("a dictionary key is not a string");
                    break;
                }
                auto v = object(vr, depth + 1);
                if (!v)
                    ok = false;
                else
                    out.insert_or_assign(*k->asString(), std::move(*v));
            }
            if (ok) result = Value(std::move(out));
        }
        m_inProgress[ref] = false;
        return result;
    }
    default:
        break;
    }
    fail("bad object at offset " + std::to_string(start));
    return std::nullopt;
}

} // namespace platform::foundation
