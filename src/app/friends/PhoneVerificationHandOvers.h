#pragma once

#include <string>

// What the phone number check's screens hand the next one.

// The code entry (`AuthenticationSMSViewController`): the number the code went to and the key
// of that sending.
struct SMSCodeHandOver {
    std::string phoneNumber;
    std::string authKey;
};

// The voice call (`AuthenticationTelViewController`): the member's number and the number that
// reads the code out.
struct VoiceCallHandOver {
    std::string phoneNumber;
    std::string authTelCallNumber;
};
