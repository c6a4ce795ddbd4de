#pragma once
// Where the next page of the photo-sharing feed starts: the identifier of its first item
// (the media API's position) and the index of its first entry (the database mirror's
// position). No identifier means the feed has no further page.

#include "vrnkit/VRObject.h"

#include <string>

namespace tintora {

class InstaPagination : public vrnkit::VRObject {
public:
    std::int64_t next_max_index = 0;
    std::string next_max_id; // empty: nothing follows
    std::string next_url;    // the service's own link; not followed

    bool isDone() const { return next_max_id.empty(); }
    // Kept for the record's callers; isDone() answers from the identifier alone.
    void setIsDone(bool done) { m_isDone = done; }

    const PropertyTable& propertyTable() const override;
    std::string className() const override { return "InstaPagination"; }

private:
    bool m_isDone = false;
};

} // namespace tintora
