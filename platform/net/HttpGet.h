#pragma once
// The services' pluggable GET (platform/services HttpGetFunction) built on a URLSession:
// http and https go through the session (certificates verified, the configured client
// certificate for its host), file:// URLs are read directly. Answers arrive on a
// background thread, as the services expect.

#include "platform/net/URLSessionConfiguration.h"
#include "platform/services/HttpGetClient.h"

namespace platform::net {

// The returned function owns its session; copies share it.
platform::services::HttpGetFunction
HttpGet(URLSessionConfiguration configuration = URLSessionConfiguration::defaultConfiguration());

} // namespace platform::net
