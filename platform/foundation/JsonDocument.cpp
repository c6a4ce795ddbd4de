/*
 * Turns JSON text into a compact read-only tree held in four flat arrays: records for the nodes,
 * links from containers to their children, the characters of the strings, and spans that locate
 * each string in them. The builder makes one pass over the text, shares equal strings, numbers and
 * containers, and hands its arrays to a JsonDocument that keeps them alive through shared storage.
 * Reads such as member and childAt follow 32-bit indexes through those arrays. Since nothing in
 * them is an address, save can write them out as they are, and map can use them straight from the
 * file once its checks have passed.
 */
#include "platform/foundation/JsonDocument.h"

#include "platform/foundation/AtomicFileWriter.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Utf8.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::foundation {

namespace {

// Marks an empty index slot, a literal not made yet and a string with no value node. No real id
// may reach it, which is why map refuses files with more than this many records, links or strings:
// the largest index is then one below it.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Folds one more value into a running hash. The result depends on the order of the values, so
// [1,2] and [2,1] hash differently in practice. It spreads bits poorly on its own, and
// addContainer finishes with mixBits.
std::uint64_t hashLink(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

// Spreads every input bit over the whole word. FlatIndex picks a slot from the low bits, so
// without this step numbers or links that differ only in their high bits would crowd into the same
// slots.
std::uint64_t mixBits(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

// Takes eight bytes at a time, then the rest padded with zeros. The length is part of the seed
// because of that padding: otherwise "a" and "a" followed by a NUL would hash alike. The result
// depends on the machine's byte order, which does no harm as hashes are not saved.
std::uint64_t hashText(std::string_view s) {
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ s.size();
    const char* p = s.data();
    std::size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        // Copied rather than read through a cast pointer, since the text may start at an address
        // not aligned for a 64-bit load.
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 29;
    }
    if (n > 0) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        h = (h ^ w) * 0xc4ceb9fe1a85ec53ull;
    }
    return mixBits(h);
}

// An open-addressed index from a 32-bit hash to a 32-bit id, for the builder's tables of
// strings, numbers and containers: one flat array of 8-byte slots, no allocation per entry.
// The caller says which of the ids under one hash is the one it looks for.
class FlatIndex {
public:
    // The hash is kept beside the id so that most mismatches are settled without calling the
    // caller's comparison, and so that rehash can move entries without knowing what they stand
    // for.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t id = kNone;
    };

    // Picks the smallest power of two, from 64 up, that leaves the table at most half full: 100
    // entries need 200 slots and get 256. It never shrinks the table.
    void reserve(std::size_t entries) {
        std::size_t slots = 64;
        while (slots < entries * 2)
            slots *= 2;
        if (slots > m_slots.size()) rehash(slots);
    }

    // The slot holding the id `matches` accepts under `hash`, or the empty slot where it
    // belongs (its id is kNone); valid until the next call.
    template <class Match> Slot& find(std::uint64_t fullHash, Match&& matches) {
        // Growing before the search keeps at least half the slots empty, which guarantees that the
        // probe below meets an empty one and ends. It also means the returned slot is not moved by
        // the fill that follows. The first call on an empty table makes 64 slots.
        if ((m_count + 1) * 2 > m_slots.size()) rehash(std::max<std::size_t>(64, m_slots.size() * 2));
        const auto hash = std::uint32_t(fullHash ^ (fullHash >> 32));
        // Works as a remainder only because the slot count is a power of two; reserve and the
        // doubling above both keep it so.
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.id == kNone) {
                // The hash is written now, while the id stays kNone, so the slot still counts as
                // empty if the caller never fills it.
                slot.hash = hash;
                return slot;
            }
            if (slot.hash == hash && matches(slot.id)) return slot;
        }
    }
    // Takes a slot that find has just returned empty. Filling one that already holds an id would
    // count the entry twice.
    void fill(Slot& slot, std::uint32_t id) {
        slot.id = id;
        ++m_count;
    }

private:
    // Places the old entries again by their stored hash. No comparison is needed, because the
    // entries are already known to differ from one another.
    void rehash(std::size_t slots) {
        std::vector<Slot> old(slots);
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.id == kNone) continue;
            std::size_t i = slot.hash & mask;
            while (m_slots[i].id != kNone)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

// The first byte from `p` (before `end`) that a string cannot hold as it stands: its closing
// quote, an escape, a control character or the start of a multi-byte character.
const char* plainRun(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), slash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x20);
    for (; end - p >= 16; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Signed: bytes from 0x80 up compare below the space, as the controls do.
        const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, slash)),
                                             _mm_cmplt_epi8(x, space));
        // Bit i of the mask belongs to byte i, so the lowest set bit is the first special byte: a
        // mask of binary 1000 gives p + 3.
        if (const int mask = _mm_movemask_epi8(special)) return p + std::countr_zero(unsigned(mask));
    }
#endif
    // Handles the last bytes, fewer than sixteen, or the whole run where SSE2 is not available.
    // Both loops must stop at the same kinds of byte.
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) return p;
    }
    return end;
}

// strtod follows the process's locale, and one with a decimal comma would stop at the point in
// "1.5". The "C" locale object is made once, on first use, and kept for the life of the process.
double cLocaleStrtod(const std::string& text) {
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    return strtod_l(text.c_str(), nullptr, c);
}

} // namespace

// Reads the text once, front to back, and lays the document out as it goes: a container's
// children wait on one scratch list until it closes, then become one run of links (or the
// run of an equal container made before). The grammar, the numbers' kinds and the strings'
// rules are the JSON library's, so a document reads here exactly as Json::parse reads it.
struct JsonDocumentBuilder {
    using Node = JsonDocument::Node;
    using Type = Value::Type;

