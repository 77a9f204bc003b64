#pragma once

#include <memory>
#include <string>
#include <vector>

// The countries of the country picker, in the current locale: Japan, China, the United
// States, France and Korea first, then every other ISO 3166-1 code in the platform's order.
class SNSSettingLocaleManager {
  public:
    static std::shared_ptr<SNSSettingLocaleManager> getNewInstance();

    std::string getDisplayName(const std::string& code) const;
    std::string getDisplayNameCurrentCountry() const;
    std::string getCurrentCountryCode() const;
    // "+<dialing code>" and the number without one leading "0", for "us", "fr", "jp", "kr"
    // and "cn" (lower case).
    static std::string getPhoneNumberLocalized(const std::string& number,
                                               const std::string& withCode);

    const std::string& locale() const { return locale_; }
    void setLocale(std::string locale) { locale_ = std::move(locale); }
    const std::vector<std::string>& countryCodeArray() const { return countryCodeArray_; }
    void setCountryCodeArray(std::vector<std::string> codes) {
        countryCodeArray_ = std::move(codes);
    }
    const std::vector<std::string>& countryDisplaynameArray() const {
        return countryDisplaynameArray_;
    }
    void setCountryDisplaynameArray(std::vector<std::string> names) {
        countryDisplaynameArray_ = std::move(names);
    }

  private:
    std::string locale_;
    std::vector<std::string> countryCodeArray_;
    std::vector<std::string> countryDisplaynameArray_;
};
