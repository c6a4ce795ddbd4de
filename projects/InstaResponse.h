#pragma once
// One page of the photo-sharing feed: its items in order, where the next page starts and
// the service's "meta" record.

#include "projects/InstaFeed.h"
#include "projects/InstaPagination.h"
#include "vrnkit/VRObject.h"

#include <memory>
#include <vector>

namespace tintora {

class InstaResponse : public vrnkit::VRObject {
public:
    std::shared_ptr<InstaPagination> pagination; // absent when the page carries none
    vrnkit::Dictionary meta;
    std::vector<std::shared_ptr<InstaFeed>> data; // null entries skipped

    // Takes the last item out and answers it; nullptr when there is none.
    std::shared_ptr<InstaFeed> removeLastDataItem();

    void updateValue(const vrnkit::Value& value, const std::string& key) override;
    std::string className() const override { return "InstaResponse"; }
};

} // namespace tintora
