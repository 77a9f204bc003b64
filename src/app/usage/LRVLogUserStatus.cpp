/*
 * Turns notifications from the screens and the application into per-seller counts and timers, and
 * turns those into the status attributes of a usage stamp. A seller notification goes through
 * sellerEvent, which finds or creates the seller's record, applies one change and archives
 * everything. When a record's fan level rises it calls back didChangeFanType, which files the
 * seller in the interest or fan list; the first entry of each list then decides the reported fan
 * type. The state belongs to one shared object, which must be reached through sharedObject() so
 * that it is loaded and observing before use.
 */
#include "app/usage/LRVLogUserStatus.h"

#include <algorithm>

#include "app/support/LRVApplicationMetadataDefaults.h"
#include "app/support/LRVArchiveFile.h"
#include "app/usage/LRVLogCelebrity.h"
#include "app/usage/LRVLogTimer.h"
#include "app/usage/LRVUserLogAttribute.h"
#include "app/usage/LRVUserLogAttributeDefaults.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"

namespace {

const bool logUserStatusRegistered =
    foundation::Coding::registerClass<LRVLogUserStatus>("LRVLogUserStatus");

constexpr const char* kAppTimerIdentifier = "APP";

// Written as 64-bit integers in list order, which idsOf restores; the order matters because the
// front entry is the one reported.
foundation::ArchiveValue orderedSet(const std::vector<std::int64_t>& ids) {
    foundation::ArchiveValue::Array elements;
    for (std::int64_t id : ids)
        elements.push_back(foundation::ArchiveValue::int64(id));
    return foundation::ArchiveValue::orderedSet(std::move(elements));
}

std::vector<std::int64_t> idsOf(const foundation::ArchiveValue& value) {
    std::vector<std::int64_t> ids;
    if (const auto* elements = value.elements()) {
        for (const auto& element : *elements) {
            auto id = element.integerValue();
            // Elements that are not integers are skipped and a repeat keeps its first position, so
            // 5, 7, 5 reads back as 5, 7.
            if (id && std::find(ids.begin(), ids.end(), *id) == ids.end())
                ids.push_back(*id);
        }
    }
    return ids;
}

void appendOnce(std::vector<std::int64_t>& ids, std::int64_t id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

// A user id of a notification: only a number names a user.
std::optional<std::int64_t> numberMember(const foundation::Notification& notification,
                                         const char* key) {
    const Json* value = foundation::json::get(notification.userInfo, key);
    // An id sent as text, such as "42", is refused here, and the notification then has no effect
    // on any seller.
    if (!value || !value->is_number())
        return std::nullopt;
    return foundation::json::integerFromValue(value);
}

std::string textMember(const foundation::Notification& notification, const char* key) {
    return foundation::json::stringFromValue(foundation::json::get(notification.userInfo, key))
        .value_or("");
}

}  // namespace

LRVLogUserStatus& LRVLogUserStatus::sharedObject() {
    auto& status = foundation::Shared<LRVLogUserStatus>::instance();
    // Loading happens on first access and not in the constructor, because the decoder builds
    // objects of this class too, and those must neither read the archive nor observe
    // notifications.
    if (!status.started_)
        status.start();
    return status;
}

std::optional<LRVLogUserStatus::Path> LRVLogUserStatus::filePath() {
    auto caches = foundation::Sandbox::caches();
    if (caches.empty())
        return std::nullopt;
    return caches / "log_user_status.dat";
}

bool LRVLogUserStatus::save() {
    auto path = filePath();
    if (!path)
        return false;
    // Works on the shared record whichever object the caller holds, and loads it first if nobody
    // has used it yet, so a save cannot replace the archive with a record that was never read.
    auto& status = sharedObject();
    return foundation::KeyedArchiver::archiveRootObject(
        foundation::ArchiveValue(status.shared_from_this()), *path);
}

LRVLogUserStatus::~LRVLogUserStatus() {
    // The observers capture a raw this, so they must be gone before the object is. The temporary
    // object decoded in start() never started and has nothing to remove.
    if (started_)
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void LRVLogUserStatus::start() {
    // Set before any other work, so that a call to sharedObject() made while loading returns this
    // object and does not start it a second time.
    started_ = true;
    std::optional<foundation::ArchiveValue> root;
    if (auto path = filePath())
        root = LRVArchiveFile::read(*path);
    // The decoded object is only a carrier: its fields move into this one, which is the object
    // that sharedObject() hands out, and the carrier is destroyed at the end of the block. Without
    // a readable archive the fields keep their empty defaults.
    if (auto stored = root ? root->objectAs<LRVLogUserStatus>() : nullptr) {
        appLogTimer_ = std::move(stored->appLogTimer_);
        celebrities_ = std::move(stored->celebrities_);
        gridSourceCelebrityIdentifier_ = stored->gridSourceCelebrityIdentifier_;
        becameInterestLayerCelebrities_ = std::move(stored->becameInterestLayerCelebrities_);
        becameFanCelebrities_ = std::move(stored->becameFanCelebrities_);
    }
    // Covers both a first run and an archive without a timer; the observers and the lines below
    // use the timer without a null check.
    if (!appLogTimer_)
        appLogTimer_ = std::make_shared<LRVLogTimer>(LRVLogTimer::Application, std::nullopt);
    if (!appLogTimer_->isTracking())
        appLogTimer_->startTrackWithIdentifier(kAppTimerIdentifier);
    // Decoded records must report to this object, not to the temporary they were read into. The
    // link is weak, so records and status do not keep each other alive.
    for (const auto& celebrity : celebrities_)
        celebrity->setDelegate(weak_from_this());
    // Comes last, as the handlers rely on the timer and the loaded records being in place.
    observeNotifications();
}

void LRVLogUserStatus::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    coder.encodeObject(appLogTimer_, "appLogTimer");
    coder.encodeObject(foundation::ArchiveValue(celebrities_), "celebrities");
    // An unset source leaves its key out, so clearing it and saving removes it from the archive.
    if (gridSourceCelebrityIdentifier_) {
        coder.encodeObject(foundation::ArchiveValue::int64(*gridSourceCelebrityIdentifier_),
                           "gridSourceCelebrityIdentifier");
    }
    coder.encodeObject(orderedSet(becameInterestLayerCelebrities_),
                       "becameInterestLayerCelebrities");
    coder.encodeObject(orderedSet(becameFanCelebrities_), "becameFanCelebrities");
}

void LRVLogUserStatus::initWithCoder(foundation::KeyedUnarchiver& coder) {
    appLogTimer_ = coder.decodeObjectOfClass<LRVLogTimer>("appLogTimer");
    celebrities_ = coder.decodeArrayOfObjectsOfClass<LRVLogCelebrity>("celebrities");
    gridSourceCelebrityIdentifier_ =
        coder.decodeObject("gridSourceCelebrityIdentifier").integerValue();
    // Goes through idsOf, so the no-duplicates rule of the list holds whatever the archive
    // contains.
    becameInterestLayerCelebrities_ = idsOf(coder.decodeObject("becameInterestLayerCelebrities"));
    becameFanCelebrities_ = idsOf(coder.decodeObject("becameFanCelebrities"));
}

void LRVLogUserStatus::observeNotifications() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(this, foundation::kApplicationWillEnterForegroundNotification, nullptr,
                       [this](const foundation::Notification&) {
                           appLogTimer_->startTrackWithIdentifier(kAppTimerIdentifier);
                           save();
                       });
    // Both events may arrive in turn when the application quits from the background. The second
    // stop then finds no open interval and changes nothing, though the archive is written again.
    for (const char* name : {foundation::kApplicationDidEnterBackgroundNotification,
                             foundation::kApplicationWillTerminateNotification}) {
        center.addObserver(this, name, nullptr, [this](const foundation::Notification&) {
            appLogTimer_->stopTrackWithIdentifier(kAppTimerIdentifier);
            save();
        });
    }
    center.addObserver(
        this, LRVLogUserStatusViewWillAppearNotification, nullptr,
        [this](const foundation::Notification& n) {
            sellerEvent(n, [](LRVLogCelebrity& c, const foundation::Notification& n) {
                // The identifier joins seller and screen class, so two screens of one seller are
                // timed separately. The disappear notification must carry the same "class" text,
                // or its stop finds no interval to close.
                c.logTimer()->startTrackWithIdentifier(timerIdentifierWithUserIdentifier(
                    c.celebrityIdentifier(), textMember(n, "class")));
            });
        });
    center.addObserver(
        this, LRVLogUserStatusViewDidDisappearNotification, nullptr,
        [this](const foundation::Notification& n) {
            sellerEvent(n, [](LRVLogCelebrity& c, const foundation::Notification& n) {
                c.logTimer()->stopTrackWithIdentifier(timerIdentifierWithUserIdentifier(
                    c.celebrityIdentifier(), textMember(n, "class")));
            });
        });
    center.addObserver(this, LRVLogUserStatusViewDidVisitNotification, nullptr,
                       [this](const foundation::Notification& n) {
                           sellerEvent(n, [](LRVLogCelebrity& c, const foundation::Notification&) {
                               c.addVisit();
                           });
                       });
    center.addObserver(this, LRVLogUserStatusViewDidLikeNotification, nullptr,
                       [this](const foundation::Notification& n) {
                           sellerEvent(n,
                                       [](LRVLogCelebrity& c, const foundation::Notification& n) {
                                           // Without a numeric post id no like is counted, but
                                           // sellerEvent has already found or created the seller's
                                           // record and still saves it.
                                           if (auto post = numberMember(n, "postIdentifier"))
                                               c.addLikeWithPostIdentifier(*post);
                                       });
                       });
    center.addObserver(this, LRVLogUserStatusViewDidCommentNotification, nullptr,
                       [this](const foundation::Notification& n) {
                           sellerEvent(n, [](LRVLogCelebrity& c, const foundation::Notification&) {
                               c.addComment();
                           });
                       });
}

