#pragma once
// Settings of the remote-configuration client. A fresh object carries the defaults.

namespace platform::services {

struct RemoteConfigSettings {
    // A plain fetch() is answered from the last fetch while it is younger than this.
    double minimumFetchInterval = 43200;
    // A fetch that has no answer after this many seconds (run-loop clock) fails.
    double fetchTimeout = 60;
    // Development mode: hosts may point the client at a staging document.
    bool developmentMode = false;
};

} // namespace platform::services
