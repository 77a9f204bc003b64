/*
 * Holds the answers to a questionnaire together with the error messages for them.
 * setValidationErrors turns numeric codes into localized messages, and errorStringForKey looks one
 * up by answer key. Each setter that stores a value also drops the message for that answer, so an
 * error disappears once its answer is changed while the others stay. The kana setters do this only
 * when the language is Japanese.
 */
#include "app/points/LRVGRIDSurveyAnswers.h"

#include <algorithm>
#include <array>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Localization.h"

namespace {

constexpr const char* kSharedMessage = "RIDD_SURVEYERROR_SHAREDERROR";

// The texts for one answer, with the error code as the index into codes.
struct MessageKeys {
    const char* answer;
    std::array<const char*, 3> codes;  // 0, 1, 2; nullptr for the shared message
};

constexpr MessageKeys kMessageKeys[] = {
    {LRVGRIDSurveyAnswers::kLastName,
     {"RIDD_SURVEYERROR_LASTNAME_EMPTY", "RIDD_SURVEYERROR_LASTNAME_INVALIDCHARS",
      "RIDD_SURVEYERROR_LASTNAME_INVALIDLENGTH"}},
    {LRVGRIDSurveyAnswers::kFirstName,
     {"RIDD_SURVEYERROR_FIRSTNAME_EMPTY", "RIDD_SURVEYERROR_FIRSTNAME_INVALIDCHARS",
      "RIDD_SURVEYERROR_FIRSTNAME_INVALIDLENGTH"}},
    {LRVGRIDSurveyAnswers::kLastNameKana,
     {"RIDD_SURVEYERROR_LASTNAMEKANA_EMPTY", "RIDD_SURVEYERROR_LASTNAMEKANA_INVALIDCHARS",
      "RIDD_SURVEYERROR_LASTNAMEKANA_INVALIDLENGTH"}},
    {LRVGRIDSurveyAnswers::kFirstNameKana,
     {"RIDD_SURVEYERROR_FIRSTNAMEKANA_EMPTY", "RIDD_SURVEYERROR_FIRSTNAMEKANA_INVALIDCHARS",
      "RIDD_SURVEYERROR_FIRSTNAMEKANA_INVALIDLENGTH"}},
    {LRVGRIDSurveyAnswers::kBirthdate,
     {"RIDD_SURVEYERROR_BIRTHDATE_EMPTY", "RIDD_SURVEYERROR_BIRTHDATE_INVALIDFORMAT", nullptr}},
    {LRVGRIDSurveyAnswers::kGender,
     {"RIDD_SURVEYERROR_GENDER_INVALID", "RIDD_SURVEYERROR_GENDER_INVALID", nullptr}},
    {LRVGRIDSurveyAnswers::kMailMagazineSubscription,
     {"RIDD_SURVEYERROR_MAILMAGAZINE_INVALID", "RIDD_SURVEYERROR_MAILMAGAZINE_INVALID", nullptr}},
    {LRVGRIDSurveyAnswers::kAutoLogin,
     {"RIDD_SURVEYERROR_AUTOLOGIN_INVALID", "RIDD_SURVEYERROR_AUTOLOGIN_INVALID", nullptr}},
};

// Starts from the shared message and replaces it only on a full match. Last name with code 1 gives
// the INVALIDCHARS text; birthdate with code 2 meets a nullptr and keeps the shared one, as do an
// unknown answer and a code such as 3 or -1. The range is tested before codes is indexed.
std::string messageFor(const std::string& answer, int code) {
    const char* key = kSharedMessage;
    for (const auto& entry : kMessageKeys) {
        if (answer == entry.answer && code >= 0 && code < 3 && entry.codes[code])
            key = entry.codes[code];
    }
    return foundation::localizedString(key);
}

// Today's month and day in 1989, at midnight.
std::optional<double> defaultBirthdate() {
    auto calendar = foundation::Calendar::current();
    auto today = calendar.components(foundation::Clock::current().now());
    foundation::DateComponents components;
    // The year below is counted within an era, so today's is carried over.
    components.era = today.era;
    components.year = 1989;
    components.month = today.month;
    components.day = today.day;
    if (auto date = calendar.date(components))
        return date;
    // 29 February has no match in 1989.
    components.day = 28;
    // Reached only when the first date does not exist: on 29 February the result is 28 February
    // 1989.
    return calendar.date(components);
}

}  // namespace

// Only the exact code "ja" asks for kana names; a form such as "ja-JP" would not. The birthdate
// starts filled in, so it has a value before the user touches it, unless the calendar yields none.
LRVGRIDSurveyAnswers::LRVGRIDSurveyAnswers(const std::string& languageCode)
    : nameKanaRequired_(languageCode == "ja"), birthdate_(defaultBirthdate()) {}

std::shared_ptr<LRVGRIDSurveyAnswers> LRVGRIDSurveyAnswers::initWithLanguageCode(
    const std::string& languageCode) {
    return std::make_shared<LRVGRIDSurveyAnswers>(languageCode);
}

void LRVGRIDSurveyAnswers::removeMessage(const std::string& key) {
    // Does nothing when the answer has no message.
    std::erase_if(messages_, [&](const auto& entry) { return entry.first == key; });
}

void LRVGRIDSurveyAnswers::setLastName(std::optional<std::string> value) {
    lastName_ = std::move(value);
    removeMessage(kLastName);
}

void LRVGRIDSurveyAnswers::setFirstName(std::optional<std::string> value) {
    firstName_ = std::move(value);
    removeMessage(kFirstName);
}

void LRVGRIDSurveyAnswers::setLastNameKana(std::optional<std::string> value) {
    // Outside Japanese the value is dropped without a trace, so the getter does not show what was
    // passed in.
    if (!nameKanaRequired_)
        return;
    lastNameKana_ = std::move(value);
    removeMessage(kLastNameKana);
}

void LRVGRIDSurveyAnswers::setFirstNameKana(std::optional<std::string> value) {
    if (!nameKanaRequired_)
        return;
    firstNameKana_ = std::move(value);
    removeMessage(kFirstNameKana);
}

void LRVGRIDSurveyAnswers::setBirthdate(std::optional<double> value) {
    birthdate_ = value;
    removeMessage(kBirthdate);
}

void LRVGRIDSurveyAnswers::setGender(std::optional<std::int64_t> value) {
    gender_ = value;
    removeMessage(kGender);
}

void LRVGRIDSurveyAnswers::setMailMagazineSubscription(std::optional<std::int64_t> value) {
    mailMagazine_ = value;
    removeMessage(kMailMagazineSubscription);
}

void LRVGRIDSurveyAnswers::setAutoLogin(std::optional<std::int64_t> value) {
    autoLogin_ = value;
    removeMessage(kAutoLogin);
}

std::optional<std::string> LRVGRIDSurveyAnswers::errorStringForKey(const std::string& key) const {
    // No message for the key means the answer has no known error, and the result is empty.
    for (const auto& [answer, message] : messages_) {
        if (answer == key)
            return message;
    }
    return std::nullopt;
}

void LRVGRIDSurveyAnswers::setValidationErrors(const std::map<std::string, int>& errors) {
    // Each call replaces the whole set, so an empty map clears the errors. Messages are localized
    // now, not when read, and follow the map's key order.
    messages_.clear();
    for (const auto& [answer, code] : errors)
        messages_.emplace_back(answer, messageFor(answer, code));
}
