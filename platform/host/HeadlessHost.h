#pragma once
// The app without a window: the main run loop on a virtual clock that only moves when the
// driver lets time pass, background work awaited explicitly, the screen rendered to an
// image at the device's scale.

#include "platform/host/Host.h"

namespace platform::host {

class HeadlessHost : public Host {
public:
    // Switches the main run loop to a virtual clock starting at 0.
    explicit HeadlessHost(const ui::DeviceProfile& profile);
    ~HeadlessHost() override;

    // The clock moves in steps of at most kStep; after each step background work is
    // awaited and what it posted to the main queue runs.
    void advance(double seconds) override;
    void tick(double seconds) override;
    // kSettleTime seconds in small steps, so animations end and queued work runs.
    void settle() override;
    bool usesVirtualClock() const override { return !m_paced; }

    // Paced: the run loop on the real clock (going on from the virtual time) and
    // background work no longer awaited, so it runs beside the frames and animations as it
    // does on a device; a stretch can then be timed as a user would wait for it. Frames
    // are stepped at beats `1 / frameRate` apart on the real clock (a 60 Hz display's
    // kFrame unless asked otherwise), each laid out. Turned off, the virtual clock goes on
    // from where the real one stood.
    void setPaced(bool paced, double frameRate = 1 / kFrame);
    bool isPaced() const { return m_paced; }
    // The time between two frames: the paced beat, or kFrame.
    double framePeriod() const { return m_paced ? m_beatPeriod : kFrame; }

    static constexpr double kStep = 0.05;
    static constexpr double kFrame = 1.0 / 60;
    static constexpr double kSettleTime = 0.5;

private:
    void layoutFrame();
    void renderFrame();
    bool m_paced = false;
    double m_beat = 0; // the real clock's last frame beat, while paced
    double m_beatPeriod = kFrame;
};

} // namespace platform::host
