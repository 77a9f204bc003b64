/*
 * Checks how opened pushes are reported to the service and how the web address of a push's page is
 * built and read. Opening a push stores a record in a file and sends it from an operation queue;
 * the record goes away only when the service answers with status "1". Tests choose the answer
 * first, open a push, drain the queue and then compare the requests received with the records
 * left. Resetting the shared manager plays the part of a new launch.
 */
#include "app/service/PushOpenManager.h"

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/ShellApplicationFixture.h"
#include "app/uikit/LRVPushDataManager.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Shared.h"

namespace {

using shelltest::ApplicationFixture;
using testsupport::CannedResponse;

constexpr const char* kReportPath = "/service/pushes/delivered/v1";

class PushOpenManagerTest : public ApplicationFixture {
  protected:
    // Sets the reply to later reports: "1" confirms a record and "0" leaves it stored.
    void answer(const char* status) {
        service.route("POST", kReportPath, CannedResponse::json({{"status", status}}));
    }
    // Picks out the reports by path, so other requests the application makes to the same service
    // do not disturb the counts.
    std::vector<testsupport::RecordedRequest> reports() const {
        std::vector<testsupport::RecordedRequest> found;
        for (const auto& request : service.requests()) {
            if (request.path == kReportPath)
                found.push_back(request);
        }
        return found;
    }
    static PushOpenManager& manager() { return PushOpenManager::sharedManager(); }
    // Waits until the report queue has no operation left.
    void drain() {
        // A failed assertion here ends drain() only; the test that called it goes on.
        ASSERT_TRUE(runUntil([] { return manager().operationQueue().operationCount() == 0; }));
        // Finished operations may have left work for the main run loop, so it runs before a test
        // looks at the records.
        foundation::RunLoop::main().runPending();
    }
};

TEST_F(PushOpenManagerTest, ARecordCarriesTheDeviceAndIsSentWithTheServiceKeyOnly) {
    answer("0");
    manager().openPushNotification("p-1");
    drain();
    auto sent = reports();
    ASSERT_EQ(sent.size(), 1u);
    const auto& request = sent[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.formValue("pushIdentifier"), std::optional<std::string>("p-1"));
    EXPECT_EQ(request.formValue("deviceOS"), std::optional<std::string>("iOS8.100000"));
    EXPECT_EQ(request.formValue("locale"),
              std::optional<std::string>(foundation::Locale::preferredLanguages().front()));
    EXPECT_EQ(request.formValue("appVersion"), std::optional<std::string>("1.0.0"));
    EXPECT_FALSE(request.formValue("deviceToken")) << "not sent empty";
    // A report identifies the app by its service key but must not carry the headers that identify
    // the member.
    EXPECT_TRUE(request.header("API-KEY"));
    EXPECT_FALSE(request.header("UUID"));
    EXPECT_FALSE(request.header("SNS_TOKEN"));

    // With a device token and a legacy token both go along.
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) {
            m.setDeviceToken("ab12");
            m.setDeviceLegacyToken("legacy");
        });
    service.clearRequests();
    manager().openPushNotification("p-2");
    drain();
    // The first record was answered with "0" and is still stored, so it may be sent again together
    // with p-2. The loop therefore looks for p-2 and does not expect a single report.
    bool found = false;
    for (const auto& report : reports()) {
        if (report.formValue("pushIdentifier") == std::optional<std::string>("p-2")) {
            found = true;
            EXPECT_EQ(report.formValue("deviceToken"), std::optional<std::string>("ab12"));
            EXPECT_EQ(report.formValue("legacyToken"), std::optional<std::string>("legacy"));
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(PushOpenManagerTest, RecordsStayUntilTheServiceConfirmsThem) {
    answer("0");
    manager().openPushNotification("p-1");
    manager().openPushNotification("p-1");  // the same push again: no second record
    drain();
    ASSERT_EQ(manager().paramsList().size(), 1u);

    // The next launch reads the file and sends the record again; "1" removes it.
    foundation::Shared<PushOpenManager>::reset();
    answer("1");
    service.clearRequests();
    manager().sendAllParams();
    drain();
    EXPECT_EQ(reports().size(), 1u);
    EXPECT_TRUE(manager().paramsList().empty());
    // The second reset drops the list in memory, so an empty result now can come only from the
    // file.
    foundation::Shared<PushOpenManager>::reset();
    EXPECT_TRUE(manager().paramsList().empty()) << "the file was rewritten";
}

TEST_F(PushOpenManagerTest, ALaunchFromAPushSendsEachRecordOnce) {
    answer("0");
    manager().openPushNotification("old");
    drain();
    foundation::Shared<PushOpenManager>::reset();
    service.clearRequests();
    // The launch sends what is stored, then reports the push that launched it.
    manager().sendAllParams();
    manager().openPushNotification("new");
    drain();
    // Counting by identifier makes the check independent of the order of arrival. A report without
    // an identifier would show up under "?".
    std::map<std::string, int> counts;
    for (const auto& report : reports())
        ++counts[report.formValue("pushIdentifier").value_or("?")];
    EXPECT_EQ(counts, (std::map<std::string, int>{{"old", 1}, {"new", 1}}));
    // Once they have ended, a later report sends them again.
    service.clearRequests();
    manager().sendAllParams();
    drain();
    // Both records were answered with "0", so both are still stored and go out once more.
    EXPECT_EQ(reports().size(), 2u);
}

TEST_F(PushOpenManagerTest, ADamagedFileReadsAsEmpty) {
    std::ofstream(PushOpenManager::filePath()) << "not an archive";
    EXPECT_TRUE(manager().paramsList().empty());
    answer("1");
    manager().openPushNotification("p-1");
    // Checked before the queue is drained: the record is stored when the push is opened, not when
    // the answer comes, and the damaged file does not prevent that.
    EXPECT_EQ(manager().paramsList().size(), 1u);
    drain();
    EXPECT_TRUE(manager().paramsList().empty());
}

TEST_F(PushOpenManagerTest, NoAnswerKeepsTheRecord) {
    // Nothing answers at this address, and a failed connection must be treated like a missing
    // confirmation.
    foundation::Config::shared().set("service.baseURL", testsupport::refusedURL());
    manager().openPushNotification("p-1");
    drain();
    EXPECT_EQ(manager().paramsList().size(), 1u);
}

TEST_F(PushOpenManagerTest, PushContentsPagesAreNamedAndEscapedAsOneSegment) {
    auto& helper = LRVPushDataManager::sharedHelper();
    auto language = foundation::Locale::preferredLanguages().front();
    EXPECT_EQ(helper.getPushContentsUrlPrefix(), service.baseURL() + "/howto/");
    EXPECT_EQ(helper.urlSuffix(), ".html?locale=" + language);
    struct Built {
        const char* name;
        const char* segment;
    };
    // Slash, question mark and hash are escaped, so a name cannot start a new path segment, a
    // query or a fragment. The last name is one character of three UTF-8 bytes and becomes three
    // escapes.
    const Built built[] = {
        {"campaign", "campaign"},
        {"a b", "a%20b"},
        {"../x?y#z", "..%2Fx%3Fy%23z"},
        {"春", "%E6%98%A5"},
    };
    for (const auto& b : built) {
        EXPECT_EQ(helper.getPushContentsUrl(b.name),
                  service.baseURL() + "/howto/" + b.segment + ".html?locale=" + language);
        // Building the address also remembers the page name, in its plain form and not the escaped
        // one.
        EXPECT_EQ(helper.getPageName(), std::optional<std::string>(b.name));
    }

    struct Read {
        const char* url;
        std::optional<std::string> page;
    };
    // The name is what follows howto, without the query and without .html, even when that ending
    // appears twice. Text that names no page leaves the earlier name in place.
    const Read read[] = {
        {"http://host/howto/abc.html", "abc"},
        {"http://host/howto/abc", "abc"},
        {"http://host/howto/abc.html.html?locale=ja", "abc"},
        {"http://host/howto", "unchanged"},
        {"not a url", "unchanged"},
    };
    for (const auto& r : read) {
        SCOPED_TRACE(r.url);
        // A known name is set before each read, so a case that should change nothing can be told
        // from one that clears the name.
        helper.setPageName(std::string("unchanged"));
        helper.setPushContentsUrl(r.url);
        EXPECT_EQ(helper.getPageName(), r.page);
    }
}

}  // namespace
