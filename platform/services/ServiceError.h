#pragma once
// The error a service hands to a completion: the app's one error value. The domain names the
// service, the code is one callers may switch on, and the message is a readable description
// that never carries user data or secrets.

#include "platform/foundation/Error.h"

namespace platform::services {

using ServiceError = foundation::Error;

} // namespace platform::services
