/*
 * Asks the view's label callback to follow each link directly, with no touches, and counts which
 * block runs. The callback has to return false for every URL tried here.
 */
#include <gtest/gtest.h>

#include "app/points/LRVTermsOfUseAndPrivacyPolicyLinkView.h"
#include "support/TestFixture.h"

namespace {

class LRVTermsOfUseAndPrivacyPolicyLinkViewTest : public testsupport::Fixture {};

TEST_F(LRVTermsOfUseAndPrivacyPolicyLinkViewTest, EachLinkRunsItsBlockAndNeverOpens) {
    auto view =
        std::make_shared<LRVTermsOfUseAndPrivacyPolicyLinkView>(graphics::Rect{0, 0, 300, 60});
    // The second call must not add another label, so one subview is left.
    view->awakeFromNib();
    view->awakeFromNib();  // sets up once
    ASSERT_EQ(view->subviews().size(), 1u);
    int terms = 0, privacy = 0;
    view->setTermsOfUseLinkTapped([&] { ++terms; });
    view->setPrivacyPolicyLinkTapped([&] { ++privacy; });

    auto label = view->label();
    auto links = label->links();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].url, "attributedlabel://link/termsofuse");
    EXPECT_EQ(links[1].url, "attributedlabel://link/privacypolicy");
    EXPECT_FALSE(view->linkLabelShouldFollowLink(*label, links[0].url));
    EXPECT_EQ(terms, 1);
    EXPECT_FALSE(view->linkLabelShouldFollowLink(*label, links[1].url));
    EXPECT_EQ(privacy, 1);
    // A URL of the same scheme with an unknown path runs neither block, so the sum stays at 2.
    EXPECT_FALSE(view->linkLabelShouldFollowLink(*label, "attributedlabel://link/other"));
    EXPECT_EQ(terms + privacy, 2);
}

}  // namespace
