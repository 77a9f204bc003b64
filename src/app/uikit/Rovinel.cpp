/*
 * Turns reports of uses and events into stored counts and, when these suffice, into a rating
 * prompt. A report is counted on the serial queue, then maybePrompt hops to the main queue, where
 * the conditions, the pending flag and the network are checked before the alert is built. The
 * button handlers store the answer and release the flag. Counts and answers live in the user
 * defaults and so survive a restart, while thresholds, store identifier and source live in a
 * mutex-guarded Settings.
 */
#include "app/uikit/Rovinel.h"

#include <cstdio>
#include <mutex>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"

namespace {

// These strings name values kept between launches. Changing one, even the odd spelling of
// kRovineFirstShowAlert, makes the stored value read as unset.
constexpr const char* kCurrentVersion = "kRovinelCurrentVersion";
constexpr const char* kFirstUseDate = "kRovinelFirstUseDate";
constexpr const char* kUseCount = "kRovinelUseCount";
constexpr const char* kSignificantEventCount = "kRovinelSignificantEventCount";
constexpr const char* kRatedCurrentVersion = "kRovinelRatedCurrentVersion";
constexpr const char* kDeclinedToRate = "kRovinelDeclinedToRate";
constexpr const char* kReminderRequestDate = "kRovinelReminderRequestDate";
constexpr const char* kFirstShowAlert = "kRovineFirstShowAlert";
constexpr const char* kTexts = "RovinelLocalizable";

// The mutex guards the fields below, since setters and readers may run on different threads. It is
// not recursive: code holding it must not call source() or a setter.
struct Settings {
    std::mutex mutex;
    // Unset means that the configuration decides; a value given through setAppId wins, even an
    // empty one.
    std::optional<std::string> appId;
    double daysUntilPrompt = 30;
    long usesUntilPrompt = 20;
    // Counts must exceed this threshold, so -1 lets a count of 0 pass and events play no part by
    // default.
    long significantEventsUntilPrompt = -1;
    // Stands in for usesUntilPrompt for a member who has not yet been shown the alert.
    long minimalCountForFirstAlert = 1;
    std::string source = "-1";
};

Settings& settings() {
    return foundation::Shared<Settings>::instance();
}

foundation::UserDefaults& defaults() {
    return foundation::UserDefaults::standard();
}

}  // namespace

Rovinel& Rovinel::sharedInstance() {
    return foundation::Shared<Rovinel>::instance();
}

// The observer is registered under this, and the destructor removes it by the same key. Its
// handler calls a static method and captures nothing.
Rovinel::Rovinel() : queue_(std::make_unique<foundation::SerialQueue>("rovinel")) {
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, foundation::kApplicationWillResignActiveNotification, nullptr,
        [](const foundation::Notification&) { Rovinel::appWillResignActive(); });
}

Rovinel::~Rovinel() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

// Settings.

void Rovinel::setAppId(const std::string& appId) {
    std::lock_guard lock(settings().mutex);
    settings().appId = appId;
}

void Rovinel::setDaysUntilPrompt(double days) {
    std::lock_guard lock(settings().mutex);
    settings().daysUntilPrompt = days;
}

void Rovinel::setUsesUntilPrompt(long uses) {
    std::lock_guard lock(settings().mutex);
    settings().usesUntilPrompt = uses;
}

void Rovinel::setSignificantEventsUntilPrompt(long events) {
    std::lock_guard lock(settings().mutex);
    settings().significantEventsUntilPrompt = events;
}

void Rovinel::setMinimalCountForFirstAlert(long count) {
    std::lock_guard lock(settings().mutex);
    settings().minimalCountForFirstAlert = count;
}

void Rovinel::setSource(const std::string& source) {
    std::lock_guard lock(settings().mutex);
    settings().source = source;
}

std::string Rovinel::source() {
    std::lock_guard lock(settings().mutex);
    return settings().source;
}

// Reports.

void Rovinel::appLaunched() {
    appLaunched(true);
}

void Rovinel::appLaunched(bool canPrompt) {
    auto self = foundation::Shared<Rovinel>::pointer();
    // The captured pointer keeps the instance alive until the queued report has been handled.
    self->queue_->async([self, canPrompt] { self->incrementAndRate(canPrompt); });
}

void Rovinel::appEnteredForeground(bool canPrompt) {
    appLaunched(canPrompt);
}

void Rovinel::userDidSignificantEvent(bool canPrompt) {
    auto self = foundation::Shared<Rovinel>::pointer();
    self->queue_->async([self, canPrompt] { self->incrementSignificantEventAndRate(canPrompt); });
}

void Rovinel::appWillResignActive() {
    cleanSignificantEventCount();
}

void Rovinel::cleanSignificantEventCount() {
    defaults().setInteger(0, kSignificantEventCount);
    defaults().synchronize();
}

void Rovinel::waitForPendingReports() {
    queue_->drain();
}

// Counting.

