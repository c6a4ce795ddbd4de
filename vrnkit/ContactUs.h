#pragma once
// The contact-us action component: a mail to the support address, sent like EmailShare.

#include "vrnkit/EmailShare.h"

namespace vrnkit {

class ContactUs : public EmailShare {
public:
    using EmailShare::EmailShare;
};

} // namespace vrnkit