    using Record = JsonDocument::Record;
    using Span = JsonDocument::Span;

    // The document as it is laid out.
    std::vector<Record> nodes;
    // An array has one link per element, the child's node. A dictionary has two per entry, the
    // key's string id and then the child's node.
    std::vector<std::uint32_t> links;
    std::string chars;
    std::vector<Span> spans;
    // Set by add when a value arrives with no container open, so it is meaningful only after run
    // has succeeded.
    Node root = 0;
    std::string error;

    // The text: a window of it in memory, refilled from the source when one is given.
    const JsonDocument::Source* source = nullptr;
    std::vector<char> buffer;
    const char* p = nullptr;
    const char* end = nullptr;
    // Only position() and refill() measure from here. With a source it stays at the start of the
    // buffer; without one it is the start of the caller's text.
    const char* base = nullptr; // the window's start
    std::uint64_t offset = 0;   // bytes of the text before the window
    bool sourceFailed = false;

    FlatIndex strings;                        // a string's text -> its id
    std::vector<Node> stringValues;           // a string's id -> its value node, when it is one
    FlatIndex numbers;                        // an integer's or a real's bits -> its node
    FlatIndex containers;                     // a container's type and links -> its node
    Node literals[3] = {kNone, kNone, kNone}; // null, false, true

    // An open container. Its children begin at scratch[start] and run to the end of the list, as
    // inner containers have already replaced theirs with a single node.
    struct Frame {
        bool dictionary;
        std::size_t start;
    };
    std::vector<Frame> stack;
    std::vector<std::uint32_t> scratch;
    std::string text; // a string or a number read across windows or unescaped

    // ---- the text

    bool refill() {
        // After a failed read the source is not asked again. After a plain end it may be, so a
        // source has to go on answering 0 once its text is over.
        if (!source || sourceFailed) return false;
        // Counts the used-up window before it is overwritten. Callers come here only with p at
        // end, so no unread byte is lost, but a pointer or view into the old window is stale
        // afterwards.
        offset += std::uint64_t(end - base);
        const std::ptrdiff_t got = (*source)(buffer.data(), buffer.size());
        if (got <= 0) {
            sourceFailed = got < 0;
            // Leaves an empty window, so position() still names the end of the text and another
            // call adds nothing to the offset.
            p = end = buffer.data();
            return false;
        }
        p = buffer.data();
        end = p + got;
        return true;
    }
    // The next byte without taking it, or -1 at the end.
    int peek() {
        if (p == end && !refill()) return -1;
        // Goes through unsigned char so that the byte 0xFF reads as 255 and cannot be mistaken for
        // the -1 that means the end.
        return static_cast<unsigned char>(*p);
    }
    int take() {
        const int c = peek();
        if (c >= 0) ++p;
        return c;
    }
    void skipSpace() {
        for (;;) {
            while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
                ++p;
            if (p < end || !refill()) return;
        }
    }
    std::uint64_t position() const { return offset + std::uint64_t(p - base); }

    // Keeps the first message, the one closest to the cause: a bad hex digit reported by readHex
    // survives the surrogate message its caller would add. It returns false so that a caller can
    // report and leave in one statement.
    bool fail(const char* what) {
        if (error.empty())
            error = std::string("syntax error at byte ") + std::to_string(position()) + ": " + what;
        return false;
    }

    // ---- the document's tables

    // Room for a text of `bytes`, from what catalogues hold per byte with a wide margin: what
    // is reserved and never written stays untouched address space, and nothing is copied as
    // the document grows.
    void reserveFor(std::uint64_t bytes) {
        // The 16 covers tiny or unknown sizes. A text of 2,400 bytes reserves 100 + 16 records and
        // 600 + 16 links. These are guesses, not limits, and the arrays grow beyond them when
        // needed.
        const auto share = [&](std::uint64_t per) { return std::size_t(bytes / per) + 16; };
        nodes.reserve(share(24));
        links.reserve(share(4));
        chars.reserve(share(4));
        spans.reserve(share(48));
        stringValues.reserve(share(48));
        // The indexes are written all over, so they start small and grow.
        strings.reserve(share(512));
        numbers.reserve(share(1024));
        containers.reserve(share(256));
    }

    std::string_view stringAt(std::uint32_t id) const {
        return std::string_view(chars.data() + spans[id].offset, spans[id].length);
    }

    // Gives equal texts one id, which is what lets the rest of the builder compare keys and
    // strings by number. spans and stringValues grow together, so one id indexes both.
    std::uint32_t intern(std::string_view s) {
        const std::uint64_t h = hashText(s);
        auto& slot = strings.find(h, [&](std::uint32_t id) { return stringAt(id) == s; });
        if (slot.id != kNone) return slot.id;
        const auto id = std::uint32_t(spans.size());
        // Spans hold an offset and not a pointer, because chars may move as it grows.
        spans.push_back({std::uint32_t(chars.size()), std::uint32_t(s.size())});
        chars.append(s);
        stringValues.push_back(kNone);
        strings.fill(slot, id);
        return id;
    }

    // Appends a record and returns its index. Containers get theirs only when they close, so a
    // child's index is lower than its parent's; map relies on that order to rule out cycles.
    Node newNode(Type type, std::uint32_t count, std::uint64_t payload) {
        const Node node = Node(nodes.size());
        Record record;
        record.type = std::uint8_t(type);
        record.count = count;
        record.payload = payload;
        nodes.push_back(record);
        return node;
    }

