#pragma once
// Merges downloaded collage layout packs. This form is created once and listens for
// finished content downloads from then on; the merge comes with the collage editor.

#include "platform/foundation/NotificationCenter.h"

namespace tintora {

class LayoutManager {
public:
    static constexpr const char* kContentDownloadCompletionNotification =
        "vrnContentDownloadCompletionNotification";

    static LayoutManager& shared();
    static bool isCreated();

    int layoutDownloadsSeen() const { return m_downloads; }

private:
    LayoutManager();
    platform::foundation::ObserverToken m_downloadObserver;
    int m_downloads = 0;
};

} // namespace tintora
