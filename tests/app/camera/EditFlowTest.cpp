/*
 * Drives EditFlow through fake ports that write what the flow does into one shared event list,
 * which the tests compare whole, so a missing, extra or misplaced step fails. The fakes also read
 * their answers from that shared state, which a test sets after building the flow and before
 * acting. Answers that would come later, such as a save result, a finished download or a closed
 * sign-up, are kept as callbacks until the test runs them. Most tests are tables whose rows start
 * from a freshly built world, flow and screen.
 */
#include "app/camera/EditFlow.h"

#include <gtest/gtest.h>

#include "app/camera/CameraGuidance.h"
#include "app/camera/CameraPorts.h"
#include "app/filters/LirvaneFilter.h"
#include "app/service/IncentiveDataManager.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/uikit/WindowOverlay.h"
#include "app/usage/UsageEvent.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "support/SharedPortFakes.h"
#include "support/TestFixture.h"

namespace {

using EditEvents = std::vector<std::string>;
using foundation::localizedString;

// The fake log and the expected lists both take the code from here, so a stamp matches by its
// event and no code text is written out in the tests.
std::string editStampCode(UsageEvent event) {
    return usageEventCode(event);
}

// What the fakes hold, see and do, in order.
struct EditWorld {
    // Plain queries such as isOnline or isSeller leave no entry, so the tests do not fix how often
    // the flow asks them. Calls with an effect are entered, and so is the guidance check.
    EditEvents events;
    // The filter list: section 0 a filter to download, section 1 the incentive filter.
    std::vector<std::shared_ptr<LirvaneFilter>> filters;
    // Completion of the download in progress. It stays empty unless the flow really started one,
    // which the download test uses to tell the cases apart.
    std::function<void()> downloaded;
    // The signed-in account: a device-only user until `signIn`, then member 501.
    std::shared_ptr<sharedfakes::MemberFake> account = std::make_shared<sharedfakes::MemberFake>();
    bool surveyed = false;
    bool online = true;
    bool incentiveComplete = false;
    std::optional<EditFlow::FilterAlert> dueAlert;
    // The filter alert's picture: at once, later (kept in `deliverImage`), or never found.
    enum class Picture { Cached, Later, Missing } picture = Picture::Cached;
    std::function<void(const std::optional<graphics::Image>&)> deliverImage;
    bool seller = false;
    // Access is asked in two ways: the finish button and the incentive cases are steered by
    // accessible, the save before leaving by notAuthorized. Setting one does not change the other.
    bool accessible = true;
    bool notAuthorized = false;
    bool written = true;
    // Filled once the flow registers itself. Refusals and saves the editor did not ask for reach
    // the flow through this pointer and not through answerSave.
    std::shared_ptr<LRVAlbumLibraryManagerDelegate> albumDelegate;
    // The editor's own save, until the album answers it.
    std::function<void(bool saved)> answerSave;
    bool guidanceSeen = true;
    // The alert still waiting for an answer. A newer alert replaces it, and press takes it out.
    std::optional<EditFlow::Dialogs::Alert> alert;
    // What the flow wants done once the sign-up closes. It stays empty when the flow passes no
    // continuation.
    std::function<void()> signUpClosed;