    // Inside a dictionary the key's id is already on the list, put there by readKey, so this push
    // completes the pair.
    void add(Node node) {
        if (stack.empty())
            root = node;
        else
            scratch.push_back(node);
    }

    // Takes 0 for null, 1 for false and 2 for true, so which - 1 is the payload that value() reads
    // back as a Bool. Each literal gets at most one node per document.
    void addLiteral(int which) {
        if (literals[which] == kNone)
            literals[which] =
                which == 0 ? newNode(Type::Null, 0, 0) : newNode(Type::Bool, 0, std::uint64_t(which - 1));
        add(literals[which]);
    }

    void addNumber(Type type, std::uint64_t bits) {
        // Integer 0 and real 0.0 have the same bits. The extra constant sends them to different
        // places, and the type test below keeps them apart even if their hashes meet.
        const std::uint64_t h = mixBits(bits ^ (type == Type::Real ? 0x5bd1e995ull : 0));
        auto& slot = numbers.find(h, [&](std::uint32_t node) {
            const auto& r = nodes[node];
            // Bits are compared, not numeric values, so 0.0 and -0.0 remain two nodes and -0.0
            // keeps its sign.
            return r.type == std::uint8_t(type) && r.payload == bits;
        });
        if (slot.id == kNone) numbers.fill(slot, newNode(type, 0, bits));
        add(slot.id);
    }

    void addString(std::string_view s) {
        const std::uint32_t id = intern(s);
        // The value node is made on first use as a value; a string that appears only as a key
        // never gets one.
        if (stringValues[id] == kNone) stringValues[id] = newNode(Type::String, 0, id);
        add(stringValues[id]);
    }

    // Equal children already share a node, so comparing links is enough to find an equal
    // container, however deep it is. In [[1,2],[1,2]] the numbers become nodes 0 and 1, the first
    // inner array node 2 with links 0,1, the second finds node 2 again, and the outer array is
    // node 3 with links 2,2.
    void addContainer(Type type, std::size_t start, std::uint32_t count) {
        const auto first = scratch.begin() + std::ptrdiff_t(start);
        std::uint64_t h = hashLink(std::uint64_t(type), count);
        for (auto it = first; it != scratch.end(); ++it)
            h = hashLink(h, *it);
        h = mixBits(h);
        auto& slot = containers.find(h, [&](Node node) {
            // Type and count are tested first because together they fix the number of links; only
            // then is it certain that the comparison stays within the other container's run.
            const auto& r = nodes[node];
            return r.type == std::uint8_t(type) && r.count == count &&
                   std::equal(first, scratch.end(), links.begin() + std::ptrdiff_t(r.payload));
        });
        if (slot.id == kNone) {
            // The node records where its links will begin, so it has to be made before they are
            // appended.
            containers.fill(slot, newNode(type, count, links.size()));
            links.insert(links.end(), first, scratch.end());
        }
        const Node node = slot.id;
        // The children go only after their links are copied, and before add puts this container on
        // the same list as a child of its parent.
        scratch.resize(start);
        add(node);
    }

