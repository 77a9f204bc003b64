#pragma once

namespace localservice {

class Router;
class ServiceWorld;

// The shops of the local world: every member's limited products (a lottery, a wallpaper
// download, a reward filter and a questionnaire product), their state for the member,
// point spending, questionnaire subscriptions, the e-mail token address of the
// apply-by-mail road, the wallpaper archives, drawn by the program, and the sellers' pages of
// applicant guidelines.
class ShopEndpoints {
  public:
    static void install(Router& router, ServiceWorld& world);
};

}  // namespace localservice
