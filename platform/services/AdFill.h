#pragma once
// How the stand-in ad network answers a load for one unit: with an ad, with the no-fill
// error, or with a network error, after `delay` seconds on the run-loop clock.

#include <string>

namespace platform::services {

struct AdFill {
    enum class Kind { Fill, NoFill, NetworkError };
    Kind kind = Kind::Fill;
    double delay = 0;

    static AdFill fill(double delay = 0) { return {Kind::Fill, delay}; }
    static AdFill noFill(double delay = 0) { return {Kind::NoFill, delay}; }
    static AdFill networkError(double delay = 0) { return {Kind::NetworkError, delay}; }
};

} // namespace platform::services
