// Where a tapped link in a notice's body goes, as a table against a fake of what it reaches.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/news/NoticeBodyLinks.h"

namespace {

// Keeps each address it is handed in a vector rather than a flag, so a test can compare the whole
// vector and catch a second call as well as a missing one.
class FakeLinks : public NoticeBodyLinks::Links {
  public:
    // Set from the case before the flow is asked; empty is the case in which a tap has no page to
    // match and goes outside.
    std::string prefix;
    std::vector<std::string> kept;
    std::vector<std::string> openedOutside;
    std::string pushContentsPrefix() override { return prefix; }
    void setPushContentsURL(const std::string& url) override { kept.push_back(url); }
    // With no page name to offer, the outcomes in the table rest on the prefix, the address and
    // the tap.
    std::optional<std::string> pushContentsPageName() override { return std::nullopt; }
    void openOutside(const std::string& url) override { openedOutside.push_back(url); }
};

constexpr const char* kHowTo = "https://www.lirvane.com/howto/";

// One row of the table. In each row exactly one of the three outcomes holds, so a link that both
// loads and opens elsewhere fails.
struct LinkCase {
    const char* name;
    const char* prefix;
    const char* url;
    bool linkClicked;
    // What the flow answers and where the address went.
    bool loadsInPlace;
    // Stands for two effects together: the address is kept through setPushContentsURL and also
    // handed to the callback.
    bool pushContents;
    bool outside;
};

const LinkCase kLinkCases[] = {
    {"APageLoadGoesOn", kHowTo, "about:blank", false, true, false, false},
    {"APushContentsLoadThatIsNoTapGoesOn", kHowTo, "https://www.lirvane.com/howto/a.html", false,
     true, false, false},
    {"ATapUnderThePrefixOpensThePage", kHowTo, "https://www.lirvane.com/howto/a.html", true, false,
     true, false},
    {"TheBarePrefixIsAPage", kHowTo, kHowTo, true, false, true, false},
    {"ThePrefixInsideAnotherAddressIsNot", kHowTo,
     "https://evil.example/?u=https://www.lirvane.com/howto/a.html", true, false, false, true},
    {"AnotherSiteGoesOutside", kHowTo, "https://example.org/", true, false, false, true},
    {"AMailGoesOutside", kHowTo, "mailto:help@lirvane.com", true, false, false, true},
    {"WithoutAPrefixEveryTapGoesOutside", "", "https://www.lirvane.com/howto/a.html", true, false,
     false, true},
};

class NoticeBodyLinksTest : public testing::TestWithParam<LinkCase> {};

TEST_P(NoticeBodyLinksTest, DecidesWhereALinkGoes) {
    const LinkCase& c = GetParam();
    auto fake = std::make_shared<FakeLinks>();
    fake->prefix = c.prefix;
    const NoticeBodyLinks links(fake);
    std::vector<std::string> opened;
    const bool loads = links.shouldStartLoad(
        c.url, c.linkClicked, [&](const std::string& url) { opened.push_back(url); });
    EXPECT_EQ(loads, c.loadsInPlace);
    // An expected effect must have happened once with the unchanged address; an unexpected one
    // must leave its vector empty.
    const std::vector<std::string> one{c.url};
    EXPECT_EQ(opened, c.pushContents ? one : std::vector<std::string>{});
    EXPECT_EQ(fake->kept, c.pushContents ? one : std::vector<std::string>{});
    EXPECT_EQ(fake->openedOutside, c.outside ? one : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table, NoticeBodyLinksTest, testing::ValuesIn(kLinkCases),
                         [](const testing::TestParamInfo<LinkCase>& info) {
                             // The name becomes part of the test's own name, so googletest needs
                             // it unique and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(NoticeBodyLinksAlone, WithoutItsLinksNothingIsOpenedAndNoTapLoadsInPlace) {
    const NoticeBodyLinks links(nullptr);
    bool opened = false;
    EXPECT_FALSE(links.shouldStartLoad(kHowTo, true, [&](const std::string&) { opened = true; }));
    // A load that is no tap goes on even with neither links nor a callback.
    EXPECT_TRUE(links.shouldStartLoad(kHowTo, false, nullptr));
    EXPECT_FALSE(opened);
    EXPECT_FALSE(links.isPushContentsLink(kHowTo));
}

}  // namespace