// Shared path of the five seller notifications. The step is a plain function pointer, so the
// lambdas passed in cannot capture and get all they need from the record and the notification.
void LRVLogUserStatus::sellerEvent(const foundation::Notification& notification,
                                   void (*apply)(LRVLogCelebrity&,
                                                 const foundation::Notification&)) {
    auto celebrity = logCelebrityWithUserIdentifier(numberMember(notification, "userIdentifier"));
    // A missing or non-numeric id and a user who is no seller both end here, with nothing changed
    // or saved.
    if (!celebrity)
        return;
    apply(*celebrity, notification);
    // Saved after the step, so the archive also holds a list entry that didChangeFanType added
    // during it.
    save();
}

std::shared_ptr<LRVLogCelebrity> LRVLogUserStatus::logCelebrityWithUserIdentifier(
    std::optional<std::int64_t> userIdentifier) {
    // The seller check comes before the search, so a user who stops being a seller gets nullptr
    // even though an earlier record stays in the list.
    if (!userIdentifier || !LRVApplicationMetadataDefaults().isSellerUserID(Json(*userIdentifier)))
        return nullptr;
    for (const auto& celebrity : celebrities_) {
        if (celebrity->celebrityIdentifier() == *userIdentifier)
            return celebrity;
    }
    auto celebrity = std::make_shared<LRVLogCelebrity>(*userIdentifier);
    // The delegate must be set before the record is used, or a rise of its fan level would not
    // reach the lists. The new record is not saved here; that is left to the caller.
    celebrity->setDelegate(weak_from_this());
    celebrities_.push_back(celebrity);
    return celebrity;
}

