/*
 * Binds the two paging keys to their fields; the index and the done flag are not bound.
 */
#include "projects/InstaPagination.h"

namespace tintora {

const InstaPagination::PropertyTable& InstaPagination::propertyTable() const {
    static const PropertyTable t = {bind("next_max_id", &InstaPagination::next_max_id),
                                    bind("next_url", &InstaPagination::next_url)};
    return t;
}

} // namespace tintora
