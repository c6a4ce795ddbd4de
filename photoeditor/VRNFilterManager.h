#pragma once
// The photo editor's filter catalogue. This form is created once and listens for
// finished filter-pack downloads from then on; the categories and lookup images come
// with the photo editor.

#include "platform/foundation/NotificationCenter.h"

namespace tintora {

class VRNFilterManager {
public:
    static constexpr const char* kContentDownloadCompletionNotification =
        "vrnContentDownloadCompletionNotification";

    static VRNFilterManager& sharedInstance();
    // Whether the shared instance has been made (without making it).
    static bool isCreated();

    int downloadsSeen() const { return m_downloads; }

private:
    VRNFilterManager();
    platform::foundation::ObserverToken m_downloadObserver;
    int m_downloads = 0;
};

} // namespace tintora
