/*
 * Exercises the command classes from execution to their end in completion, cancellation or an
 * error, alone and inside serial and parallel batches. A command's status is checked together with
 * what its delegate, the notification center and the shared command manager see of it. Blocks and
 * selectors without a delay finish inside execute(), while waits, delayed selectors and waiting
 * animations need advance() to move time on. The small command classes defined here fail at once
 * or stay open, so that a test can decide how a child ends and watch its batch follow.
 */
#include "app/uikit/AAMCommand.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/uikit/AAMAlphaCommand.h"
#include "app/uikit/AAMAnimationCommand.h"
#include "app/uikit/AAMBlockCommand.h"
#include "app/uikit/AAMCommandDelegate.h"
#include "app/uikit/AAMCommandManager.h"
#include "app/uikit/AAMParallelCommand.h"
#include "app/uikit/AAMSelectorCommand.h"
#include "app/uikit/AAMSerialCommand.h"
#include "app/uikit/AAMTransformCommand.h"
#include "app/uikit/AAMWaitCommand.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"
#include "support/TestFixture.h"

namespace {

using Commands = std::vector<std::shared_ptr<AAMCommand>>;

// Collects kit notifications in `posted`, which stays empty unless the test calls listen() before
// executing its commands.
class AAMCommandTest : public testsupport::Fixture {
  protected:
    // Every notification of the kit, as "<name> <object>" with the object's index in
    // `named`.
    void listen(const Commands& commands) {
        std::vector<const void*> named;
        // Raw pointers serve only for comparing addresses. Holding shared pointers here would keep
        // the commands alive and defeat the test that expects the last reference to go.
        for (const auto& c : commands)
            named.push_back(c.get());
        auto& center = foundation::NotificationCenter::defaultCenter();
        for (const char* name :
             {AAMCommand::kDidCompleteNotification, AAMCommand::kDidCancelNotification,
              AAMCommand::kDidStopWithErrorNotification}) {
            // The null object subscribes to senders of all kinds, so a command outside the list is
            // recorded too, with "?" as its index. `named` is captured by value because listen()
            // has returned by the time a notification arrives.
            center.addObserver(this, name, nullptr,
                               [this, named](const foundation::Notification& n) {
                                   std::string who = "?";
                                   for (std::size_t i = 0; i < named.size(); ++i) {
                                       if (named[i] == n.object)
                                           who = std::to_string(i);
                                   }
                                   // Dropping the first ten characters, the length of
                                   // "AAMCommand", leaves strings such as "DidCancelNotification
                                   // 1".
                                   posted.push_back(n.name.substr(10) + " " + who);
                               });
        }
    }
    std::vector<std::string> posted;
};

// A command that stops with an error when executed.
class FailingCommand : public AAMCommand {
  protected:
    // The error is dispatched from inside execute(), so a batch holding this command learns of the
    // failure before its own execute() returns.
    void _executeCommand() override { _dispatchError(foundation::Error("Test", 7)); }
};

// A command that runs until someone ends it.
class OpenCommand : public AAMCommand {
  public:
    // Makes the protected completion call reachable from a test. Nothing else here completes the
    // command, so it stays Executing until finish() or cancel().
    void finish() { _dispatchComplete(); }
};

class RecordingDelegate : public AAMCommandDelegate {
  public:
    // The log is held by reference and must outlive the delegate, which is why the tests declare
    // it first.
    explicit RecordingDelegate(std::vector<std::string>& log) : log_(log) {}
    void commandDidComplete(AAMCommand& c) override {
        // The registry is read during the callback itself, so the entry shows whether the command
        // was still registered at that moment.
        log_.push_back("delegate complete, registered " + registered(c));
    }
    void commandDidCancel(AAMCommand& c) override { log_.push_back("delegate cancel"); }
    void command(AAMCommand& c, const foundation::Error& e) override {
        log_.push_back("delegate error " + e.domain + " " + std::to_string(e.code));
    }
    // Compares addresses, so only this very command object counts as registered.
    static std::string registered(AAMCommand& c) {
        for (const auto& running : AAMCommandManager::sharedManager().commands()) {
            if (running.get() == &c)
                return "yes";
        }
        return "no";
    }

