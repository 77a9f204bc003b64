#pragma once

namespace localservice {

class Router;
class ServiceWorld;

// The development side of the apply-by-mail road: the local world has no mail server, so
// a mail the application wrote to a shop's token address is handed in here, and the
// service answers as it would by mail: with the mail link that leads into the
// questionnaire's password screen (also written to the outbox, to the sender).
class ShopMailLinkEndpoints {
  public:
    static void install(Router& router, ServiceWorld& world);
};

}  // namespace localservice
