#pragma once

#include <string>

// What a mail's link hands the password screen: the mail's one-time token, and whether the
// mail was a password reset (else it confirms a new or changed address).
struct MailLinkHandOver {
    std::string mailToken;
    bool reset = false;
};