void Rovinel::increment(bool use) {
    // One routine serves both kinds of report; the flag picks the counter. It belongs on the
    // serial queue, because reading a count and writing it back plus one is not a single step.
    auto& ud = defaults();
    const std::string version = foundation::Bundle::main().bundleVersion();
    std::string tracked = ud.stringForKey(kCurrentVersion).value_or("");
    // On the very first report the running version becomes the tracked one, so the branch below
    // starts the date and brings the reported counter from 0 to 1.
    if (!ud.objectForKey(kCurrentVersion)) {
        ud.setObject(version, kCurrentVersion);
        tracked = version;
    }
    const double now = foundation::Clock::current().now();
    if (tracked == version) {
        // A date of 0 stands for not yet started; it is left behind when an event is the first
        // report of a new version.
        if (ud.doubleForKey(kFirstUseDate) == 0)
            ud.setDouble(now, kFirstUseDate);
        const char* key = use ? kUseCount : kSignificantEventCount;
        ud.setInteger(ud.integerForKey(key) + 1, key);
    } else {
        // A changed version starts afresh, with this report already counted: a use gives 1 use and
        // 0 events, an event gives 0 and 1. The answers are cleared too, so the user can be asked
        // again for the new version.
        ud.setObject(version, kCurrentVersion);
        ud.setDouble(use ? now : 0, kFirstUseDate);
        ud.setInteger(use ? 1 : 0, kUseCount);
        ud.setInteger(use ? 0 : 1, kSignificantEventCount);
        ud.setBool(false, kRatedCurrentVersion);
        ud.setBool(false, kDeclinedToRate);
        ud.setBool(false, kFirstShowAlert);
        ud.setDouble(0, kReminderRequestDate);
    }
    ud.synchronize();
}

void Rovinel::incrementUseCount() {
    increment(true);
}

void Rovinel::incrementSignificantEventCount() {
    increment(false);
}

void Rovinel::incrementAndRate(bool canPrompt) {
    incrementUseCount();
    maybePrompt(canPrompt);
}

void Rovinel::incrementSignificantEventAndRate(bool canPrompt) {
    incrementSignificantEventCount();
    maybePrompt(canPrompt);
}

void Rovinel::maybePrompt(bool canPrompt) {
    // The report has been counted by now; the flag holds back just the prompt.
    if (!canPrompt)
        return;
    // The conditions read the account, which belongs to the main thread: they are tested
    // there, once the counts of this report are stored.
    std::weak_ptr<Rovinel> weak = foundation::Shared<Rovinel>::pointer();
    foundation::dispatch::main([weak] {
        auto self = weak.lock();
        if (!self || !self->ratingConditionsHaveBeenMetCustomized())
            return;
        // Test and set both happen on the main queue, so two reports cannot both get past this
        // point. The network probe comes last, which spares a request when a prompt is already
        // pending.
        if (self->promptPending_.load())
            return;
        if (!self->connectedToNetwork())
            return;
        self->promptPending_ = true;
        self->prepareShowingAlert();
    });
}

bool Rovinel::ratingConditionsHaveBeenMetCustomized() {
    double days;
    long uses, events, minimal;
    {
        // The thresholds are copied under one lock, and the lock is released before the defaults
        // and the account are read.
        std::lock_guard lock(settings().mutex);
        days = settings().daysUntilPrompt;
        uses = settings().usesUntilPrompt;
        events = settings().significantEventsUntilPrompt;
        minimal = settings().minimalCountForFirstAlert;
    }
    auto& ud = defaults();
    const double now = foundation::Clock::current().now();
    // Days become seconds: the default of 30 asks for 30 * 86400 = 2592000 seconds since the first
    // use.
    if (now - ud.doubleForKey(kFirstUseDate) < days * 86400)
        return false;
    const long useCount = long(ud.integerForKey(kUseCount));
    const bool member = LRVAccountManager::currentAccount().isSNSUser();
    // With the defaults, a member who has not seen the alert qualifies at the 2nd use, since 2 <=
    // 1 fails. Others, and members who have seen it, need the 21st.
    if (member && !ud.boolForKey(kFirstShowAlert)) {
        if (useCount <= minimal)
            return false;
    } else if (useCount <= uses) {
        return false;
    }
    if (long(ud.integerForKey(kSignificantEventCount)) <= events)
        return false;
    // Either answer rules out a further prompt until increment meets another version.
    return !ud.boolForKey(kDeclinedToRate) && !ud.boolForKey(kRatedCurrentVersion);
}

bool Rovinel::checkRateConditionMet() {
    return ratingConditionsHaveBeenMetCustomized();
}

