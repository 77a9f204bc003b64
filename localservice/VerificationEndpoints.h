#pragma once

namespace localservice {

class Router;
class ServiceWorld;

// The telephone verification host: codes by SMS and checks by voice call. Nothing is sent
// here: the code of each SMS is written to the service's log and to the outbox folder of
// the data. At most one SMS a minute per number, three wrong codes close a code, and a call
// is accepted only from a number that asked for the number to call.
class VerificationEndpoints {
  public:
    static void install(Router& router, ServiceWorld& world);
};

}  // namespace localservice
