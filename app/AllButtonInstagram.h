#pragma once
// The side menu's link to the maker's profile on the photo-sharing app: the image left of a
// two-line title, "<handle>\nBe featured <hashtag>", the handle in bold.

#include "app/AllButtonContact.h"

namespace tintora {

class AllButtonInstagram : public AllButtonContact {
public:
    // Points between the title's two lines.
    static constexpr double kTitleLineSpacing = 5;

    using AllButtonContact::AllButtonContact;
    std::string className() const override { return "AllButtonInstagram"; }
    std::string getText() const override;
    std::string getImageName() const override { return "ALL_insta"; }
    void configureView() override;

    // "@<account>" and the hashtag, from the build settings.
    static std::string handle();
};

} // namespace tintora