bool Rovinel::connectedToNetwork() {
    unsigned flags = 0;
    if (!net::Reachability::reachabilityForInternetConnection()->getFlags(&flags)) {
        std::fprintf(stderr, "Error. Could not recover network reachability flags\n");
        return false;
    }
    // Reachable alone passes; reachable but still requiring a connection does not, unless the
    // transient flag is set, which passes by itself.
    const bool reachable = flags & net::kReachabilityFlagsReachable;
    const bool needsConnection = flags & net::kReachabilityFlagsConnectionRequired;
    const bool transient = flags & net::kReachabilityFlagsTransientConnection;
    if (!((reachable && !needsConnection) || transient))
        return false;
    // Started, not awaited: only whether a connection can be made at all counts. Nothing is
    // sent while the interfaces already say there is no network.
    net::URLRequest request(
        foundation::Config::shared().string("rating.probeURL", "http://example.com/"), 20,
        net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    auto probe = net::HTTPRequestOperation::make(std::move(request));
    probe->start();
    return probe != nullptr;
}

// The prompt and its answers (main thread).

void Rovinel::stamp(UsageEvent code) {
    // source() takes and releases the settings lock itself and returns a copy.
    const std::string from = source();
    if (from == "-1")
        UserLogManager::sharedManager().stamp(code);
    else
        UserLogManager::sharedManager().stamp(code, Json{{"eval_root", from}});
}

void Rovinel::prepareShowingAlert() {
    // The user may have answered an earlier prompt since this one was queued.
    if (defaults().boolForKey(kDeclinedToRate) || defaults().boolForKey(kRatedCurrentVersion)) {
        // Released here because no alert will appear whose buttons could do it; otherwise later
        // prompts would stay blocked.
        promptPending_ = false;
        return;
    }
    stamp(UsageEvent::RatingAlertShown);
    showRatingAlertCustomized();
}

void Rovinel::showRatingAlertCustomized() {
    auto text = [](const char* key) { return foundation::localizedStringFromTable(key, kTexts); };
    auto alert =
        KVTCustomAlertView::alertViewWithTitle(text("ROVINEL_NEW_TITLE"), text("ROVINEL_NEW_MSG"));
    // The handlers hold the instance weakly, so an open alert does not keep it alive.
    std::weak_ptr<Rovinel> weak = foundation::Shared<Rovinel>::pointer();
    alert->addCancelButtonWithTitle(text("ROVINEL_NEW_NO_BUTTON"), [weak](KVTCustomAlertView&) {
        if (auto self = weak.lock())
            self->declineToRate();
    });
    alert->addButtonWithTitle(text("ROVINEL_NEW_YES_BUTTON"), [weak](KVTCustomAlertView&) {
        if (auto self = weak.lock())
            self->agreeToRate();
    });
    alert->setTopImage(graphics::Image::named("c_post_alert_icon_star.png"));
    alert->setLabelAlignMode(0);
    alert->setTitleAlign(1);
    alert->setMessageAlign(0);
    alert->showWithMaskType(1);
    // From here on a member falls under the larger usesUntilPrompt, because the shorter
    // first-alert rule applies while this flag is unset.
    if (!defaults().boolForKey(kFirstShowAlert)) {
        defaults().setBool(true, kFirstShowAlert);
        defaults().synchronize();
    }
}

// Both answers end here. Until then promptPending_ turns away further prompts.
void Rovinel::promptAnswered() {
    promptPending_ = false;
}

void Rovinel::declineToRate() {
    stamp(UsageEvent::RatingAlertNoTapped);
    // Stored before the flag is released, so that a prompt tested afterwards already finds the
    // answer.
    defaults().setBool(true, kDeclinedToRate);
    defaults().synchronize();
    promptAnswered();
}

void Rovinel::agreeToRate() {
    stamp(UsageEvent::RatingAlertRateTapped);
    rateApp();
    promptAnswered();
}

void Rovinel::rateApp() {
    // Marked before the page is opened, so the version counts as rated whether or not a store page
    // exists.
    defaults().setBool(true, kRatedCurrentVersion);
    defaults().synchronize();
    const std::string page = storeURL();
    if (!page.empty()) {
        ui::Application::sharedApplication().openURL(page);
        return;
    }
    // Without a store identifier there is no page to rate on: the person is told so rather
    // than left wondering why nothing opened.
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, foundation::localizedStringFromTable("ROVINEL_NO_STORE", kTexts));
    alert->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"), nullptr);
    alert->showWithMaskType(1);
}

std::string Rovinel::storeURL() {
    std::string appId;
    {
        // The lock covers just the identifier. With 123 the address ends in "/app/id123"; an empty
        // identifier gives an empty string, which rateApp takes as no page.
        std::lock_guard lock(settings().mutex);
        appId = settings().appId.value_or(foundation::Config::shared().string("rating.appId", ""));
    }
    if (appId.empty())
        return {};
    std::string host = foundation::Config::shared().string("rating.storeHost", "itunes.apple.com");
    // The store's own application scheme has no handler on a desktop: its web page has.
    return "https://" + host + "/app/id" + appId;
}

bool Rovinel::userHasRatedCurrentVersion() {
    return defaults().boolForKey(kRatedCurrentVersion);
}
