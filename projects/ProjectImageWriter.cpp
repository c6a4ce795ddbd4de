/*
 * Orders image writes by ticket, per path. A caller takes a ticket first and hands it in with the
 * bytes or an encoder; a ticket not above the last landed one is dropped. The entry of each path
 * holds its two counters and the lock that guards them.
 */
#include "projects/ProjectImageWriter.h"

#include "platform/foundation/AtomicFileWriter.h"
#include "platform/foundation/Sandbox.h"

namespace tintora {

ProjectImageWriter& ProjectImageWriter::shared() {
    static ProjectImageWriter writer;
    return writer;
}

std::shared_ptr<ProjectImageWriter::Entry> ProjectImageWriter::entry(const std::string& path) {
    // This lock covers the map alone; the shared pointer lets the caller lock the entry after it
    // is released, so a slow write of one path does not hold up others.
    std::lock_guard lock(m_mutex);
    auto& e = m_entries[path];
    if (!e) e = std::make_shared<Entry>();
    return e;
}

ProjectImageWriter::Ticket ProjectImageWriter::requestWrite(const std::string& path) {
    auto e = entry(path);
    std::lock_guard lock(e->mutex);
    return ++e->requested;
}

ProjectImageWriter::Result ProjectImageWriter::write(const std::string& path, Ticket ticket,
                                                     const platform::foundation::Data& bytes,
                                                     std::string* error) {
    auto e = entry(path);
    std::lock_guard lock(e->mutex); // one write of a path at a time, checked and renamed together
    // With tickets 1 and 2 given out, if 2 lands first then landed is 2, and the late 1 is
    // superseded.
    if (ticket <= e->landed) return Result::Superseded;
    if (!platform::foundation::Sandbox::writeFileAtomically(path, bytes, error)) return Result::Failed;
    // Moved on success alone, so after a failed write an older pending ticket can still land.
    e->landed = ticket;
    return Result::Written;
}

ProjectImageWriter::Result
ProjectImageWriter::writeEncoded(const std::string& path, Ticket ticket,
                                 const std::function<std::string(const Sink&)>& encode, std::string* error,
                                 std::size_t* bytesWritten) {
    auto e = entry(path);
    {
        std::lock_guard lock(e->mutex);
        if (ticket <= e->landed) return Result::Superseded;
    }
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return Result::Failed;
    };
    platform::foundation::AtomicFileWriter file(path);
    if (file.failed()) return fail(file.error());
    // The encode runs outside the lock: writes of one path may encode side by side.
    std::string encodeError =
        encode([&file](const std::uint8_t* data, std::size_t size) { return file.append(data, size); });
    // A disk error is reported ahead of the encoder's, since a refused append may be what stopped
    // the encoder.
    if (file.failed()) return fail(file.error());
    if (!encodeError.empty()) return fail(encodeError);
    std::lock_guard lock(e->mutex);
    if (ticket <= e->landed) return Result::Superseded; // the temporary file goes with `file`
    if (!file.commit()) return fail(file.error());
    e->landed = ticket;
    if (bytesWritten) *bytesWritten = file.size();
    return Result::Written;
}

void ProjectImageWriter::invalidate(const std::string& path) {
    auto e = entry(path);
    std::lock_guard lock(e->mutex);
    // With requested at 2 this sets both counters to 3: tickets 1 and 2 are superseded, and the
    // next request gets 4.
    e->landed = ++e->requested;
}

} // namespace tintora
