#pragma once
// One file by URL: whole-file reads, atomic writes, existence, deletion and the
// excluded-from-backup mark. Every operation answers with a value, never an exception.

#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace tintora {

class File {
public:
    explicit File(platform::foundation::URL url) : url(std::move(url)) {}
    static std::shared_ptr<File> initWithUrl(const platform::foundation::URL& url) {
        return std::make_shared<File>(url);
    }

    platform::foundation::URL url;
    const platform::foundation::URL& URL() const { return url; }
    void setUrl(const platform::foundation::URL& u) { url = u; }

    // The whole contents, or none when the file cannot be read.
    std::optional<platform::foundation::Data> read() const;
    // Atomic: a temporary file beside the target, then a rename.
    bool writeFrom(const platform::foundation::Data& data) const;
    // Copies the other file's contents here atomically; the buffer size is not needed.
    bool writeFrom(const File& other, std::size_t bufferSize) const;
    // Marks the file (a user extended attribute). Where the file system has no extended
    // attributes the mark is kept in memory for this run and the call still succeeds.
    bool excludeFromBackup(bool exclude) const;
    bool isExcludedFromBackup() const;
    bool exist() const;
    // False when nothing exists; otherwise the removal's result.
    bool deleteFile() const;

    static constexpr const char* kBackupAttribute = "user.tintora.excluded-from-backup";

private:
    std::string path() const { return url.path(); }
};

} // namespace tintora
