/*
 * Runs a paged list through scripted sequences of refreshes, next pages, answers and failures, and
 * compares one joined log with the expected text. Each request hands the test a ticket, and a step
 * answers a ticket by its number, so answers can come late, out of order, twice or after the list
 * is gone. The log holds requests sent, list-wide handler calls and per-call blocks in the order
 * they ran. Two smaller tests look at when a ticket is current and at an end of list set from
 * outside.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/social/LRVPagedList.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Error.h"
#include "support/TestFixture.h"

namespace {

using Page = LRVPagedList::Page;

// A source that keeps every request's ticket; the script answers them by number, at once
// or after a delay on the manual clock.
struct FakeSource {
    // Filled in the order of sending and never trimmed, so a step's `index` is the number of the
    // request counted from 0, whether it was a first or a next page.
    std::vector<LRVPagedList::Ticket> tickets;
    std::vector<Page> pages;
    // When set, the source answers inside the request with this `more`.
    std::optional<bool> answerAtOnce;
    // When positive, the source answers on its own this many seconds later, `more` true.
    double answerAfter = 0;
};

enum class Op {
    Refresh,      // refresh with per-call blocks that log "done"/"failed"
    Next,         // loadNextPage with per-call blocks that log "ndone"/"nfailed"
    Answer,       // ticket `index` answers with `more`
    Fail,         // ticket `index` fails
    Advance,      // the manual clock moves `seconds`
    Release,      // the list is let go (its owner closed)
    AnswerTwice,  // ticket `index` answers, then answers again
};

// An operation reads just the fields it needs; the defaults fill the others, which is why
// {Op::Release} is a whole step.
struct Step {
    Op op;
    int index = 0;
    bool more = true;
    double seconds = 0;
};

struct Case {
    const char* name;
    LRVPagedList::Rules rules;
    std::vector<Step> steps;
    // Requests sent, handler calls and per-call blocks, in order.
    const char* log;
    bool loading;
    bool last;
    bool canLoadNext;
    std::optional<bool> answerAtOnce = std::nullopt;
    // In AnswerLaterOnTheClock this is 1.0. The refresh is due at 1.0, so at 0.5 the next page is
    // refused as a request is in flight. The clock then reaches 1.5, the first page has loaded,
    // and the second next page is sent, due at 2.5, which the last advance just reaches.
    double answerAfter = 0;
};

Step refresh() {
    return {Op::Refresh};
}
Step next() {
    return {Op::Next};
}
Step answer(int index, bool more) {
    return {Op::Answer, index, more};
}
Step fail(int index) {
    return {Op::Fail, index};
}
Step advance(double seconds) {
    return {Op::Advance, 0, true, seconds};
}

// The default rules: pages follow one another, and a refresh made while a request is in flight
// supersedes it.
const LRVPagedList::Rules kPaged{};
// With false as the first rule the list is whole after one answer: WholeListHasNoFurtherPage
// answers with `more` true and still ends on the last page.
const LRVPagedList::Rules kWhole{false, LRVPagedList::RefreshWhileLoading::Supersede};
// Pages as in kPaged, but a refresh made while loading sends nothing and runs neither of its
// blocks, and the request in flight goes on to load.
const LRVPagedList::Rules kRefusing{true, LRVPagedList::RefreshWhileLoading::Refuse};

// In RefreshSupersedesTheNextPageInFlight the tickets are 0 for the first page, 1 for the next
// page and 2 for the second refresh. Answer 1 is stale: it logs nothing, and its `more` of false
// does not end the list. Answer 2 loads. A superseded refresh differs from a superseded next page:
// in SupersededFirstPageStillEndsForItsCaller its own "done" still runs, but without a "load F".
const Case kCases[] = {
    {"FirstPage", kPaged, {refresh(), answer(0, true)}, "send F|load F|done", false, false, true},
    {"ShortFirstPageEndsTheList",
     kPaged,
     {refresh(), answer(0, false), next()},
     "send F|load F|done",
     false,
     true,
     false},
    {"NextPageAppendedUntilTheEnd",
     kPaged,
     {refresh(), answer(0, true), next(), answer(1, true), next(), answer(2, false), next()},
     "send F|load F|done|send N|load N|ndone|send N|load N|ndone",
     false,
     true,
     false},
    {"OneRequestInFlight",
     kPaged,
     {refresh(), next(), answer(0, true), next(), next()},
     "send F|load F|done|send N",
     true,
     false,
     false},
    {"FailedNextPageKeepsTheListAndMayBeRetried",
     kPaged,
     {refresh(), answer(0, true), next(), fail(1), next()},
     "send F|load F|done|send N|fail N|nfailed|send N",
     true,
     false,
     false},
    {"FailedFirstPageKeepsTheEnd",
     kPaged,
     {refresh(), answer(0, false), refresh(), fail(1)},
     "send F|load F|done|send F|fail F|failed",
     false,
     true,
     false},
    {"RefreshSupersedesTheNextPageInFlight",
     kPaged,
     {refresh(), answer(0, true), next(), refresh(), answer(1, false), answer(2, true)},
     "send F|load F|done|send N|send F|load F|done",
     false,
     false,
     true},
    {"StaleFailureAfterARefreshIsDropped",
     kPaged,
     {refresh(), answer(0, true), next(), refresh(), fail(1)},
     "send F|load F|done|send N|send F",
     true,
     false,
     false},
    {"SupersededFirstPageStillEndsForItsCaller",
     kPaged,
     {refresh(), refresh(), answer(0, false), fail(0), answer(1, true)},
     "send F|send F|done|load F|done",
     false,
     false,
     true},
    {"RefreshRefusedWhileLoading",
     kRefusing,
     {refresh(), answer(0, true), next(), refresh(), answer(1, true)},
     "send F|load F|done|send N|load N|ndone",
     false,
     false,
     true},
    {"WholeListHasNoFurtherPage",
     kWhole,
     {refresh(), answer(0, true), next()},
     "send F|load F|done",
     false,
     true,
     false},
    {"WholeListRefreshAgain",
     kWhole,
     {refresh(), answer(0, true), refresh(), answer(1, true)},
     "send F|load F|done|send F|load F|done",
     false,
     true,
     false},
    {"AnswerInsideTheRequest",
     kPaged,
     {refresh(), next()},
     "send F|load F|done|send N|load N|ndone",
     false,
     false,
     true,
     true},
    {"AnswerLaterOnTheClock",
     kPaged,
     {refresh(), advance(0.5), next(), advance(1), next(), advance(1)},
     "send F|load F|done|send N|load N|ndone",
     false,
     false,
     true,
     std::nullopt,
     1.0},
    {"ReleasedListIgnoresItsAnswers",
     kPaged,
     {refresh(), {Op::Release}, answer(0, false)},
     "send F",
     false,
     false,
     false},
    {"SecondAnswerOfOneRequestIgnored",
     kPaged,
     {refresh(), {Op::AnswerTwice, 0, false}, next()},
     "send F|load F|done",
     false,
     true,
     false},
};

class LRVPagedListTest : public testsupport::Fixture, public ::testing::WithParamInterface<Case> {};

TEST_P(LRVPagedListTest, FollowsTheScript) {
    const Case& c = GetParam();
    FakeSource source;
    source.answerAtOnce = c.answerAtOnce;
    source.answerAfter = c.answerAfter;
    std::vector<std::string> log;
    auto name = [](Page page) { return page == Page::First ? "F" : "N"; };
    // The send is logged and the ticket stored before any answer, because an answer given inside
    // the request runs the handlers and blocks at once and their entries must follow "send". The
    // delayed block copies the ticket and captures nothing else, so it may run after the list is
    // gone.
    auto list = LRVPagedList::create(c.rules, [&](Page page, const LRVPagedList::Ticket& ticket) {
        log.push_back(std::string("send ") + name(page));
        source.tickets.push_back(ticket);
        source.pages.push_back(page);
        if (source.answerAtOnce)
            ticket.answer(*source.answerAtOnce);
        else if (source.answerAfter > 0)
            foundation::dispatch::after(source.answerAfter, [ticket] { ticket.answer(true); });
    });
    // These handlers serve the whole list and run before the block of the call that caused the
    // request, hence "load F|done" and "fail N|nfailed".
    list->setHandlers({[&](Page page) { log.push_back(std::string("load ") + name(page)); },
                       [&](Page page, const foundation::Error&) {
                           log.push_back(std::string("fail ") + name(page));
                       }});
    const foundation::Error error{"test", 1, {}};
    for (const Step& step : c.steps) {
        switch (step.op) {
            case Op::Refresh:
                list->refresh([&] { log.push_back("done"); },
                              [&](const foundation::Error&) { log.push_back("failed"); });
                break;
            case Op::Next:
                list->loadNextPage([&] { log.push_back("ndone"); },
                                   [&](const foundation::Error&) { log.push_back("nfailed"); });
                break;
            case Op::Answer:
                // A script that names a request never sent throws here through at(), instead of
                // reading past the vector.
                source.tickets.at(step.index).answer(step.more);
                break;
            case Op::AnswerTwice:
                source.tickets.at(step.index).answer(step.more);
                // The second answer says the opposite of the first, so if it counted the final
                // isLastPage would differ from the expected one.
                source.tickets.at(step.index).answer(!step.more);
                break;
            case Op::Fail:
                source.tickets.at(step.index).fail(error);
                break;
            case Op::Advance:
                // Inside the test body this is the fixture's clock, whose name hides the free
                // function above that builds a Step.
                advance(step.seconds);
                break;
            case Op::Release:
                // Drops the test's own reference. A refresh or next page after this step would go
                // through a null pointer, so only answers, failures and clock steps may follow it
                // in a script.
                list.reset();
                break;
        }
    }
    std::string joined;
    for (const auto& entry : log)
        joined += (joined.empty() ? "" : "|") + entry;
    EXPECT_EQ(joined, c.log);
    // Once the list is released there is no state to ask for, so the three flags of such a case go
    // unread and the log alone decides.
    if (!list)
        return;
    EXPECT_EQ(list->isLoading(), c.loading);
    EXPECT_EQ(list->isLastPage(), c.last);
    EXPECT_EQ(list->canLoadNextPage(), c.canLoadNext);
}

// The case name becomes part of the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LRVPagedListTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// The source that applies answers itself asks whether they still apply.
TEST(LRVPagedListTicket, CurrentOnlyForTheLatestRequestOfALiveList) {
    std::vector<LRVPagedList::Ticket> tickets;
    auto list = LRVPagedList::create(
        {}, [&](Page, const LRVPagedList::Ticket& ticket) { tickets.push_back(ticket); });
    list->refresh();
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_TRUE(tickets[0].current());
    list->refresh();
    // The second refresh makes the first ticket stale at once, before either request is answered.
    EXPECT_FALSE(tickets[0].current());
    EXPECT_TRUE(tickets[1].current());
    tickets[1].answer(true);
    // An answer uses its ticket up, so a ticket stops being current even though no newer request
    // was made.
    EXPECT_FALSE(tickets[1].current());
    // Possible only because the answer above said that more follows; otherwise no third ticket
    // would be sent.
    list->loadNextPage();
    ASSERT_EQ(tickets.size(), 3u);
    EXPECT_TRUE(tickets[2].current());
    list.reset();
    EXPECT_FALSE(tickets[2].current());
    // A ticket made without a list is never current, and answering it must do nothing rather than
    // reach for a list.
    LRVPagedList::Ticket none;
    EXPECT_FALSE(none.current());
    none.answer(true);
}

// A refresh that found the list already judged finished from what was kept.
TEST(LRVPagedListEnd, SetFromWhatWasKept) {
    int sent = 0;
    auto list = LRVPagedList::create({}, [&](Page, const LRVPagedList::Ticket&) { ++sent; });
    // Set before anything has loaded. The next page is then refused without a request, while a
    // refresh still goes out, so the one request counted is the refresh.
    list->setIsLastPage(true);
    EXPECT_FALSE(list->loadNextPage());
    EXPECT_TRUE(list->refresh());
    EXPECT_EQ(sent, 1);
}

}  // namespace