    void record(std::string event) { events.push_back(std::move(event)); }
    // No own identifier stands for a device-only user. The flow shares this account object, so a
    // change made in the middle of a test reaches it at its next question.
    void signIn(bool member) {
        account->own = member ? std::optional<std::int64_t>(501) : std::nullopt;
    }
    // Presses the shown alert's button titled with `key`'s text; false when there is none.
    bool press(const std::string& key) {
        if (!alert)
            return false;
        // The alert is taken out before its button runs, so an alert shown by that button's action
        // is kept for the next press. A key that matches no button uses the alert up as well.
        const auto shown = *std::exchange(alert, std::nullopt);
        for (const auto& button : shown.buttons) {
            if (button.title == localizedString(key)) {
                // A button may carry no action, as one that merely closes the alert. Pressing it
                // still counts as found.
                if (button.tapped)
                    button.tapped();
                return true;
            }
        }
        return false;
    }
};

struct EditFakeFilters final : EditFilters {
    EditWorld& w;
    explicit EditFakeFilters(EditWorld& world) : w(world) {}
    const std::vector<Filter>& filters() override { return w.filters; }
    Filter filterAt(long section) override {
        // The negative check has to come before the cast, which would turn -1 into a huge index.
        // Null is how the flow learns that a section lies outside the list.
        if (section < 0 || section >= static_cast<long>(w.filters.size()))
            return nullptr;
        return w.filters[static_cast<std::size_t>(section)];
    }
    long originalIndex() override { return 0; }
    long indexOfOriginalFilterWithinVisibleFilters() override { return 0; }
    bool isDownloadFilter(const LirvaneFilter&) override { return false; }
    bool isDownloadFiltersThumbnails(const LirvaneFilter&) override { return false; }
    // One flag answers for every section, so a test need not say which filter is complete.
    bool isIncentiveComplete(long) override { return w.incentiveComplete; }
    void addObserver(const std::shared_ptr<FiltersManagerObserver>&) override {}
    void removeObserver(const FiltersManagerObserver*) override {}
    void download(const Filter& filter, std::function<void()> done) override {
        // Only the start is recorded. The completion is kept and not run, so the test decides when
        // the download ends.
        w.record("download " + filter->displayName().value_or(""));
        w.downloaded = std::move(done);
    }
    void syncAll() override {}
    void clearNewMarks(const std::vector<std::int64_t>&) override {}
    void analyse(const std::shared_ptr<const graphics::Image>&) override {}
};

struct EditFakeHost final : EditFlow::Host {
    EditWorld& w;
    explicit EditFakeHost(EditWorld& world) : w(world) {}
    bool answeredShopQuestionnaire() override { return w.surveyed; }
    bool isOnline() override { return w.online; }
    std::optional<EditFlow::FilterAlert> dueFilterAlert() override { return w.dueAlert; }
    void loadImage(const std::string& url,
                   std::function<void(const std::optional<graphics::Image>&)> done) override {
        // Entered before the answer, because a cached or missing picture is answered inside this
        // call and the alert it leads to must come after the load in the list.
        w.record("load " + url);
        if (w.picture == EditWorld::Picture::Cached)
            done(graphics::Image(2, 2));
        else if (w.picture == EditWorld::Picture::Missing)
            done(std::nullopt);
        else
            w.deliverImage = std::move(done);
    }
    bool isSeller(std::int64_t) override { return w.seller; }
    void openSeller(std::int64_t identifier) override {
        w.record("seller " + std::to_string(identifier));
    }
    void forceFriendSearch() override { w.record("force friend search"); }
    void noteSignUpFromIncentive() override { w.record("sign-up from incentive"); }
    void noteSignificantEvent() override { w.record("significant event"); }
    void countUpSave() override { w.record("count save"); }
};

struct EditFakeAlbum final : EditFlow::Album {
    EditWorld& w;
    explicit EditFakeAlbum(EditWorld& world) : w(world) {}
    void setDelegate(const std::shared_ptr<LRVAlbumLibraryManagerDelegate>& d) override {
        w.albumDelegate = d;
    }
    bool isAccessable() override { return w.accessible; }
    bool isNotAuthorized() override { return w.notAuthorized; }
    void saveImage(const graphics::Image& image, Saved saved) override {
        w.record("album save " + std::to_string(image.width()));
        // The image is copied into the callback because the reference is only sure to last for
        // this call. The answer then hands back the same picture that was to be saved.
        w.answerSave = [image, saved = std::move(saved)](bool ok) { saved(ok, image); };
    }
    void writeToSavedPhotos(const graphics::Image& image, std::function<void(bool)> done) override {
        w.record("write " + std::to_string(image.width()));
        // Unlike saveImage, this answers before returning, so whatever follows the write is
        // already recorded when the flow's call ends.
        done(w.written);
    }
};

struct EditFakeDialogs final : EditFlow::Dialogs {
    EditWorld& w;
    explicit EditFakeDialogs(EditWorld& world) : w(world) {}
    // Turns an alert into one comparable line. Without a title and with two buttons it reads
    // "alert - / message [cancel No] [Yes]", in the order the buttons were given, so a swapped
    // order or a lost cancel role fails the test.
    void alert(const Alert& alert) override {
        std::string shown = "alert " + alert.title.value_or("-") + " / " + alert.message;
        for (const auto& button : alert.buttons)
            shown += std::string(" [") + (button.cancel ? "cancel " : "") + button.title + "]";
        if (alert.topImage)
            shown += " with picture";
        w.record(shown);
        w.alert = alert;
    }
    void savedNotice() override { w.record("saved notice"); }
};

struct EditFakeOverlay final : WindowOverlay {
    EditWorld& w;
    explicit EditFakeOverlay(EditWorld& world) : w(world) {}
    void showProgress(Mask) override { w.record("progress"); }
    void dismiss() override { w.record("dismiss"); }
    void showError(const std::string& status) override { w.record("error " + status); }
    // Records the same form as the text version, so the list shows which message appeared but not
    // which of the two calls brought it.
    void showError(const foundation::Error& error) override {
        w.record("error " + error.localizedDescription());
    }
    void showSuccess(const std::string& status) override { w.record("success " + status); }
};

struct EditFakeGuidance final : CameraGuidance {
    EditWorld& w;
    explicit EditFakeGuidance(EditWorld& world) : w(world) {}
    bool seen(const std::string& key) override {
        // This query is recorded, unlike the host's, because the tests fix its place: after the
        // stamp for the shown editor and before any guidance or filter alert.
        w.record("seen? " + key);
        return w.guidanceSeen;
    }
    void markSeen(const std::string& key) override {
        w.record("mark " + key);
        // From here on the same world answers that the guidance was seen, as a later appearance
        // would find it.
        w.guidanceSeen = true;
    }
    void showGuidance(int type) override { w.record("guidance " + std::to_string(type)); }
};

struct EditFakeLog final : UsageLogPort {
    EditWorld& w;
    explicit EditFakeLog(EditWorld& world) : w(world) {}
    // The attributes are compared as dumped text, so key order and spacing must match the expected
    // strings. A stamp without attributes ends after its code, with no trailing space.
    void stamp(UsageEvent event, const Json& attributes) override {
        w.record("stamp " + editStampCode(event) +
                 (attributes.is_null() ? "" : " " + attributes.dump()));
    }
};

struct EditFakeScreen final : EditFlow::Screen {
    EditWorld& w;
    explicit EditFakeScreen(EditWorld& world) : w(world) {}
    // The render is delivered at once, 640 wide.
    void editImageWithSelection(std::function<void(const graphics::Image&)> done) override {
        w.record("render");
        // The width of 640 comes back in the entries for the album save, the write and the share,
        // which shows that the rendered picture is the one handed on.
        done(graphics::Image(640, 640));
    }
    // The save stamps carry this name as their filter type. It differs from the names of both
    // listed filters, so a stamp that took its name from the list would be noticed.
    std::string selectedFilterName() const override { return "Ornaments"; }
    void setTouchable(bool touchable) override {
        w.record(touchable ? "touchable" : "untouchable");
    }
    void pushShareViewController(const graphics::Image& photo) override {
        w.record("share " + std::to_string(photo.width()));
    }
    void discardAndGoBack() override { w.record("back to camera"); }
    void transScreenTimeLineForIncentive() override { w.record("to timeline"); }
    void transScreenSearchFriendsForIncentive() override { w.record("to friends"); }
    void showSignUp(long code, std::function<void()> then) override {
        w.record("sign up " + std::to_string(code));
        // The sign-up stays open until the test runs this, which leaves room to change the
        // membership first.
        w.signUpClosed = std::move(then);
    }
};

// The directory name is made to differ from the display name, "Gift_dir" against "Gift", so a
// stamp reveals which of the two the flow used.
std::shared_ptr<LirvaneFilter> editFilterNamed(
    const std::string& name, std::optional<std::int64_t> incentive = std::nullopt) {
    auto filter = std::make_shared<LirvaneFilter>();
    filter->setDisplayName(name);
    filter->setDirectoryName(name + "_dir");
    filter->setIncentiveIdentifier(incentive);
    return filter;
}

class EditFlowTest : public testsupport::Fixture {
  protected:
    // Builds everything anew, so a row in a table inherits no events, alerts or callbacks from the
    // row before. Settings in the world must be made after this call, since it replaces the world.
    void make() {
        w = std::make_unique<EditWorld>();
        // Two filters make 0 and 1 the valid sections and -1 and 2 the nearest invalid ones, which
        // the range cases rely on.
        w->filters = {editFilterNamed("Present"), editFilterNamed("Gift", 1)};
        CameraPorts ports;
        ports.filters = std::make_shared<EditFakeFilters>(*w);
        ports.edit = std::make_shared<EditFakeHost>(*w);
        ports.album = std::make_shared<EditFakeAlbum>(*w);
        ports.dialogs = std::make_shared<EditFakeDialogs>(*w);
        ports.overlay = std::make_shared<EditFakeOverlay>(*w);
        ports.member = w->account;
        ports.guidance = std::make_shared<EditFakeGuidance>(*w);
        ports.log = std::make_shared<EditFakeLog>(*w);
        flow = std::make_shared<EditFlow>(ports);
        screen = std::make_shared<EditFakeScreen>(*w);
        // Starting must record nothing, because many tests compare the event list from here
        // without clearing it first.
        flow->start(screen);
    }
    void TearDown() override {
        // The fakes hold plain references into the world, so the flow and the screen are let go
        // before it.
        flow.reset();
        screen.reset();
        w.reset();
        Fixture::TearDown();
    }
    // The line for an alert with no title and a single OK button that does not have the cancel
    // role.
    static std::string okAlert(const std::string& messageKey) {
        return "alert - / " + localizedString(messageKey) + " [" +
               localizedString("ALERT_BUTTON_OK") + "]";
    }
    // The flag is text, "1" for a photo that was saved and "0" for one that was not, so the
    // expected stamp has it in quotes.
    static std::string saved(const char* done) {
        return "stamp " + editStampCode(UsageEvent::EditorSaved) + " {\"done_flg\":\"" + done +
               "\",\"filter_type\":\"Ornaments\"}";
    }
    // An OK is stamped as "1" and a cancel as "0". The filter type here is the directory name of
    // the incentive filter, not the selected filter's name as in the save stamps.
    static std::string answered(const char* action) {
        return "stamp " + editStampCode(UsageEvent::EditorNoFilterChosen) +
               " {\"alert_action\":\"" + action + "\",\"filter_type\":\"Gift_dir\"}";
    }

