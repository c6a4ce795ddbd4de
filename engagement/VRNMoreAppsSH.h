#pragma once
// The maker's-apps lists' header: the section title and a close button that asks the
// full-screen list's screen to close (kSectionBtnClosePressedNotification).

#include "engagement/SectionHeader.h"
#include "platform/ui/Button.h"

namespace tintora {

class VRNMoreAppsSH : public SectionHeader {
public:
    static constexpr const char* kSectionBtnClosePressedNotification = "kSectionBtnClosePressedNotification";
    static constexpr double kHeight = 60;

    using SectionHeader::SectionHeader;
    std::string className() const override { return "VRNMoreAppsSH"; }
    void didCreate() override;
    void layoutSubviews() override;
    void sectionBtnClosePressed();

    std::shared_ptr<platform::ui::Button> btnClose;
};

} // namespace tintora