    void closeDictionary() {
        const Frame frame = stack.back();
        stack.pop_back();
        // Pairs of (key, node) in the order written; sorted by key, the last of a repeated
        // key kept.
        const std::size_t n = (scratch.size() - frame.start) / 2;
        // Reads the list at the moment of the call, so it serves only until the list is rewritten
        // below.
        auto keyOf = [&](std::size_t i) { return stringAt(scratch[frame.start + 2 * i]); };
        // The test is strict, so two equal neighbours also count as unsorted and reach the step
        // that drops repeats. Key order matters beyond this method: member searches by halving,
        // value() inserts at the end, and dictionaries written in different orders become one
        // node.
        bool sorted = true;
        for (std::size_t i = 1; i < n && sorted; ++i)
            sorted = keyOf(i - 1) < keyOf(i);
        if (!sorted) {
            std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs(n);
            for (std::size_t i = 0; i < n; ++i)
                pairs[i] = {scratch[frame.start + 2 * i], scratch[frame.start + 2 * i + 1]};
            // Stable, so entries with the same key stay in the order written and the last one can
            // win: {"b":1,"a":2,"b":3} sorts to a:2, b:1, b:3 and keeps a:2, b:3.
            std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& a, const auto& b) {
                return stringAt(a.first) < stringAt(b.first);
            });
            std::size_t kept = 0;
            for (std::size_t i = 0; i < n; ++i) {
                // Equal keys have the same id, so no text is compared here.
                if (kept > 0 && pairs[kept - 1].first == pairs[i].first)
                    pairs[kept - 1] = pairs[i];
                else
                    pairs[kept++] = pairs[i];
            }
            scratch.resize(frame.start);
            for (std::size_t i = 0; i < kept; ++i) {
                scratch.push_back(pairs[i].first);
                scratch.push_back(pairs[i].second);
            }
        }
        addContainer(Type::Dictionary, frame.start, std::uint32_t((scratch.size() - frame.start) / 2));
    }

    void closeArray() {
        const Frame frame = stack.back();
        stack.pop_back();
        addContainer(Type::Array, frame.start, std::uint32_t(scratch.size() - frame.start));
    }

    // ---- the grammar

    // A string after its opening quote, up to and past its closing one. The view is into the
    // window when the string lies whole in it as written, else into `text`.
    bool readString(std::string_view& out) {
        // p stays here until the quick path succeeds or fails. If that path breaks off, the loop
        // further down reads the string again from its first byte.
        const char* start = p;
        // As written, within the window.
        for (const char* q = plainRun(p, end); q < end; q = plainRun(q, end)) {
            const auto c = static_cast<unsigned char>(*q);
            if (c == '"') {
                out = std::string_view(start, std::size_t(q - start));
                p = q + 1;
                return true;
            }
            // A UTF-8 character takes up to four bytes. With fewer left, it might continue in the
            // next window, so the slower path takes over.
            if (c < 0x80 || std::size_t(end - q) < 4) break; // an escape, a control, or near the edge
            const std::size_t n =
                utf8::wellFormed(reinterpret_cast<const unsigned char*>(q), std::size_t(end - q));
            if (n == 0) {
                // Moved so that the message gives the position of the bad byte and not that of the
                // string's start.
                p = q;
                return fail("invalid string: ill-formed UTF-8 byte");
            }
            q += n;
        }
        // Across windows or with escapes: copied out as it is read.
        text.clear();
        for (;;) {
            const char* q = plainRun(p, end);
            // Must happen before take(), which may refill the buffer and overwrite the bytes
            // between start and q.
            text.append(start, q);
            p = q;
            const int c = take();
            if (c < 0) return fail("invalid string: missing closing quote");
            if (c == '"') break;
            if (c == '\\') {
                if (!readEscape()) return false;
            } else if (c < 0x20) {
                // Steps back over the byte just taken, so the position reported is that of the
                // control character itself.
                --p;
                return fail("invalid string: control character must be escaped");
            } else if (c < 0x80) {
                text.push_back(char(c)); // a plain byte met at the window's edge
            } else {
                unsigned char sequence[4] = {static_cast<unsigned char>(c)};
                const std::size_t n = utf8::sequenceLength(sequence[0]);
                std::size_t got = 1;
                // The bytes are fetched one by one because the character may be split between two
                // windows. If the text ends early, got stays below n and the check after the loop
                // refuses the character.
                for (; got < n; ++got) {
                    const int next = take();
                    if (next < 0) break;
                    sequence[got] = static_cast<unsigned char>(next);
                }
                if (n == 0 || utf8::wellFormed(sequence, got) != n)
                    return fail("invalid string: ill-formed UTF-8 byte");
                text.append(reinterpret_cast<const char*>(sequence), n);
            }
            // Whatever was taken above may have come from a new window, so the next run starts
            // from the current p.
            start = p;
        }
        // This view lasts only until text is next written, by another string or number, so callers
        // intern it before reading on.
        out = text;
        return true;
    }

    // Reads exactly four digits, most significant first: "00e9" gives 0xE9. The end of the text
    // comes back from take() as -1 and is refused like any other non-digit.
    bool readHex(std::uint32_t& out) {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = take();
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return fail("invalid string: '\\u' must be followed by 4 hex digits");
            out = out * 16 + std::uint32_t(digit);
        }
        return true;
    }

    bool readEscape() {
        const int c = take();
        switch (c) {
        case '"':
            text.push_back('"');
            return true;
        case '\\':
            text.push_back('\\');
            return true;
        case '/':
            text.push_back('/');
            return true;
        case 'b':
            text.push_back('\b');
            return true;
        case 'f':
            text.push_back('\f');
            return true;
        case 'n':
            text.push_back('\n');
            return true;
        case 'r':
            text.push_back('\r');
            return true;
        case 't':
            text.push_back('\t');
            return true;
        case 'u': {
            std::uint32_t cp;
            if (!readHex(cp)) return false;
            // The low half of a pair has no meaning by itself; one that follows a high half is
            // consumed below and never gets here.
            if (cp >= 0xDC00 && cp <= 0xDFFF)
                return fail("invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF");
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                std::uint32_t low;
                // The tests run from left to right and each takes its own bytes, so their order is
                // the order of the text.
                if (take() != '\\' || take() != 'u' || !readHex(low) || low < 0xDC00 || low > 0xDFFF)
                    return fail(
                        "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF");
                // Joins the halves, ten bits from each: D83D and DE00 give 0x10000 + 0xF400 +
                // 0x200 = 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            utf8::append(text, cp);
            return true;
        }
        default:
            return fail("invalid string: forbidden character after backslash");
        }
    }

    static bool numberByte(char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
    }

    bool readNumber() {
        // The token: whatever number bytes follow (in valid JSON a number is followed by
        // none), checked against the grammar below.
        const char* q = p;
        while (q < end && numberByte(*q))
            ++q;
        std::string_view token;
        // When the run of number bytes stops inside the window, or there is no source, the token
        // is complete and needs no copy. When it touches the window's end, more digits may follow
        // in the next one, so it is gathered in text.
        if (q < end || !source) {
            token = std::string_view(p, std::size_t(q - p));
            p = q;
        } else {
            text.assign(p, q);
            p = q;
            for (int c; (c = peek()) >= 0 && numberByte(char(c)); ++p)
                text.push_back(char(c));
            token = text;
        }
        const std::size_t n = token.size();
        std::size_t i = 0;
        const bool negative = i < n && token[i] == '-';
        if (negative) ++i;
        auto digit = [&](std::size_t at) { return at < n && token[at] >= '0' && token[at] <= '9'; };
        if (!digit(i)) return fail("invalid number");
        const std::size_t digitsFrom = i;
        // A leading zero must stand alone. In "012" the index stops after the 0, and the
        // comparison with n below refuses the rest.
        if (token[i] == '0')
            ++i;
        else
            while (digit(i))
                ++i;
        const std::size_t digitsTo = i;
        bool integer = true;
        if (i < n && token[i] == '.') {
            ++i;
            if (!digit(i)) return fail("invalid number: missing digits after '.'");
            while (digit(i))
                ++i;
            integer = false;
        }
        if (i < n && (token[i] == 'e' || token[i] == 'E')) {
            ++i;
            if (i < n && (token[i] == '+' || token[i] == '-')) ++i;
            if (!digit(i)) return fail("invalid number: missing digits in the exponent");
            while (digit(i))
                ++i;
            integer = false;
        }
        // Catches whatever the grammar left over, such as the second sign in "1-2", which
        // numberByte let into the token.
        if (i != n) return fail("invalid number");

        if (integer) {
            std::uint64_t magnitude = 0;
            bool overflow = false;
            for (std::size_t at = digitsFrom; at < digitsTo && !overflow; ++at)
                overflow = __builtin_mul_overflow(magnitude, 10u, &magnitude) ||
                           __builtin_add_overflow(magnitude, std::uint64_t(token[at] - '0'), &magnitude);
            const auto limit = std::uint64_t(std::numeric_limits<std::int64_t>::max());
            // The negative range reaches one further than the positive: -9223372036854775808 has a
            // magnitude of limit + 1 and is still an integer. One less than that goes on to become
            // a real.
            if (!overflow && negative && magnitude <= limit + 1) {
                // Unsigned subtraction wraps to the two's complement bits that value() reads back
                // as signed: 0 - 1 is all ones, which is -1. "-0" becomes the integer 0.
                addNumber(Type::Integer, 0 - magnitude);
                return true;
            }
            if (!overflow && !negative) {
                // Beyond the signed range an unsigned integer becomes a real, as Value holds it.
                if (magnitude <= limit)
                    addNumber(Type::Integer, magnitude);
                else
                    addNumber(Type::Real, std::bit_cast<std::uint64_t>(double(magnitude)));
                return true;
            }
            // Too long for 64 bits: a real, as the library reads it.
        }
        double d = 0;
        // from_chars ignores the locale but leaves d untouched when the number is out of range, so
        // it cannot tell too small from too large. strtod can: 1e-400 gives zero, 1e309 gives
        // infinity.
        const auto [at, ec] = std::from_chars(token.data(), token.data() + n, d);
        if (ec != std::errc() || at != token.data() + n) {
            // Out of range: below the smallest real it reads as zero, above the largest it is
            // refused.
            d = cLocaleStrtod(std::string(token));
            if (!std::isfinite(d)) return fail("number overflow");
        }
        addNumber(Type::Real, std::bit_cast<std::uint64_t>(d));
        return true;
    }

    // Compares byte by byte through take(), so a word may be split between windows. It does not
    // look at what follows: "truex" passes here and is refused by run, which expects a comma, a
    // closing bracket or the end.
    bool readWord(const char* word) {
        for (const char* w = word; *w; ++w)
            if (take() != static_cast<unsigned char>(*w)) return fail("invalid literal");
        return true;
    }

    // Consumes the bracket that run has only peeked at, and remembers where this container's
    // children will begin.
    bool open(bool dictionary) {
        stack.push_back({dictionary, scratch.size()});
        ++p;
        return true;
    }

    // A value arrives at the depth the stack says: as deep as Json::parse allows.
    bool arriving() {
        // The test is made for a value before it is read. With 512 containers open another value
        // is still accepted; with 513 it is refused.
        if (stack.size() > std::size_t(Json::kMaxDepth)) {
            error = "the document is nested too deeply";
            return false;
        }
        return true;
    }

    bool readKey() {
        skipSpace();
        if (take() != '"') return fail("object key must be a string");
        std::string_view key;
        if (!readString(key)) return false;
        // Interned before any more reading, because the view may point into the window that
        // skipSpace can refill.
        scratch.push_back(intern(key));
        skipSpace();
        if (take() != ':') return fail("expected ':' after an object key");
        return true;
    }

    // Works without recursion, so nesting costs entries in stack and not call depth. In the
    // switch, continue goes on to a container's first value, and break means that a value is
    // complete. For {"a":[1]} the brace and the bracket are pushed, 1 is added, "]" closes the
    // array into the dictionary, and "}" makes the dictionary the root.
    bool run() {
        // A byte order mark before the text is skipped, as the library does.
        if (peek() == 0xEF) {
            if (!readWord("\xEF\xBB\xBF")) return false;
        }
        for (;;) {
            // A value.
            skipSpace();
            const int c = peek();
            if (!arriving()) return false;
            switch (c) {
            case '{':
                open(true);
                skipSpace();
                if (peek() == '}') {
                    ++p;
                    closeDictionary();
                    break;
                }
                // The first key is read here and later ones after each comma, so the top of the
                // loop always expects a value. That is also why {"a":1,} is refused: after the
                // comma, readKey finds a brace in place of a quote.
                if (!readKey()) return false;
                continue;
            case '[':
                open(false);
                skipSpace();
                if (peek() == ']') {
                    ++p;
                    closeArray();
                    break;
                }
                continue;
            case '"': {
                ++p;
                std::string_view s;
                if (!readString(s)) return false;
                addString(s);
                break;
            }
            case 't':
                if (!readWord("true")) return false;
                addLiteral(2);
                break;
            case 'f':
                if (!readWord("false")) return false;
                addLiteral(1);
                break;
            case 'n':
                if (!readWord("null")) return false;
                addLiteral(0);
                break;
            default:
                if (c == '-' || (c >= '0' && c <= '9')) {
                    if (!readNumber()) return false;
                    break;
                }
                return fail(c < 0 ? "unexpected end of input" : "unexpected character");
            }
            // After a value: the next one, or the ends of the containers it closes.
            for (;;) {
                skipSpace();
                if (stack.empty()) {
                    if (peek() >= 0) return fail("unexpected character after the document");
                    // To peek(), a failed read looks like the end of the text. Without this test,
                    // a document that seemed complete before the failure would be accepted.
                    return !sourceFailed;
                }
                const int next = take();
                if (next == ',') {
                    if (stack.back().dictionary && !readKey()) return false;
                    break;
                }
                if (next == (stack.back().dictionary ? '}' : ']')) {
                    if (stack.back().dictionary)
                        closeDictionary();
                    else
                        closeArray();
                    // The container just closed is itself a value, now complete in its parent, so
                    // the same checks run again one level up.
                    continue;
                }
                return fail(next < 0 ? "unexpected end of input" : "expected ',' or the container's end");
            }
        }
    }

    // Moves the builder's arrays out, so the builder cannot be used after a success.
    std::optional<JsonDocument> finish(bool ok, std::string* message) {
        if (!ok) {
            if (message) *message = error.empty() ? "the document is not JSON" : error;
            return std::nullopt;
        }
        // Not shrunk: the reserve's unwritten tail costs no memory, a shrink would copy it all.
        struct Owned {
            std::vector<Record> nodes;
            std::vector<std::uint32_t> links;
            std::string chars;
            std::vector<Span> spans;
        };
        auto owned = std::make_shared<Owned>(
            Owned{std::move(nodes), std::move(links), std::move(chars), std::move(spans)});
        JsonDocument doc;
        // The pointers are taken only after the arrays have reached their final place. The
        // characters of a short std::string can live inside the string object, and an address
        // taken before the move would be left dangling.
        doc.m_nodes = owned->nodes.data();
        doc.m_nodeCount = owned->nodes.size();
        doc.m_links = owned->links.data();
        doc.m_linkCount = owned->links.size();
        doc.m_text = owned->chars.data();
        doc.m_textSize = owned->chars.size();
        doc.m_strings = owned->spans.data();
        doc.m_stringCount = owned->spans.size();
        doc.m_root = root;
        // Shares ownership of the block that the pointers above refer to; they are valid as long
        // as this storage is held.
        doc.m_storage = std::move(owned);
        return doc;
    }
};