  private:
    std::vector<std::string>& log_;
};

TEST_F(AAMCommandTest, ExecutesOnceAndCancelsOnlyWhileExecuting) {
    int calls = 0;
    auto block = AAMBlockCommand::commandWithBlock([&] { ++calls; });
    // Cancelling a command that has not started changes nothing: it stays Ready and can still be
    // executed.
    block->cancel();
    EXPECT_EQ(block->status(), AAMCommand::Ready);
    block->execute();
    // The second call is ignored because the first has already completed the command, so the block
    // runs once.
    block->execute();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(block->status(), AAMCommand::Completed);
    block->cancel();
    EXPECT_EQ(block->status(), AAMCommand::Completed);

    auto open = std::make_shared<OpenCommand>();
    open->execute();
    EXPECT_EQ(open->status(), AAMCommand::Executing);
    open->cancel();
    EXPECT_EQ(open->status(), AAMCommand::Cancelled);
    // A cancelled command cannot be restarted; its end state is final, just as Completed is above.
    open->execute();
    EXPECT_EQ(open->status(), AAMCommand::Cancelled);
}

TEST_F(AAMCommandTest, DelegateHearsFirstThenTheNotificationThenTheRegistryLetsGo) {
    std::vector<std::string> log;
    auto delegate = std::make_shared<RecordingDelegate>(log);
    // Observes the command's lifetime without extending it. Once the inner scope closes, the test
    // holds no owning reference, so survival depends on the registry.
    std::weak_ptr<AAMCommand> weak;
    {
        auto wait = AAMWaitCommand::commandWithTimeInterval(1.0);
        wait->setDelegate(delegate);
        weak = wait;
        listen({wait});
        wait->execute();
    }
    ASSERT_FALSE(weak.expired()) << "the registry keeps a running command alive";
    // The wait lasts 1.0 s: at 0.99 s nothing has been reported, and the next step reaches 1.01 s,
    // just past the end.
    advance(0.99);
    EXPECT_TRUE(log.empty());
    advance(0.02);
    // Must be an ASSERT, since the next line reads log[0] and an empty log has no such element.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "delegate complete, registered yes");
    EXPECT_EQ(posted, (std::vector<std::string>{"DidCompleteNotification 0"}));
    EXPECT_TRUE(weak.expired()) << "teardown dropped the last reference";
}

TEST_F(AAMCommandTest, BlockCommandWithUserInfoCallsItWithThatUserInfo) {
    Json seen;
    auto block =
        AAMBlockCommand::commandWithBlock([&](const Json& info) { seen = info; }, Json{{"k", 1}});
    block->execute();
    EXPECT_EQ(seen, (Json{{"k", 1}}));
    EXPECT_EQ(block->status(), AAMCommand::Completed);
}

struct Recorder {
    std::vector<std::string> calls;
    void none() { calls.push_back("none"); }
    void one(std::string a) { calls.push_back("one " + a); }
    void two(std::string a, int b) { calls.push_back("two " + a + " " + std::to_string(b)); }
};

TEST_F(AAMCommandTest, SerialBatchOfSelectorsRunsThemInOrderInsideExecute) {
    auto target = std::make_shared<Recorder>();
    // None of the three selectors has a delay, so each child completes at once and lets the next
    // one start. The whole batch is therefore finished when execute() returns, and the registry is
    // empty again.
    auto serial = AAMSerialCommand::commandWithCommands({
        AAMSelectorCommand::commandWithTarget(target, &Recorder::none),
        AAMSelectorCommand::commandWithTarget(target, &Recorder::one, std::string("x")),
        AAMSelectorCommand::commandWithTarget(target, &Recorder::two, std::string("y"), 2),
    });
    serial->execute();
    EXPECT_EQ(serial->status(), AAMCommand::Completed);
    EXPECT_EQ(serial->numberOfCompletedCommands(), 3);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"none", "one x", "two y 2"}));
    EXPECT_TRUE(AAMCommandManager::sharedManager().commands().empty());
}

