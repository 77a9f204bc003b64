#pragma once

// The browser's side of a Facebook login or permission request the program handed it, against
// the stand-in service: the dialog's answer is a code for the state of the address handed over,
// which the stand-in's token endpoint (scripted here) exchanges for a token.

#include <string>

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/FacebookSession.h"
#include "platform/net/FormURLEncoding.h"
#include "support/StandInService.h"

namespace testsupport {

// The value of the parameter `name` of the address handed to the browser; empty without it.
inline std::string handedParameter(const std::string& handed, const std::string& name) {
    const auto question = handed.find('?');
    if (question == std::string::npos)
        return "";
    for (const auto& [key, value] :
         net::FormURLEncoding::parseQueryString(handed.substr(question + 1))) {
        if (key == name)
            return value;
    }
    return "";
}

// The token endpoint of the stand-in's Facebook answers `token`, with `scopes` granted when
// given, for an hour.
inline void facebookGivesToken(StandInService& service, const std::string& token,
                               const std::string& scopes = "") {
    Json answer{{"access_token", token}, {"token_type", "bearer"}, {"expires_in", 3600}};
    if (!scopes.empty())
        answer["granted_scopes"] = scopes;
    service.route("POST", "/facebook/oauth/access_token", CannedResponse::json(answer));
}

// Hands `session` the dialog's answer for the address `handed` (a code), after which the
// stand-in gives `token` with `scopes`, and runs the exchange to its end; true when the session
// took the answer.
inline bool answerFacebookDialog(kits::FacebookSession& session, const std::string& handed,
                                 StandInService& service, const std::string& token,
                                 const std::string& scopes = "") {
    facebookGivesToken(service, token, scopes);
    const bool taken =
        session.handleOpenURL("fb" + session.appID() + "://authorize/?code=the-code&state=" +
                              handedParameter(handed, "state"));
    foundation::RunLoop::main().runUntil([&] { return !session.isExchangingCode(); }, 60);
    return taken;
}

}  // namespace testsupport
