#include "app/service/LRVGRIDSurveyAnswers.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <utility>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Text.h"

namespace {

constexpr const char* kSharedMessage = "RIDD_SURVEYERROR_SHAREDERROR";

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

std::string messageFor(const std::string& answer, int code) {
    const char* key = kSharedMessage;
    for (const auto& entry : kMessageKeys) {
        if (answer == entry.answer && code >= 0 && code < 3 && entry.codes[code])
            key = entry.codes[code];
    }
    return foundation::localizedString(key);
}

constexpr const char* kForbiddenStrings[] = {
#include "app/service/LRVGRIDSurveyForbiddenStrings.inc"
};

// The forbidden strings as code points: single characters, and the pairs (keycaps and
// flags). A pair matches only as a whole, so a lone regional indicator matches nothing.
struct ForbiddenTable {
    std::unordered_set<UChar32> singles;
    std::unordered_set<std::uint64_t> pairs;

    static std::uint64_t pair(UChar32 a, UChar32 b) {
        return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
    }

    ForbiddenTable() {
        for (const char* entry : kForbiddenStrings) {
            icu::UnicodeString text = icu::UnicodeString::fromUTF8(entry);
            std::vector<UChar32> points;
            for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
                points.push_back(text.char32At(i));
            if (points.size() == 1)
                singles.insert(points[0]);
            else if (points.size() == 2)
                pairs.insert(pair(points[0], points[1]));
        }
    }
};

const ForbiddenTable& forbiddenTable() {
    static const ForbiddenTable table;
    return table;
}

// The code points of a text with its accents (non-spacing marks, after canonical
// decomposition) taken out; enclosing marks such as the keycap stay.
std::vector<UChar32> withoutDiacritics(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(text);
    icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(source, status) : source;
    if (U_FAILURE(status))
        decomposed = source;
    std::vector<UChar32> points;
    for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
        UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            points.push_back(c);
    }
    return points;
}

// Today's month and day in 1989, at midnight, in the Gregorian calendar: the service
// reads Gregorian years, and other calendars count theirs differently.
std::optional<double> defaultBirthdate() {
    auto calendar = foundation::Calendar::gregorian();
    auto today = calendar.components(foundation::Clock::current().now());
    foundation::DateComponents components;
    components.era = today.era;
    components.year = 1989;
    components.month = today.month;
    components.day = today.day;
    if (auto date = calendar.date(components))
        return date;
    // 29 February has no match in 1989.
    components.day = 28;
    return calendar.date(components);
}

double firstOf1914() {
    foundation::DateComponents components;
    components.year = 1914;
    components.month = 1;
    components.day = 1;
    return foundation::Calendar::gregorian().date(components).value_or(-1767225600.0);
}

}  // namespace

LRVGRIDSurveyAnswers::LRVGRIDSurveyAnswers(const std::string& languageCode)
    : nameKanaRequired_(languageCode == "ja"),
      minBirthdate_(firstOf1914()),
      maxBirthdate_(foundation::Clock::current().now()),
      birthdate_(defaultBirthdate()) {}

std::shared_ptr<LRVGRIDSurveyAnswers> LRVGRIDSurveyAnswers::initWithLanguageCode(
    const std::string& languageCode) {
    return std::make_shared<LRVGRIDSurveyAnswers>(languageCode);
}

void LRVGRIDSurveyAnswers::removeMessage(const std::string& key) {
    std::erase_if(messages_, [&](const auto& entry) { return entry.first == key; });
}

void LRVGRIDSurveyAnswers::setLastName(std::optional<std::string> value) {
    lastName_ = std::move(value);
    removeMessage(kLastName);
    checkName(kLastName, lastName_);
}

void LRVGRIDSurveyAnswers::setFirstName(std::optional<std::string> value) {
    firstName_ = std::move(value);
    removeMessage(kFirstName);
    checkName(kFirstName, firstName_);
}