std::optional<JsonDocument> JsonDocument::parse(std::string_view text, std::string* error) {
    JsonDocumentBuilder builder;
    builder.reserveFor(text.size());
    // With no source the whole text is the window, and refill answers false at its end. The text
    // need not outlive this call, as everything kept is copied into the builder's arrays.
    builder.p = builder.base = text.data();
    builder.end = text.data() + text.size();
    const bool ok = builder.run();
    if (!ok && error) {
        // The refusal in the library's own words, as Json::parse gives it for the same text
        // (only a refused text pays for the second reading).
        std::string words;
        if (!Json::parse(text, &words) && !words.empty()) builder.error = words;
    }
    return builder.finish(ok, error);
}

std::optional<JsonDocument> JsonDocument::parse(const Source& source, std::string* error,
                                                std::uint64_t sizeHint) {
    JsonDocumentBuilder builder;
    builder.reserveFor(sizeHint);
    builder.source = &source;
    builder.buffer.resize(std::size_t(1) << 18);
    // Starts with an empty window, so the first peek() fetches the first block of up to 262,144
    // bytes.
    builder.p = builder.end = builder.base = builder.buffer.data();
    const bool ok = builder.run();
    // Checked before finish, because a read that failed halfway also leaves a syntax error such as
    // a missing quote, which would hide the real cause.
    if (builder.sourceFailed) {
        if (error) *error = "the document cannot be read";
        return std::nullopt;
    }
    return builder.finish(ok, error);
}