TEST_F(AAMCommandTest, TheDelayedSelectorWaitsItsDelay) {
    auto target = std::make_shared<Recorder>();
    auto command =
        AAMSelectorCommand::commandWithTarget(target, &Recorder::one, std::string("late"), 0.5);
    // The trailing 0.5 is taken as a delay and not as an argument for the method, as the type
    // confirms. In the batch test the trailing int 2 goes to Recorder::two instead.
    EXPECT_EQ(command->type(), AAMSelectorCommand::OneArgumentAfterDelay);
    command->execute();
    EXPECT_TRUE(target->calls.empty());
    EXPECT_EQ(command->status(), AAMCommand::Executing);
    advance(0.5);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"one late"}));
    EXPECT_EQ(command->status(), AAMCommand::Completed);
}

TEST_F(AAMCommandTest, AlphaCommandSetsFromBeforeItsDelayAndWaitsForTheEndWhenAsked) {
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10));
    auto fade = AAMAlphaCommand::commandWithTarget(view, 0.25f, 1.0f, 0.2, 0.5,
                                                   ui::ViewAnimationOptionCurveEaseOut, true);
    fade->execute();
    EXPECT_EQ(fade->status(), AAMCommand::Executing);
    // The animation is already on the layer right after execute(), with 0.25 as its starting
    // value, although the delay has not passed. The ASSERT protects the dereference that follows.
    ASSERT_NE(view->layer().animationForKey("opacity"), nullptr);
    EXPECT_DOUBLE_EQ(std::get<double>(view->layer().animationForKey("opacity")->fromValue), 0.25);
    // Duration and delay add up to 0.7 s. At 0.69 s the command is still executing, and at 0.71 s
    // it has completed.
    advance(0.69);
    EXPECT_EQ(fade->status(), AAMCommand::Executing);
    advance(0.02);
    EXPECT_EQ(fade->status(), AAMCommand::Completed);
    EXPECT_DOUBLE_EQ(view->alpha(), 1.0);
}

TEST_F(AAMCommandTest, ParallelBatchCompletesWithItsLastChild) {
    auto a = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10));
    auto b = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10));
    auto scale = graphics::AffineTransform::makeScale(1.5, 1.5);
    // The final flag decides whether a command waits for its animation. The fade passes true and
    // holds the batch open for 0.3 s, while the transform passes false and is done at once.
    auto parallel = AAMParallelCommand::commandWithCommands({
        AAMAlphaCommand::commandWithTarget(a, 1, 0, 0.3, 0, 0, true),
        AAMTransformCommand::commandWithTarget(b, {}, scale, 0.3, 0, 0, false),
    });
    parallel->execute();
    EXPECT_EQ(parallel->commands()[1]->status(), AAMCommand::Completed)
        << "a command that does not wait completes inside execute";
    // The view already reports its final transform, although the animation has only just begun.
    EXPECT_EQ(b->transform(), scale);
    EXPECT_EQ(parallel->status(), AAMCommand::Executing);
    advance(0.31);
    EXPECT_EQ(parallel->status(), AAMCommand::Completed);
}

