#pragma once
// The promotional sticker chosen on the home screen, held until an editor places it.

#include "content/VRNArtworkInfo.h"

namespace tintora {

class VRNPromoArtworkManager {
public:
    static VRNPromoArtworkManager& shareInstance();
    VRNArtworkInfoPtr infoSelectedPromoArtwork() const { return m_info; }
    void setInfoSelectedPromoArtwork(const VRNArtworkInfoPtr& info) { m_info = info; }

private:
    VRNArtworkInfoPtr m_info;
};

} // namespace tintora
