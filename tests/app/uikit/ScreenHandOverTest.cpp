/*
 * Registers a receiving method for each screen class, then checks that a value goes to the method
 * matching both the screen's class and the value's type, with the result telling whether anyone
 * took it.
 */
#include "app/uikit/ScreenHandOver.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/ViewController.h"

namespace {

struct Greeting {
    std::string text;
};
// No screen registers a method for this type.
struct Unclaimed {};

class GreetedScreen : public ui::ViewController {
  public:
    void receive(const Greeting& greeting) { received = greeting.text; }
    std::string received;
};
class OtherScreen : public ui::ViewController {
  public:
    // The prefix shows which class's method ran.
    void receive(const Greeting& greeting) { received = "other: " + greeting.text; }
    std::string received;
};

TEST(ScreenHandOverTest, AValueReachesOnlyTheScreenClassThatAcceptsIt) {
    ScreenHandOver::accept(&GreetedScreen::receive);
    ScreenHandOver::accept(&OtherScreen::receive);
    ScreenHandOver::accept(&GreetedScreen::receive);  // again, after a registry reset

    GreetedScreen greeted;
    OtherScreen other;
    ui::ViewController plain;
    EXPECT_TRUE(ScreenHandOver::give(greeted, Greeting{"hello"}));
    EXPECT_TRUE(ScreenHandOver::give(other, Greeting{"hi"}));
    EXPECT_FALSE(ScreenHandOver::give(plain, Greeting{"nobody"}));
    EXPECT_EQ(greeted.received, "hello");
    EXPECT_EQ(other.received, "other: hi");

    EXPECT_TRUE(ScreenHandOver::isAccepted<Greeting>());
    EXPECT_FALSE(ScreenHandOver::isAccepted<Unclaimed>());
    // The screen accepts Greeting, but that does not make it accept other types.
    EXPECT_FALSE(ScreenHandOver::give(greeted, Unclaimed{}));
}

}  // namespace