// The index is not checked here. It has to come from a String record's payload or from a
// dictionary's key link.
std::string_view JsonDocument::stringAt(std::uint64_t index) const {
    const Span& span = m_strings[std::size_t(index)];
    return std::string_view(m_text + span.offset, span.length);
}

Value::Type JsonDocument::type(Node node) const {
    return Value::Type(m_nodes[node].type);
}

// The kind is tested first because count has a meaning only for containers, and map verifies it
// only for those.
std::size_t JsonDocument::childCount(Node node) const {
    const Record& r = m_nodes[node];
    return r.type == std::uint8_t(Value::Type::Array) || r.type == std::uint8_t(Value::Type::Dictionary)
               ? r.count
               : 0;
}

// The node must be a container and the index below childCount; neither is checked. For a
// dictionary whose links start at 10, entry 2 has its key at 14 and its child at 15.
JsonDocument::Node JsonDocument::childAt(Node node, std::size_t index) const {
    const Record& r = m_nodes[node];
    if (r.type == std::uint8_t(Value::Type::Dictionary))
        return m_links[std::size_t(r.payload) + 2 * index + 1];
    return m_links[std::size_t(r.payload) + index];
}

std::string_view JsonDocument::keyAt(Node node, std::size_t index) const {
    const Record& r = m_nodes[node];
    if (r.type != std::uint8_t(Value::Type::Dictionary)) return {};
    return stringAt(m_links[std::size_t(r.payload) + 2 * index]);
}

