#pragma once
// The photo-sharing feed reader. Start-up registers it; it has nothing to listen to yet.

namespace tintora {

class InstagramManager {
public:
    static InstagramManager& shared();
    void registerListener();
    bool isRegistered() const { return m_registered; }

private:
    bool m_registered = false;
};

} // namespace tintora