void LRVGRIDSurveyAnswers::setLastNameKana(std::optional<std::string> value) {
    if (!nameKanaRequired_)
        return;
    lastNameKana_ = std::move(value);
    removeMessage(kLastNameKana);
    checkName(kLastNameKana, lastNameKana_);
}

void LRVGRIDSurveyAnswers::setFirstNameKana(std::optional<std::string> value) {
    if (!nameKanaRequired_)
        return;
    firstNameKana_ = std::move(value);
    removeMessage(kFirstNameKana);
    checkName(kFirstNameKana, firstNameKana_);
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
    for (const auto& [answer, message] : messages_) {
        if (answer == key)
            return message;
    }
    return std::nullopt;
}

void LRVGRIDSurveyAnswers::setValidationErrors(const std::map<std::string, int>& errors) {
    messages_.clear();
    for (const auto& [answer, code] : errors)
        messages_.emplace_back(answer, messageFor(answer, code));
}

bool LRVGRIDSurveyAnswers::checkNameIsNotEmpty(const std::optional<std::string>& name) {
    return name && !foundation::text::trimmed(*name).empty();
}

bool LRVGRIDSurveyAnswers::checkNameContainsValidCharacters(const std::string& name) {
    const auto& table = forbiddenTable();
    auto points = withoutDiacritics(name);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (table.singles.count(points[i]))
            return false;
        if (i + 1 < points.size() &&
            table.pairs.count(ForbiddenTable::pair(points[i], points[i + 1])))
            return false;
    }
    return true;
}

void LRVGRIDSurveyAnswers::checkName(const char* key, const std::optional<std::string>& value) {
    int code = -1;
    if (!checkNameIsNotEmpty(value))
        code = 0;
    else if (!checkNameContainsValidCharacters(*value))
        code = 1;
    if (code >= 0)
        messages_.emplace_back(key, messageFor(key, code));
}

bool LRVGRIDSurveyAnswers::isNameValid(const char* key,
                                       const std::optional<std::string>& value) const {
    return !hasMessage(key) && checkNameIsNotEmpty(value) &&
           checkNameContainsValidCharacters(*value);
}

bool LRVGRIDSurveyAnswers::isLastNameValid() const {
    return isNameValid(kLastName, lastName_);
}

bool LRVGRIDSurveyAnswers::isFirstNameValid() const {
    return isNameValid(kFirstName, firstName_);
}

bool LRVGRIDSurveyAnswers::isLastNameKanaValid() const {
    return !nameKanaRequired_ || isNameValid(kLastNameKana, lastNameKana_);
}

bool LRVGRIDSurveyAnswers::isFirstNameKanaValid() const {
    return !nameKanaRequired_ || isNameValid(kFirstNameKana, firstNameKana_);
}

bool LRVGRIDSurveyAnswers::isBirthdateValid() const {
    return !hasMessage(kBirthdate) && birthdate_.has_value();
}

bool LRVGRIDSurveyAnswers::isGenderValid() const {
    return !hasMessage(kGender) && gender_ && *gender_ >= 0 && *gender_ < 2;
}

bool LRVGRIDSurveyAnswers::isMailMagazineSubscriptionValid() const {
    return !hasMessage(kMailMagazineSubscription) && mailMagazine_ && *mailMagazine_ >= 0 &&
           *mailMagazine_ < 3;
}

bool LRVGRIDSurveyAnswers::isAutoLoginValid() const {
    return !hasMessage(kAutoLogin) && autoLogin_ && *autoLogin_ >= 0 && *autoLogin_ < 2;
}

bool LRVGRIDSurveyAnswers::areAllAnswersValid() const {
    return isLastNameValid() && isFirstNameValid() && isLastNameKanaValid() &&
           isFirstNameKanaValid() && isBirthdateValid() && isGenderValid() &&
           isMailMagazineSubscriptionValid() && isAutoLoginValid();
}