TEST_F(AAMCommandTest, SerialBatchWaitsForEachChildAndAnimationsWithoutWaitingOverlap) {
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10));
    std::vector<std::string> order;
    auto serial = AAMSerialCommand::commandWithCommands({
        AAMAnimationCommand::commandWithDuration(0.2, true, [&] { order.push_back("first"); }),
        AAMWaitCommand::commandWithTimeInterval(0.3),
        AAMBlockCommand::commandWithBlock([&] { order.push_back("block"); }),
    });
    serial->execute();
    EXPECT_EQ(order, (std::vector<std::string>{"first"}));
    // At 0.21 s the block cannot have run, since the wait alone takes 0.3 s. The next step brings
    // the total to 0.51 s, past 0.2 + 0.3, and the block follows.
    advance(0.21);
    EXPECT_EQ(order.size(), 1u);
    advance(0.3);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "block"}));
    EXPECT_EQ(serial->status(), AAMCommand::Completed);
}

TEST_F(AAMCommandTest, CancellingAChildCancelsTheBatchWhichRunsNothingMore) {
    auto open = std::make_shared<OpenCommand>();
    bool ranLater = false;
    auto later = AAMBlockCommand::commandWithBlock([&] { ranLater = true; });
    auto serial = AAMSerialCommand::commandWithCommands({open, later});
    // The order sets the indexes in `posted`: 0 is the batch, 1 the open child and 2 the later
    // block.
    listen({serial, open, later});
    serial->execute();
    open->cancel();
    EXPECT_EQ(serial->status(), AAMCommand::Cancelled);
    EXPECT_FALSE(ranLater);
    // The child announces its cancellation before the batch does. Index 2 is absent because the
    // later block was never started.
    EXPECT_EQ(posted,
              (std::vector<std::string>{"DidCancelNotification 1", "DidCancelNotification 0"}));
    EXPECT_TRUE(AAMCommandManager::sharedManager().commands().empty());
}

TEST_F(AAMCommandTest, ACancelledBatchNoLongerListensToItsRunningChildren) {
    auto open = std::make_shared<OpenCommand>();
    auto parallel = AAMParallelCommand::commandWithCommands({open});
    parallel->execute();
    parallel->cancel();
    EXPECT_EQ(open->status(), AAMCommand::Executing) << "children are not cancelled";
    // The child completes after its batch was cancelled. If the batch still reacted to it, its
    // status could change from Cancelled to Completed.
    open->finish();
    EXPECT_EQ(parallel->status(), AAMCommand::Cancelled);
}

TEST_F(AAMCommandTest, AChildsErrorStopsNestedBatchesWithThatError) {
    std::vector<std::string> log;
    auto delegate = std::make_shared<RecordingDelegate>(log);
    // The failing child sits two levels down. Its error ends the inner batch, which in turn ends
    // the outer one, all within outer->execute().
    auto inner = AAMParallelCommand::commandWithCommands({std::make_shared<FailingCommand>()});
    auto outer = AAMSerialCommand::commandWithCommands({inner});
    outer->setDelegate(delegate);
    outer->execute();
    EXPECT_EQ(inner->status(), AAMCommand::StoppedWithError);
    EXPECT_EQ(outer->status(), AAMCommand::StoppedWithError);
    // The delegate is set on the outer batch only, so this entry shows that domain "Test" and code
    // 7 came through both levels unchanged.
    EXPECT_EQ(log, (std::vector<std::string>{"delegate error Test 7"}));
}

TEST_F(AAMCommandTest, AChildThatIsNotReadyLeavesTheBatchExecuting) {
    auto block = AAMBlockCommand::commandWithBlock([] {});
    // Uses up the block beforehand. Executing it again inside the batch does nothing, so no
    // completion arrives to move the batch on.
    block->execute();
    auto serial = AAMSerialCommand::commandWithCommands({block});
    serial->execute();
    EXPECT_EQ(serial->status(), AAMCommand::Executing);
    // An empty batch has no child whose completion could end it, so it too stays Executing until
    // it is cancelled.
    auto empty = AAMParallelCommand::commandWithCommands({});
    empty->execute();
    EXPECT_EQ(empty->status(), AAMCommand::Executing);
    empty->cancel();
    EXPECT_EQ(empty->status(), AAMCommand::Cancelled);
}

}  // namespace
