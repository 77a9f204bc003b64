#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One user's answers to a seller's shop questionnaire while the questionnaire screens
// are open, with one error message per answer. Main thread only; not stored.
class LRVGRIDSurveyAnswers {
  public:
    // The answer keys, also the keys of the error messages.
    static constexpr const char* kLastName = "lastName";
    static constexpr const char* kFirstName = "firstName";
    static constexpr const char* kLastNameKana = "lastNameKana";
    static constexpr const char* kFirstNameKana = "firstNameKana";
    static constexpr const char* kBirthdate = "birthdate";
    static constexpr const char* kGender = "gender";
    static constexpr const char* kMailMagazineSubscription = "mailMagazineSubscription";
    static constexpr const char* kAutoLogin = "autoLogin";

    // Answer key → message, in the order they were stored.
    using Messages = std::vector<std::pair<std::string, std::string>>;

    // The defaults: gender 1, mail magazine 1, auto login 1, a birthdate on today's month
    // and day in 1989. The kana answers exist only for the language code "ja".
    explicit LRVGRIDSurveyAnswers(const std::string& languageCode);
    static std::shared_ptr<LRVGRIDSurveyAnswers> initWithLanguageCode(
        const std::string& languageCode);

    bool isNameKanaRequired() const { return nameKanaRequired_; }
    // The range of birthdates the form offers: 1 January 1914 to the creation moment.
    double minBirthdate() const { return minBirthdate_; }
    double maxBirthdate() const { return maxBirthdate_; }

    // Setting an answer removes its message; a name is then checked again and may get a
    // new one.
    const std::optional<std::string>& lastName() const { return lastName_; }
    void setLastName(std::optional<std::string> value);
    const std::optional<std::string>& firstName() const { return firstName_; }
    void setFirstName(std::optional<std::string> value);
    // Ignored when the kana answers are not required.
    const std::optional<std::string>& lastNameKana() const { return lastNameKana_; }
    void setLastNameKana(std::optional<std::string> value);
    const std::optional<std::string>& firstNameKana() const { return firstNameKana_; }
    void setFirstNameKana(std::optional<std::string> value);
    // Seconds since 1970.
    const std::optional<double>& birthdate() const { return birthdate_; }
    void setBirthdate(std::optional<double> value);
    // 0 male, 1 female.
    const std::optional<std::int64_t>& gender() const { return gender_; }
    void setGender(std::optional<std::int64_t> value);
    // 0 none, 1 and 2 subscribed.
    const std::optional<std::int64_t>& mailMagazineSubscription() const { return mailMagazine_; }
    void setMailMagazineSubscription(std::optional<std::int64_t> value);
    // 0 off, 1 on.
    const std::optional<std::int64_t>& autoLogin() const { return autoLogin_; }
    void setAutoLogin(std::optional<std::int64_t> value);

    bool isLastNameValid() const;
    bool isFirstNameValid() const;
    bool isLastNameKanaValid() const;
    bool isFirstNameKanaValid() const;
    bool isBirthdateValid() const;
    bool isGenderValid() const;
    bool isMailMagazineSubscriptionValid() const;
    bool isAutoLoginValid() const;
    bool areAllAnswersValid() const;

    std::optional<std::string> errorStringForLastName() const {
        return errorStringForKey(kLastName);
    }
    std::optional<std::string> errorStringForFirstName() const {
        return errorStringForKey(kFirstName);
    }
    std::optional<std::string> errorStringForLastNameKana() const {
        return errorStringForKey(kLastNameKana);
    }
    std::optional<std::string> errorStringForFirstNameKana() const {
        return errorStringForKey(kFirstNameKana);
    }
    std::optional<std::string> errorStringForBirthdate() const {
        return errorStringForKey(kBirthdate);
    }
    std::optional<std::string> errorStringForGender() const { return errorStringForKey(kGender); }
    std::optional<std::string> errorStringForMailMagazineSubscription() const {
        return errorStringForKey(kMailMagazineSubscription);
    }
    std::optional<std::string> errorStringForAutoLogin() const {
        return errorStringForKey(kAutoLogin);
    }

    // True for a text that is not blank once trimmed.
    static bool checkNameIsNotEmpty(const std::optional<std::string>& name);
    // True when no forbidden string (pictographs, symbols, keycaps, flags) occurs in the
    // text. Accents are ignored; case and width are not.
    static bool checkNameContainsValidCharacters(const std::string& name);

    const Messages& serverValidationErrors() const { return messages_; }
    // The stored message of an answer key.
    std::optional<std::string> errorStringForKey(const std::string& key) const;
    // Replaces every message with those of the service's codes (answer key → 0 empty,
    // 1 invalid characters, 2 invalid length).
    void setValidationErrors(const std::map<std::string, int>& errors);

  private:
    void removeMessage(const std::string& key);
    // Runs the local check of a name answer and stores its message when it fails.
    void checkName(const char* key, const std::optional<std::string>& value);
    bool isNameValid(const char* key, const std::optional<std::string>& value) const;
    bool hasMessage(const char* key) const { return errorStringForKey(key).has_value(); }

    bool nameKanaRequired_ = false;
    double minBirthdate_ = 0;
    double maxBirthdate_ = 0;
    std::optional<std::string> lastName_;
    std::optional<std::string> firstName_;
    std::optional<std::string> lastNameKana_;
    std::optional<std::string> firstNameKana_;
    std::optional<double> birthdate_;
    std::optional<std::int64_t> gender_ = 1;
    std::optional<std::int64_t> mailMagazine_ = 1;
    std::optional<std::int64_t> autoLogin_ = 1;
    Messages messages_;
};