    std::unique_ptr<EditWorld> w;
    std::shared_ptr<EditFlow> flow;
    std::shared_ptr<EditFakeScreen> screen;
};

TEST_F(EditFlowTest, FinishSavesToTheAlbumThenSharesOrWarns) {
    enum class Answer { Saved, Failed, Denied };
    struct Case {
        const char* name;
        bool accessible;
        bool deviceOnly;
        Answer answer;
        EditEvents events;
        bool touchableAfter;
    };
    const auto tapped = "stamp " + editStampCode(UsageEvent::EditorSaveTapped);
    // A failed save and a refused library show the same warning. The two differ in the stamp: a
    // failure adds one with "0", a refusal adds none.
    const auto refused = okAlert("ALERT_BODY_REFUSE_ACCESS_PHOTO");
    // The save is counted whatever the answer is, so the count stands for attempts and not for
    // photos in the album. On success the stamp comes before the notice and the share, while on
    // failure it comes after the warning.
    const Case cases[] = {
        {"a member's save",
         true,
         false,
         Answer::Saved,
         {tapped, "progress", "untouchable", "render", "album save 640", "count save", "dismiss",
          saved("1"), "saved notice", "touchable", "share 640"},
         true},
        {"a device-only user's save counts for the rating prompt",
         true,
         true,
         Answer::Saved,
         {tapped, "significant event", "progress", "untouchable", "render", "album save 640",
          "count save", "dismiss", saved("1"), "saved notice", "touchable", "share 640"},
         true},
        {"a failed save warns and stays",
         true,
         false,
         Answer::Failed,
         {tapped, "progress", "untouchable", "render", "album save 640", "count save", "dismiss",
          refused, "touchable", saved("0")},
         true},
        {"the library refused while saving",
         true,
         false,
         Answer::Denied,
         {tapped, "progress", "untouchable", "render", "album save 640", "count save", "dismiss",
          refused, "touchable"},
         true},
        {"no library: the warning, nothing rendered",
         false,
         true,
         Answer::Denied,
         {tapped, "dismiss", refused, "touchable"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        w->accessible = c.accessible;
        // The case without a library is device-only too, yet expects no significant event, so
        // access must be checked before that event is noted.
        w->signIn(!c.deviceOnly);
        // This is where the flow registers with the album. It has to come before the press, or the
        // refusal below would have no delegate to go to.
        flow->willAppear();
        ASSERT_EQ(w->albumDelegate, flow);
        flow->pressFinishButton();
        // Without access the press has already run to its end with the warning, and there is no
        // save to answer.
        if (c.accessible) {
            ASSERT_TRUE(w->answerSave);
            switch (c.answer) {
                case Answer::Saved:
                    // The slot is emptied as the answer is given, so the check at the end of the
                    // loop can tell an answered save from one left open.
                    std::exchange(w->answerSave, nullptr)(true);
                    break;
                case Answer::Failed:
                    std::exchange(w->answerSave, nullptr)(false);
                    break;
                case Answer::Denied:
                    // A refusal comes through the delegate and not through the save's own
                    // callback, and the flow still has to close the overlay and make the screen
                    // touchable.
                    w->albumDelegate->accessAlbumLibraryDenied();
                    break;
            }
        }
        EXPECT_EQ(w->events, c.events);
        // A refusal leaves the editor's own save unanswered.
        EXPECT_EQ(bool(w->answerSave), c.answer == Answer::Denied && c.accessible);
    }
}

TEST_F(EditFlowTest, ALateOrSecondSaveAnswerOnlyClosesTheOverlay) {
    make();
    flow->willAppear();
    flow->pressFinishButton();
    ASSERT_TRUE(w->answerSave);
    w->answerSave(true);
    // Drops the entries of the regular save, so what remains comes from the two delegate calls
    // alone.
    w->events.clear();
    // The library saved something the editor did not ask for.
    w->albumDelegate->succeedToSaveImageToAlbumLibraryWithURL("assets://2");
    // The failure also warns and makes the screen touchable again. Neither call may add a save
    // stamp or a second share, since the editor's own save is already settled.
    w->albumDelegate->failedToSaveImageToAlbumLibraryWithError(foundation::Error{"d", 1, {}});
    EXPECT_EQ(w->events, (EditEvents{"dismiss", "dismiss",
                                     okAlert("ALERT_BODY_REFUSE_ACCESS_PHOTO"), "touchable"}));
}

TEST_F(EditFlowTest, TheSaveBeforeLeavingWritesThePhotoThenGoesOnOrWarns) {
    struct Case {
        const char* name;
        bool notAuthorized;
        bool written;
        EditEvents events;
        bool wentOn;
    };
    // Only a refusal stops the user from going on, and it is found before anything is rendered. A
    // write that fails changes the stamp from "1" to "0" but still continues, without a warning.
    const Case cases[] = {
        {"written", false, true, {"render", "write 640", saved("1")}, true},
        {"not written: stamped so, and on all the same",
         false,
         false,
         {"render", "write 640", saved("0")},
         true},
        {"refused",
         true,
         true,
         {"dismiss", okAlert("ALERT_BODY_REFUSE_ACCESS_PHOTO"), "touchable"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        w->notAuthorized = c.notAuthorized;
        w->written = c.written;
        bool went = false;
        // The render and the write are answered inside the call, so the result can be read as soon
        // as it returns.
        flow->saveImage([&] { went = true; });
        EXPECT_EQ(w->events, c.events);
        EXPECT_EQ(went, c.wentOn);
    }
}

TEST_F(EditFlowTest, BackAsksBeforeDiscardingTheEdit) {
    const auto question = "alert - / " + localizedString("ALERT_BODY_RETAKE_ATTENTION") +
                          " [cancel " + localizedString("ALERT_CANCEL_BUTTON_RETAKE_ATTENTION") +
                          "] [" + localizedString("ALERT_OK_BUTTON_RETAKE_ATTENTION") + "]";
    struct Case {
        const char* button;
        EditEvents events;
    };
    // Cancelling leaves the question as the only entry. Agreeing leaves the editor first and
    // stamps afterwards.
    const Case cases[] = {
        {"ALERT_CANCEL_BUTTON_RETAKE_ATTENTION", {question}},
        {"ALERT_OK_BUTTON_RETAKE_ATTENTION",
         {question, "back to camera", "stamp " + editStampCode(UsageEvent::EditorBackTapped)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        make();
        flow->pressBackButton();
        ASSERT_TRUE(w->press(c.button));
        EXPECT_EQ(w->events, c.events);
    }
}

TEST_F(EditFlowTest, TheDownloadQuestionWaitsAMainTurnAndNeedsTheNetwork) {
    // The message is filled with the display name of section 0, the filter that the valid cases
    // ask for.
    const auto question =
        "alert - / " + foundation::localizedFormat("DOWNLOAD_ASK_MESSAGE", std::string("Present")) +
        " [cancel " + localizedString("ALERT_BUTTON_CANCEL") + "] [" +
        localizedString("ALERT_BUTTON_OK") + "]";
    struct Case {
        const char* name;
        long section;
        bool online;
        const char* button;
        EditEvents events;
        // What the strip heard: "", "cancel" or "complete".
        std::string heard;
    };
    // Each way of not downloading has to report a cancel, so the strip is not left waiting. Being
    // offline shows an error in place of the question, while a section outside the list ends
    // without any message.
    const Case cases[] = {
        {"one past the list", 2, true, nullptr, {}, "cancel"},
        {"before the list", -1, true, nullptr, {}, "cancel"},
        {"offline", 0, false, nullptr, {"error " + localizedString("ERROR_MESSAGE_500")}, "cancel"},
        {"cancelled", 0, true, "ALERT_BUTTON_CANCEL", {question}, "cancel"},
        {"downloaded", 0, true, "ALERT_BUTTON_OK", {question, "download Present"}, "complete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        w->online = c.online;
        std::string heard;
        flow->filterScrollViewDidAskDownload(
            c.section, [&] { heard = "complete"; }, [&] { heard = "cancel"; });
        // Nothing shows before the next main turn.
        EXPECT_FALSE(w->alert);
        // Lets the queued main turn run. Before this no alert exists, so a press would find
        // nothing.
        advance(0.01);
        if (c.button) {
            ASSERT_TRUE(w->press(c.button));
        }
        // Set only in the case that agreed to the download. Running it plays the end of the
        // download, which the flow passes on as "complete".
        if (w->downloaded)
            w->downloaded();
        EXPECT_EQ(w->events, c.events);
        EXPECT_EQ(heard, c.heard);
    }
}

// The text is taken from the same source as the flow's. A code for which that source has no
// message gives an empty text here, and the flow's alert must then be empty too.
std::string incentiveQuestion(long code) {
    return "alert - / " + IncentiveDataManager::getIncentiveAlertMessageForEdit(code).value_or("") +
           " [cancel " + localizedString("ALERT_BUTTON_CANCEL") + "] [" +
           localizedString("ALERT_BUTTON_OK") + "]";
}

TEST_F(EditFlowTest, AnIncentiveAnswerLeadsByCodeAndMembership) {
    struct Case {
        const char* name;
        std::int64_t code;
        bool member;
        bool accessible;
        const char* button;
        EditEvents after;
    };
    // For a member, codes 1 and 9 lead to the timeline and 8 to the friend search, with the photo
    // written first if the library is accessible. For a device-only user, 1 to 9 open the sign-up
    // with the code handed on, and 0, 10 and 77 do not. The stamp of the answer comes last in each
    // row, after the move to the next screen.
    const Case cases[] = {
        {"a member's like incentive",
         1,
         true,
         true,
         "ALERT_BUTTON_OK",
         {"progress", "render", "write 640", saved("1"), "dismiss", "to timeline", answered("1")}},
        {"a member's follow incentive",
         8,
         true,
         true,
         "ALERT_BUTTON_OK",
         {"progress", "render", "write 640", saved("1"), "dismiss", "force friend search",
          "to friends", answered("1")}},
        {"no library: leaves without saving",
         9,
         true,
         false,
         "ALERT_BUTTON_OK",
         {"to timeline", answered("1")}},
        {"a member's account incentive leads nowhere",
         3,
         true,
         true,
         "ALERT_BUTTON_OK",
         {answered("1")}},
        {"an unknown code leads nowhere", 77, true, true, "ALERT_BUTTON_OK", {answered("1")}},
        {"cancelled", 1, true, true, "ALERT_BUTTON_CANCEL", {answered("0")}},
        {"a device-only user signs up first",
         1,
         false,
         true,
         "ALERT_BUTTON_OK",
         {"sign up 1", answered("1")}},
        {"a device-only user's Twitter incentive",
         5,
         false,
         true,
         "ALERT_BUTTON_OK",
         {"sign up 5", answered("1")}},
        // The programme's actions are 1 to 9: the last leads through a sign-up, the next one not.
        {"a device-only user's last action",
         9,
         false,
         true,
         "ALERT_BUTTON_OK",
         {"sign up 9", answered("1")}},
        {"a device-only user's code past the last action",
         10,
         false,
         true,
         "ALERT_BUTTON_OK",
         {answered("1")}},
        {"a device-only user's code 0", 0, false, true, "ALERT_BUTTON_OK", {answered("1")}},
        {"a device-only user's unknown code", 77, false, true, "ALERT_BUTTON_OK", {answered("1")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        w->filters[1]->setIncentiveIdentifier(c.code);
        w->signIn(c.member);
        w->accessible = c.accessible;
        flow->filterScrollViewDidAskGetIncentive(1);
        // Unlike the download question, this one is up without waiting for a main turn. It is the
        // same for members and device-only users with these codes, so the rows list only what the
        // press adds.
        ASSERT_EQ(w->events, (EditEvents{incentiveQuestion(c.code)}));
        w->events.clear();
        ASSERT_TRUE(w->press(c.button));
        EXPECT_EQ(w->events, c.after);
    }
}

TEST_F(EditFlowTest, AfterTheSignUpOnlyANewMemberGoesOn) {
    struct Case {
        std::int64_t code;
        bool becameMember;
        EditEvents after;
    };
    // Code 1 goes on to the timeline and 6 to the friend search, with the same saving steps as for
    // someone who was a member from the start.
    const Case cases[] = {
        {1, false, {}},
        {1, true, {"progress", "render", "write 640", saved("1"), "dismiss", "to timeline"}},
        {6,
         true,
         {"progress", "render", "write 640", saved("1"), "dismiss", "force friend search",
          "to friends"}},
        // The post and account incentives' sign-up leads nowhere afterwards.
        {2, true, {}},
        {3, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        make();
        w->filters[1]->setIncentiveIdentifier(c.code);
        // The account is still device-only after make, so the OK below opens the sign-up for each
        // of these codes.
        flow->filterScrollViewDidAskGetIncentive(1);
        ASSERT_TRUE(w->press("ALERT_BUTTON_OK"));
        ASSERT_TRUE(w->signUpClosed);
        // Removes the question, the sign-up and the stamp of the answer. That stamp was made when
        // OK was pressed, so it must not appear again after the sign-up closes.
        w->events.clear();
        // The membership changes while the sign-up is open. The flow therefore has to ask the
        // account again on closing and cannot rely on what it knew when the sign-up opened.
        w->signIn(c.becameMember);
        w->signUpClosed();
        EXPECT_EQ(w->events, c.after);
    }
}

TEST_F(EditFlowTest, SomeIncentivesAskNothingOrOnlySayWhatToDo) {
    struct Case {
        const char* name;
        std::int64_t code;
        bool member;
        bool complete;
        EditEvents events;
    };
    // For code 2 a member gets the message with an OK only, as there is nothing to decide, while a
    // device-only user gets the full question with a cancel. A completed incentive is silent even
    // for a member.
    const Case cases[] = {
        {"already complete", 6, true, true, {}},
        {"a member's post incentive",
         2,
         true,
         false,
         {"alert - / " + IncentiveDataManager::getIncentiveAlertMessageForEdit(2).value_or("") +
          " [" + localizedString("ALERT_BUTTON_OK") + "]"}},
        {"a device-only user's post incentive", 2, false, false, {incentiveQuestion(2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        w->filters[1]->setIncentiveIdentifier(c.code);
        w->signIn(c.member);
        w->incentiveComplete = c.complete;
        flow->filterScrollViewDidAskGetIncentive(1);
        EXPECT_EQ(w->events, c.events);
    }
    // A section outside the list asks nothing.
    for (const long section : {-1L, 2L}) {
        make();
        flow->filterScrollViewDidAskGetIncentive(section);
        EXPECT_TRUE(w->events.empty()) << section;
    }
}

TEST_F(EditFlowTest, ARewardFilterIsStampedAndOpensItsSellerOrTheError) {
    // Lies past the actions 1 to 9. Unlike 10 and 77, which bring just the question, this code
    // also brings the reward stamps.
    constexpr std::int64_t kReward = 12345;
    // These stamps name the filter by its display name, "Gift", while the answer's stamp uses
    // "Gift_dir". The user's identifier and type are written as numbers, without quotes.
    const auto reward = [](UsageEvent event, int userType, std::int64_t user) {
        return "stamp " + editStampCode(event) +
               " {\"filter_name\":\"Gift\",\"user_id\":" + std::to_string(user) +
               ",\"user_type\":" + std::to_string(userType) + "}";
    };
    struct Case {
        const char* name;
        bool member;
        bool surveyed;
        bool knownSeller;
        const char* button;
        int userType;
        std::int64_t user;
    };
    const auto error = "error " + LRVUtilities::tryAgainError().localizedDescription();
    // The type follows from the first two flags: 0 for a device-only user, 1 for a member who has
    // not answered the shop questionnaire and 2 for one who has. The identifier is 501 for a
    // member and 0 otherwise.
    const Case cases[] = {
        {"a device-only user's OK, unknown seller", false, false, false, "ALERT_BUTTON_OK", 0, 0},
        {"a member's OK, known seller", true, true, true, "ALERT_BUTTON_OK", 2, 501},
        {"a member's cancel", true, false, false, "ALERT_BUTTON_CANCEL", 1, 501},
        {"a device-only user's cancel", false, false, false, "ALERT_BUTTON_CANCEL", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        w->filters[1]->setIncentiveIdentifier(kReward);
        // The seller is opened by this number and not by the incentive code, so the two are kept
        // different.
        w->filters[1]->setRewardFilterShopUserId(9999);
        w->signIn(c.member);
        w->surveyed = c.surveyed;
        w->seller = c.knownSeller;
        flow->filterScrollViewDidAskGetIncentive(1);
        // The stamp for the shown dialog precedes the alert itself, and carries the same user
        // values as the stamp for the button pressed later.
        const auto shown = reward(UsageEvent::PointsFilterDialogShown, c.userType, c.user);
        ASSERT_EQ(w->events, (EditEvents{shown, incentiveQuestion(kReward)}));
        w->events.clear();
        ASSERT_TRUE(w->press(c.button));
        EditEvents expected;
        // On OK the order is stamp, then seller or error, then the answer's stamp. A cancel only
        // stamps, so an unknown seller brings no error there.
        if (std::string(c.button) == "ALERT_BUTTON_OK") {
            expected = {reward(UsageEvent::PointsFilterDialogGetTapped, c.userType, c.user),
                        c.knownSeller ? std::string("seller 9999") : error, answered("1")};
        } else {
            expected = {reward(UsageEvent::PointsFilterDialogCloseTapped, c.userType, c.user),
                        answered("0")};
        }
        EXPECT_EQ(w->events, expected);
    }
}

TEST_F(EditFlowTest, EachAppearanceShowsTheGuidanceOnceThenADueFilterAlert) {
    using Picture = EditWorld::Picture;
    const auto ok = localizedString("ALERT_BUTTON_OK");
    const auto check = "seen? " + std::string(EditFlow::kFilterGuidanceKey);
    const auto mark = "mark " + std::string(EditFlow::kFilterGuidanceKey);
    const auto shownStamp = "stamp " + editStampCode(UsageEvent::EditorShown);
    const EditFlow::FilterAlert due{"http://127.0.0.1:9/a.png", "New", "Try it"};
    struct Case {
        const char* name;
        bool guidanceSeen;
        std::optional<EditFlow::FilterAlert> alert;
        Picture picture;
        EditEvents events;
    };
    // The first appearance shows the guidance and holds back the alert although one is due.
    // Afterwards an alert needs both a picture address and a text, or nothing is loaded. A picture
    // that cannot be had does not stop the alert, which then appears without it.
    const Case cases[] = {
        {"the first appearance ever",
         false,
         due,
         Picture::Cached,
         {shownStamp, check, mark, "guidance 5"}},
        {"no alert due", true, std::nullopt, Picture::Cached, {shownStamp, check}},
        {"an alert without a picture address",
         true,
         EditFlow::FilterAlert{"", "New", "Try it"},
         Picture::Cached,
         {shownStamp, check}},
        {"an alert without a message in any language",
         true,
         EditFlow::FilterAlert{due.imageURL, std::nullopt, std::nullopt},
         Picture::Cached,
         {shownStamp, check}},
        {"a cached picture",
         true,
         due,
         Picture::Cached,
         {shownStamp, check, "load " + due.imageURL,
          "alert New / Try it [cancel " + ok + "] with picture"}},
        {"a picture that cannot be had",
         true,
         due,
         Picture::Missing,
         {shownStamp, check, "load " + due.imageURL, "alert New / Try it [cancel " + ok + "]"}},
        {"a picture that comes later",
         true,
         due,
         Picture::Later,
         {shownStamp, check, "load " + due.imageURL,
          "alert New / Try it [cancel " + ok + "] with picture"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        w->guidanceSeen = c.guidanceSeen;
        w->dueAlert = c.alert;
        w->picture = c.picture;
        flow->appeared();
        // Set only when the picture comes later. The alert must wait for it, because one shown
        // earlier would be recorded without the picture.
        if (w->deliverImage)
            w->deliverImage(graphics::Image(2, 2));
        EXPECT_EQ(w->events, c.events);
    }
}

TEST_F(EditFlowTest, TheWelcomeForAnIncentiveIsNotedBeforeItOpens) {
    make();
    flow->transScreenWelcomeForIncentive();
    EXPECT_EQ(w->events, (EditEvents{"sign-up from incentive", "sign up 0"}));
    // No continuation was handed over, so closing this sign-up leads nowhere, unlike the one
    // opened from an incentive question.
    EXPECT_FALSE(w->signUpClosed);
}

TEST_F(EditFlowTest, AnswersAfterTheScreenWentDoNothingButTheirStamps) {
    struct Case {
        const char* button;
        EditEvents events;
    };
    // Agreeing to discard neither leaves the editor nor stamps once the screen is gone. The
    // incentive answer is still stamped, but nothing is rendered, written or opened.
    const Case cases[] = {
        {"ALERT_OK_BUTTON_RETAKE_ATTENTION", {}},
        {"ALERT_BUTTON_OK", {answered("1")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        make();
        // As a member with code 1 and an accessible library, OK would save and go to the timeline
        // if the screen were still there.
        w->signIn(true);
        if (std::string(c.button) == "ALERT_BUTTON_OK") {
            flow->filterScrollViewDidAskGetIncentive(1);
        } else {
            flow->pressBackButton();
        }
        // The flow must not keep the screen alive itself. If it did, this reset would change
        // nothing and the discard would still be recorded.
        screen.reset();
        w->events.clear();
        ASSERT_TRUE(w->press(c.button));
        EXPECT_EQ(w->events, c.events);
    }
}

}  // namespace
