#include "projects/ProjectImageWriter.h"

#include "platform/foundation/Sandbox.h"

namespace tintora {

ProjectImageWriter& ProjectImageWriter::shared() {
    static ProjectImageWriter writer;
    return writer;
}

std::shared_ptr<ProjectImageWriter::Entry> ProjectImageWriter::entry(const std::string& path) {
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
    if (ticket <= e->landed) return Result::Superseded;
    if (!platform::foundation::Sandbox::writeFileAtomically(path, bytes, error)) return Result::Failed;
    e->landed = ticket;
    return Result::Written;
}

void ProjectImageWriter::invalidate(const std::string& path) {
    auto e = entry(path);
    std::lock_guard lock(e->mutex);
    e->landed = ++e->requested;
}

} // namespace tintora
