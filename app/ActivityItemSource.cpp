/*
 * Describes the shared item for the sheet's preview, reading the stored text as a file path.
 */
#include "app/ActivityItemSource.h"

#include "platform/foundation/URL.h"

namespace tintora {

platform::services::LinkMetadata ActivityItemSource::linkMetadata() const {
    return {title, thumb, platform::foundation::URL::fileURLWithPath(text).absoluteString()};
}

} // namespace tintora
