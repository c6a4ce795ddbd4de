#pragma once
// The ordered answer of a fetch. It is a snapshot: it does not follow later changes of the
// library, but it remembers its query, so a change notification can tell what the same
// fetch answers after the change (Change::changeDetailsForFetchResult).

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::photos {

class LibraryIndex;
enum class MediaType : int;

template <class T> class FetchResult {
public:
    using Ptr = std::shared_ptr<const T>;
    using Query = std::function<std::vector<Ptr>(const LibraryIndex&)>;

    FetchResult() = default;
    FetchResult(std::vector<Ptr> objects, Query query)
        : m_objects(std::move(objects)), m_query(std::move(query)) {}

    std::size_t count() const { return m_objects.size(); }
    bool empty() const { return m_objects.empty(); }
    // nullptr outside 0 … count − 1.
    Ptr objectAtIndex(std::size_t index) const {
        return index < m_objects.size() ? m_objects[index] : nullptr;
    }
    Ptr operator[](std::size_t index) const { return objectAtIndex(index); }
    Ptr firstObject() const { return m_objects.empty() ? nullptr : m_objects.front(); }
    Ptr lastObject() const { return m_objects.empty() ? nullptr : m_objects.back(); }

    // Calls `fn(object, index, stop)` in order until `*stop` is set.
    void enumerateObjects(const std::function<void(const Ptr&, std::size_t, bool*)>& fn) const {
        bool stop = false;
        for (std::size_t i = 0; i < m_objects.size() && !stop; ++i)
            fn(m_objects[i], i, &stop);
    }

    std::optional<std::size_t> indexOfIdentifier(const std::string& localIdentifier) const {
        for (std::size_t i = 0; i < m_objects.size(); ++i)
            if (m_objects[i]->localIdentifier() == localIdentifier) return i;
        return std::nullopt;
    }
    bool containsIdentifier(const std::string& localIdentifier) const {
        return indexOfIdentifier(localIdentifier).has_value();
    }

    // Number of objects of a media type (asset results only).
    std::size_t countOfAssetsWithMediaType(MediaType type) const {
        std::size_t n = 0;
        for (const auto& o : m_objects)
            if (o->mediaType() == type) ++n;
        return n;
    }

    const std::vector<Ptr>& objects() const { return m_objects; }
    auto begin() const { return m_objects.begin(); }
    auto end() const { return m_objects.end(); }

    const Query& query() const { return m_query; }

private:
    std::vector<Ptr> m_objects;
    Query m_query;
};

} // namespace platform::photos
