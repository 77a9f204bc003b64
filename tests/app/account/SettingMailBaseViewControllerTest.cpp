/*
 * Checks the input rules shared by the mail settings screens: the form of an address and the
 * acceptability of a password. The address check is static, while the password checks run on a
 * screen because they also compare with its mail address and the signed-in account's public name.
 * They return 0 for an accepted password and a negative code for the rule it breaks.
 */
#include "app/account/SettingMailBaseViewController.h"

#include <gtest/gtest.h>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/AccountPortAdapters.h"
#include "support/TestFixture.h"

namespace {

using Base = SettingMailBaseViewController;

class SettingMailBaseViewControllerTest : public testsupport::Fixture {};

TEST_F(SettingMailBaseViewControllerTest, AddressesMatchAsAWholeInASCII) {
    struct Case {
        std::optional<std::string> address;
        bool valid;
    };
    // The last domain part may have two to six letters: "cc" and "abcdef" pass, "c" and "abcdefg"
    // fail. Total length is limited as well, since 245 characters pass and 255 fail. A missing
    // address counts as invalid.
    const Case cases[] = {
        {"a@b.cc", true},
        {"first.last+tag@mail-host.example.co", true},
        {"a@b.c", false},
        {"a@b.abcdefg", false},
        {"a@b.abcdef", true},
        {" a@b.cc", false},
        {"a @b.cc", false},
        {"a＠b.cc", false},
        {"aé@b.cc", false},
        {"", false},
        {std::nullopt, false},
        {std::string(250, 'a') + "@b.cc", false},
        {std::string(240, 'a') + "@b.cc", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Base::validateEmail(c.address), c.valid)
            << c.address.value_or("(nil)").substr(0, 30);
}

TEST_F(SettingMailBaseViewControllerTest, PasswordsByLengthCharactersAndName) {
    accounttest::storeMember(123);
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& copy) { copy.setSNSUserName("hanako99"); });
    Base screen(AccountPortAdapters::make());
    // Not a real address on purpose: it has to equal a password that passes the length and
    // character rules, or -3 could not be reached.
    screen.setMailAddress("mail1234");
    struct Case {
        std::string password;
        int plain;
        int whenRegister;
    };
    // Lengths 6 to 20 pass, so 5 and 21 give -1. Length comes before characters, as "a_1" gives -1
    // and "abc_123" gives -2. Registration also wants letters and digits together, hence -2 for
    // "abcdef" there. The comparison with the name respects case, so "HANAKO99" passes.
    const Case cases[] = {
        {"abc12", -1, -1},
        {"abc123", 0, 0},
        {std::string(10, 'a') + std::string(10, '1'), 0, 0},
        {std::string(11, 'a') + std::string(10, '1'), -1, -1},
        {"abc_123", -2, -2},
        {"a_1", -1, -1},
        {"abcdef", 0, -2},
        {"123456", 0, -2},
        {"mail1234", -3, -3},
        {"hanako99", -3, -3},
        {"HANAKO99", 0, 0},
        {"ｐａｓｓ１２", -2, -2},
        {std::string(10000, 'a'), -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(screen.validatePassword(c.password), c.plain) << c.password.substr(0, 30);
        EXPECT_EQ(screen.validatePasswordWhenRegister(c.password), c.whenRegister)
            << c.password.substr(0, 30);
    }
}

TEST_F(SettingMailBaseViewControllerTest, WithoutAPublicIDOnlyTheAddressIsCompared) {
    accounttest::storeMember(123);
    Base screen(AccountPortAdapters::make());
    EXPECT_EQ(screen.validatePassword("abc123"), 0);
    screen.setMailAddress(std::nullopt);
    // The same password gave -3 while it equalled the address; with the address gone there is
    // nothing for it to match.
    EXPECT_EQ(screen.validatePassword("mail1234"), 0);
}

}  // namespace