void LRVLogUserStatus::setGridSourceCelebrityIdentifier(
    std::optional<std::int64_t> userIdentifier) {
    gridSourceCelebrityIdentifier_ = userIdentifier;
    save();
}

std::int64_t LRVLogUserStatus::userSourceCelebrityIdentifier() const {
    auto text = LRVUserLogAttribute::userDefaults().downloadFromCelebrityId();
    if (!text)
        return 0;
    // The stored id is text, and the conversion helper takes a Json pointer, hence the wrapped
    // local copy.
    const Json value = *text;
    return foundation::json::integerFromValue(&value);
}

std::optional<std::string> LRVLogUserStatus::userSourceURL() const {
    return LRVUserLogAttribute::userDefaults().downloadFromURL();
}

std::shared_ptr<LRVLogCelebrity> LRVLogUserStatus::firstFanCelebrity() {
    if (becameFanCelebrities_.empty())
        return nullptr;
    // Only the front id is tried. When it no longer passes the seller check the result is nullptr,
    // and statusFanType() moves on to the interest list.
    return logCelebrityWithUserIdentifier(becameFanCelebrities_.front());
}

std::shared_ptr<LRVLogCelebrity> LRVLogUserStatus::firstInterestLayerCelebrity() {
    if (becameInterestLayerCelebrities_.empty())
        return nullptr;
    return logCelebrityWithUserIdentifier(becameInterestLayerCelebrities_.front());
}

std::uint32_t LRVLogUserStatus::statusFanType() {
    // A fan outranks interest: with 7 in the interest list and 9 in the fan list, both still
    // sellers, the answer is 2.
    if (firstFanCelebrity())
        return 2;
    if (firstInterestLayerCelebrity())
        return 1;
    return 0;
}

std::string LRVLogUserStatus::timerIdentifierWithUserIdentifier(std::int64_t userIdentifier,
                                                                const std::string& className) {
    // Seller 42 with class "Profile" gives "42_Profile".
    return std::to_string(userIdentifier) + "_" + className;
}

void LRVLogUserStatus::didChangeFanType(LRVLogCelebrity& celebrity) {
    // A seller who rises from 1 to 2 stays in the interest list and joins the fan list, while one
    // who goes straight to 2 is only in the fan list. Repeated calls are harmless, as appendOnce
    // keeps the first position.
    switch (celebrity.fanType()) {
        case 2:
            appendOnce(becameFanCelebrities_, celebrity.celebrityIdentifier());
            break;
        case 1:
            appendOnce(becameInterestLayerCelebrities_, celebrity.celebrityIdentifier());
            break;
        default:
            break;
    }
}

Json LRVLogUserStatus::logAttributes(const LRVLogTimer* stayedTimer) {
    // Looked up once for "fan_user"; statusFanType() does its own lookup. With only an interested
    // seller "fan_type" is 1 and "fan_user" is 0, because that field names fans alone.
    auto fan = firstFanCelebrity();
    Json attributes = {
        {"user_source", userSourceCelebrityIdentifier()},
        {"user_source_url", userSourceURL().value_or("")},
        {"grid_source", gridSourceCelebrityIdentifier_.value_or(0)},
        {"fan_type", statusFanType()},
        {"fan_user", fan ? fan->celebrityIdentifier() : 0},
    };
    // Without a timer the key is left out altogether, which differs from "0", the value for a stay
    // under 30 s.
    if (stayedTimer)
        attributes["stayed_time"] = stayedTimer->stayedTimeTypeString();
    return attributes;
}
