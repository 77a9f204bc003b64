#pragma once

namespace localservice {

class Router;
class ServiceWorld;

// The product site's pages the settings show: its front page (the online check asks for
// it), the FAQ with a mail link and one answer, the staff credits and the terms of use
// with the links the application acts on.
class SettingsEndpoints {
  public:
    static void install(Router& router, ServiceWorld& world);
};

}  // namespace localservice