std::optional<JsonDocument::Node> JsonDocument::member(Node node, std::string_view key) const {
    const Record& r = m_nodes[node];
    if (r.type != std::uint8_t(Value::Type::Dictionary)) return std::nullopt;
    // The key, if present, lies in the half-open range from lo to hi. The range shrinks at every
    // step, and an empty dictionary starts with nothing to search.
    std::size_t lo = 0, hi = r.count;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const std::string_view k = keyAt(node, mid);
        if (k == key) return childAt(node, mid);
        if (k < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return std::nullopt;
}

// Builds a separate deep copy. A node shared by several parents is copied once for each place it
// appears, so the result can take far more memory than the document. The recursion goes as deep as
// the nesting, which both parse and map limit.
Value JsonDocument::value(Node node) const {
    const Record& r = m_nodes[node];
    switch (Value::Type(r.type)) {
    case Value::Type::Bool:
        return Value(r.payload != 0);
    case Value::Type::Integer:
        return Value(static_cast<long long>(std::int64_t(r.payload)));
    case Value::Type::Real:
        return Value(std::bit_cast<double>(r.payload));
    case Value::Type::String:
        return Value(std::string(stringAt(r.payload)));
    case Value::Type::Array: {
        Array out;
        out.reserve(r.count);
        for (std::size_t i = 0; i < r.count; ++i)
            out.push_back(value(childAt(node, i)));
        return Value(std::move(out));
    }
    case Value::Type::Dictionary: {
        Dictionary out;
        // Entries come in key order, so the end is the right hint and each insertion avoids a
        // search of the map.
        for (std::size_t i = 0; i < r.count; ++i)
            out.emplace_hint(out.end(), std::string(keyAt(node, i)), value(childAt(node, i)));
        return Value(std::move(out));
    }
    default:
        return Value();
    }
}

// Counts the entries in use, not the spare room the builder reserved. A saved file is larger by
// its header, stamp and padding.
std::size_t JsonDocument::byteSize() const {
    return m_nodeCount * sizeof(Record) + m_linkCount * sizeof(std::uint32_t) + m_textSize +
           m_stringCount * sizeof(Span);
}

namespace {

// The saved document's layout: this header, the stamp, then the records, the links, the
// strings' text and their spans, each padded to 8 bytes so that the mapped arrays are
// aligned as they are in memory.
constexpr char kFileMagic[8] = {'T', 'N', 'J', 'D', 'O', 'C', '1', '\n'};
// Written as raw memory, in the machine's own byte order. recordSize lets map refuse a file whose
// records have a different size from the ones compiled in.
struct FileHeader {
    char magic[8];
    std::uint32_t recordSize;
    std::uint32_t root;
    std::uint64_t nodeCount, linkCount, textSize, stringCount, stampSize;
};
// The header takes 8 + 4 + 4 + 5 × 8 = 56 bytes. A size that was not a multiple of 8 would shift
// every later section off its alignment.
static_assert(sizeof(FileHeader) % 8 == 0);

// Rounds up to a multiple of 8: 13 becomes 16, while 16 and 0 stay as they are.
constexpr std::uint64_t padded(std::uint64_t n) {
    return (n + 7) & ~std::uint64_t(7);
}

} // namespace

bool JsonDocument::save(const std::filesystem::path& file, std::string_view stamp, std::string* error) const {
    AtomicFileWriter out(file);
    FileHeader header{};
    std::memcpy(header.magic, kFileMagic, sizeof kFileMagic);
    header.recordSize = sizeof(Record);
    header.root = m_root;
    header.nodeCount = m_nodeCount;
    header.linkCount = m_linkCount;
    header.textSize = m_textSize;
    header.stringCount = m_stringCount;
    header.stampSize = stamp.size();
    static const std::uint8_t zeros[8] = {};
    // Writes one section and the zeros that pad it. An empty section writes nothing, so its
    // pointer is not used.
    auto put = [&](const void* data, std::size_t size) {
        return (size == 0 || out.append(static_cast<const std::uint8_t*>(data), size)) &&
               (padded(size) == size || out.append(zeros, std::size_t(padded(size) - size)));
    };
    // The sections must go out in the order in which map takes them in. The chain stops at the
    // first failure, so commit is reached only when everything has been written.
    if (!out.failed() && put(&header, sizeof header) && put(stamp.data(), stamp.size()) &&
        put(m_nodes, m_nodeCount * sizeof(Record)) && put(m_links, m_linkCount * sizeof(std::uint32_t)) &&
        put(m_text, m_textSize) && put(m_strings, m_stringCount * sizeof(Span)) && out.commit())
        return true;
    if (error) *error = out.error();
    out.abandon();
    return false;
}

std::optional<JsonDocument> JsonDocument::map(const std::filesystem::path& file, std::string_view stamp,
                                              std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<JsonDocument> {
        if (error) *error = why;
        return std::nullopt;
    };
    // O_NOFOLLOW makes the open fail if the file's own name is a symbolic link.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return fail("cannot open " + file.filename().string() + ": " + std::strerror(errno));
    struct stat st {};
    // Asks about the opened file and not the path, so the answer is about the very file that gets
    // mapped. The size test keeps the header copy below within the mapping.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) < sizeof(FileHeader)) {
        ::close(fd);
        return fail(file.filename().string() + " is not a saved document");
    }
    const auto size = std::uint64_t(st.st_size);
    // Every page is read by the checks below, so they are mapped in one go.
    void* base = ::mmap(nullptr, std::size_t(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (base == MAP_FAILED)
        return fail("cannot map " + file.filename().string() + ": " + std::strerror(errno));
    // From here on the mapping has an owner, so every early return below unmaps it. The mapping
    // does not need the descriptor, which is already closed.
    std::shared_ptr<const void> mapping(
        base, [size](const void* p) { ::munmap(const_cast<void*>(p), std::size_t(size)); });
    const auto* bytes = static_cast<const char*>(base);

    FileHeader header;
    std::memcpy(&header, bytes, sizeof header);
    if (std::memcmp(header.magic, kFileMagic, sizeof kFileMagic) != 0 || header.recordSize != sizeof(Record))
        return fail(file.filename().string() + " is not a saved document");
    // The sections, each checked to fit before the next is placed (no count can wrap around).
    std::uint64_t at = sizeof(FileHeader);
    // Returns the start of the next section and moves past its padding, or null if it does not
    // fit. Dividing the space left, instead of multiplying the count, avoids overflow: with 100
    // bytes left and a unit of 16, at most 6 entries pass. It relies on at never exceeding size
    // between calls.
    auto section = [&](std::uint64_t count, std::uint64_t unit) -> const char* {
        if (count > (size - at) / unit) return nullptr;
        const char* start = bytes + at;
        at += padded(count * unit);
        if (at > size) return nullptr;
        return start;
    };
    // A section that does not fit makes the later ones null as well, so testing the last pointer
    // covers them all.
    const char* stampAt = section(header.stampSize, 1);
    const char* nodes = stampAt ? section(header.nodeCount, sizeof(Record)) : nullptr;
    const char* links = nodes ? section(header.linkCount, sizeof(std::uint32_t)) : nullptr;
    const char* text = links ? section(header.textSize, 1) : nullptr;
    const char* strings = text ? section(header.stringCount, sizeof(Span)) : nullptr;
    // The sections must use up the file exactly, so extra bytes at the end are refused too. A
    // document has at least its root, hence no file with zero records is accepted.
    if (!strings || at != size || header.nodeCount == 0 || header.root >= header.nodeCount ||
        header.nodeCount > kNone || header.linkCount > kNone || header.stringCount > kNone)
        return fail(file.filename().string() + " is cut short or its sections do not add up");
    // The stamp is the caller's mark of what the document was made from. It must match byte for
    // byte, so that a copy saved from an older source is not used.
    if (std::string_view(stampAt, std::size_t(header.stampSize)) != stamp)
        return fail(file.filename().string() + " was saved from another version of the document");

    JsonDocument doc;
    doc.m_nodes = reinterpret_cast<const Record*>(nodes);
    doc.m_nodeCount = std::size_t(header.nodeCount);
    doc.m_links = reinterpret_cast<const std::uint32_t*>(links);
    doc.m_linkCount = std::size_t(header.linkCount);
    doc.m_text = text;
    doc.m_textSize = std::size_t(header.textSize);
    doc.m_strings = reinterpret_cast<const Span*>(strings);
    doc.m_stringCount = std::size_t(header.stringCount);
    doc.m_root = header.root;

    // Everything a read follows must lie inside the file, and the containers must form a tree
    // no deeper than a parse allows: a child is always made before its parent.
    for (std::size_t i = 0; i < doc.m_stringCount; ++i)
        if (std::uint64_t(doc.m_strings[i].offset) + doc.m_strings[i].length > doc.m_textSize)
            return fail(file.filename().string() + " names text outside itself");
    // Holds the height of each container over its deepest child: 0 for a plain value, 1 for an
    // empty container. Going through the records in order is enough, because children come first.
    std::vector<std::uint16_t> depth(doc.m_nodeCount, 0);
    for (std::size_t i = 0; i < doc.m_nodeCount; ++i) {
        const Record& r = doc.m_nodes[i];
        switch (Value::Type(r.type)) {
        case Value::Type::Null:
        case Value::Type::Bool:
        case Value::Type::Integer:
        case Value::Type::Real:
            continue;
        case Value::Type::String:
            if (r.payload >= doc.m_stringCount)
                return fail(file.filename().string() + " names a missing string");
            continue;
        case Value::Type::Array:
        case Value::Type::Dictionary:
            break;
        default:
            return fail(file.filename().string() + " holds a record of no known kind");
        }
        const bool dictionary = Value::Type(r.type) == Value::Type::Dictionary;
        const std::uint64_t width = dictionary ? 2 : 1;
        // The first test keeps the subtraction in the second from wrapping below zero. Dividing by
        // the width avoids a multiplication that could overflow.
        if (r.payload > doc.m_linkCount || r.count > (doc.m_linkCount - r.payload) / width)
            return fail(file.filename().string() + " names links outside itself");
        std::uint16_t deepest = 0;
        for (std::uint64_t k = 0; k < r.count; ++k) {
            const std::uint64_t link = r.payload + width * k;
            if (dictionary && doc.m_links[link] >= doc.m_stringCount)
                return fail(file.filename().string() + " names a missing key");
            // For an array this is the link itself, for a dictionary the one after the key: with
            // links starting at 10, entry 1 of a dictionary has its key at 12 and its child at 13.
            const std::uint32_t child = doc.m_links[link + width - 1];
            // A child before its parent rules out cycles, on which value() would never end, and
            // means that depth[child] has already been worked out.
            if (child >= i) return fail(file.filename().string() + " does not form a tree");
            deepest = std::max(deepest, depth[child]);
        }
        if (deepest > Json::kMaxDepth) return fail(file.filename().string() + " nests too deeply");
        depth[i] = std::uint16_t(deepest + 1);
    }
    // Hands the mapping over only once all checks have passed; the file's pages then stay mapped
    // for as long as this storage is held.
    doc.m_storage = std::move(mapping);
    return doc;
}

} // namespace platform::foundation
