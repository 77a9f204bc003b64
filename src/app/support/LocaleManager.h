#pragma once

// Tests of the user's first preferred language, compared whole: "en-GB" is not "en".
class LocaleManager {
  public:
    static bool isLocaleEN();
    static bool isLocaleFR();
    static bool isLocaleKR();
    static bool isLocaleJP();
};
