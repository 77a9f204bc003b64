/*
 * Checks the country data of Locale: the list of two-letter codes, a country's name in the
 * language of a given locale, and the country part of a locale identifier.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/Locale.h"

using namespace foundation;

TEST(LocaleCountriesTest, IsoCodesAndDisplayNames) {
    auto codes = Locale::isoCountryCodes();
    EXPECT_GT(codes.size(), 240u);
    for (const char* code : {"JP", "CN", "US", "FR", "KR"}) {
        EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
    }
    for (const auto& code : codes)
        EXPECT_EQ(code.size(), 2u) << code;
    EXPECT_EQ(Locale::displayNameForCountry("JP", "ja_JP"), "日本");
    // Codes are accepted in lower case too.
    EXPECT_EQ(Locale::displayNameForCountry("jp", "en_US"), "Japan");
    EXPECT_EQ(Locale::displayNameForCountry("FR", "fr_FR"), "France");
    EXPECT_EQ(Locale::displayNameForCountry("", "en_US"), "");
    EXPECT_EQ(Locale::countryCode("ja_JP"), "JP");
    // An identifier without a country gives empty text.
    EXPECT_EQ(Locale::countryCode("en"), "");
}
