#pragma once
// The transport every player view offers.

namespace tintora {

class PlayerViewProtocol {
public:
    virtual ~PlayerViewProtocol() = default;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Seconds into the item.
    virtual void seekTime(double seconds) = 0;
};

} // namespace tintora
