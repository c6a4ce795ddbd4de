#pragma once
// A promoted app from the realtime database: its icon and rating pictures are files in the
// more-apps folder of the content server, picked for the screen's scale.

#include "engagement/VRNAppInfo.h"

namespace tintora {

class VRNMoreAppItem : public VRNAppInfo {
public:
    static std::shared_ptr<VRNMoreAppItem> initWithDict(const platform::foundation::Dictionary& dict);

    std::string getIconPath() const { return getImageURLForName(strIconName); }
    std::string getRatingIconPath() const { return getImageURLForName(strRating); }
    // "<folder>/<name>[@2x|@3x].png" for the main screen's scale; the name is one path
    // segment (escaped), so a record cannot point outside the folder.
    static std::string getImageURLForName(const std::string& name);
    static std::string getImageURLForName(const std::string& name, double scale);

protected:
    VRNMoreAppItem() = default;
};

} // namespace tintora
