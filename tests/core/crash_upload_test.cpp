/*
 * Runs crash report uploads against a fake API client and checks what is sent and what stays
 * stored. The log is filled with ready-made strings or by capturing messages; the upload turns it
 * into one request, and the tests compare the fake's recorded posts with the log that is left.
 * Records leave the log after a request that succeeded, so a refusal or a throw keeps them for the
 * next attempt. The last two tests enter through the host's start function and poll for its
 * effect.
 */
#include <QPromise>

#include "CrashFixture.h"
#include "core/crash/CrashUpload.h"
#include "core/settings/SettingsStore.h"
#include "support/FakeTime.h"

using namespace orvel;
using orvel::test::CrashFixture;

namespace {

// An API client that records each post and answers as told, optionally only once released.
class FakeCrashApi : public CrashApiClient {
public:
    enum class Answer { Ok, Fail, Throw };

    QCoro::Task<bool> postJson(QString path, nlohmann::ordered_json body) override {
        // The post is recorded ahead of the wait and the throw, so a test can inspect a request
        // that is still held or that goes on to fail.
        paths.push_back(path);
        bodies.push_back(body);
        if (held) co_await gate.future();
        if (answer == Answer::Throw) throw std::runtime_error("transport broke");
        co_return answer == Answer::Ok;
    }

    void hold() {
        held = true;
        // A finished promise cannot be started again, so each hold takes a new one, started here
        // so that release() can finish it.
        gate = QPromise<void>();
        gate.start();
    }
    // held stays set, but awaiting a finished future goes on at once, so later posts are not
    // delayed.
    void release() { gate.finish(); }

    Answer answer = Answer::Ok;
    bool held = false;
    QPromise<void> gate;
    std::vector<QString> paths;
    std::vector<nlohmann::ordered_json> bodies;
};

class CrashUploadTest : public CrashFixture {
protected:
    // Replaces the stored log rather than adding to it, so the case loop below can refill it each
    // time.
    void fillLog(const QStringList& entries) { ASSERT_TRUE(log_->writeNow(entries)); }

    QString recordText(const QString& message) {
        return CrashReporter::buildRecord(now_, CrashError{QStringLiteral("E"), message}, std::nullopt,
                                          QStringLiteral("zone"), true);
    }

    int upload() { return orvel::test::waitFor(uploadCrashReports(reporter_, api_)); }

    std::shared_ptr<FakeCrashApi> api_ = std::make_shared<FakeCrashApi>();
};

TEST_F(CrashUploadTest, SendsDecodableObjectsInLogOrderAndRemovesWhatItRead) {
    const QString first = recordText(QStringLiteral("one"));
    const QString second = recordText(QStringLiteral("two"));
    fillLog({first, QStringLiteral("not json"), QStringLiteral("[1,2]"), second});
    // Two of the four entries count: one does not parse, and [1,2] parses but is no object.
    EXPECT_EQ(upload(), 2);
    ASSERT_EQ(api_->paths.size(), 1u);
    EXPECT_EQ(api_->paths[0], QStringLiteral("/diag/v1/crashes"));
    // The records go out as they were stored, keys in their order.
    const std::string expected = "{\"reports\":[" + first.toStdString() + "," + second.toStdString() + "]}";
    EXPECT_EQ(api_->bodies[0].dump(), expected);
    EXPECT_FALSE(prefs_->contains(QStringLiteral("crash_log")));
}

TEST_F(CrashUploadTest, WaitsForRecordsStillBeingStored) {
    recordMessage(QStringLiteral("just captured"));
    recordMessage(QStringLiteral("captured too"));
    // Nothing waits between the captures and this call, so the count of 2 shows that the upload
    // itself waits for the pending writes.
    EXPECT_EQ(upload(), 2);
    EXPECT_TRUE(storedLog().isEmpty());
}

TEST_F(CrashUploadTest, NothingToSendMakesNoRequest) {
    EXPECT_EQ(upload(), 0);
    fillLog({QStringLiteral("garbage"), QStringLiteral("\"text\"")});
    EXPECT_EQ(upload(), 0);
    EXPECT_TRUE(api_->paths.empty());
    EXPECT_EQ(storedLog().size(), 2);
}

TEST_F(CrashUploadTest, FailedRequestKeepsTheLog) {
    fillLog({recordText(QStringLiteral("one"))});
    api_->answer = FakeCrashApi::Answer::Fail;
    EXPECT_EQ(upload(), 0);
    EXPECT_EQ(storedLog().size(), 1);
    api_->answer = FakeCrashApi::Answer::Throw;
    EXPECT_THROW(upload(), std::runtime_error);
    EXPECT_EQ(storedLog().size(), 1);
    api_->answer = FakeCrashApi::Answer::Ok;
    EXPECT_EQ(upload(), 1);  // the next trigger sends it
}

TEST_F(CrashUploadTest, RecordCapturedDuringTheRequestSurvivesEvenAfterTrimming) {
    QStringList full;
    for (int i = 1; i <= 20; ++i) full << recordText(QStringLiteral("old %1").arg(i));
    fillLog(full);
    api_->hold();
    // The task runs at once up to its first suspension, so the post is already recorded on the
    // next line while the answer is held back.
    QCoro::Task<int> running = uploadCrashReports(reporter_, api_);
    ASSERT_EQ(api_->paths.size(), 1u);
    // A 21st record pushes out the oldest while the request is under way.
    recordMessage(QStringLiteral("during the request"));
    settle();
    // Only one upload runs at a time.
    EXPECT_EQ(orvel::test::waitFor(uploadCrashReports(reporter_, api_)), 0);
    EXPECT_EQ(api_->paths.size(), 1u);
    api_->release();
    // All 20 old records were sent, but the log now holds old 2 to old 20 and the new one, again
    // 20 entries. Removal therefore has to match the records that were sent: dropping the first 20
    // entries would lose the new one too.
    EXPECT_EQ(orvel::test::waitFor(std::move(running)), 20);
    const QStringList left = storedLog();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(parse(left[0])["message"], "during the request");
    // And another upload may run now.
    EXPECT_EQ(upload(), 1);
}

TEST_F(CrashUploadTest, HostRuleNeedsSignInClientAndConsent) {
    auto settings = orvel::test::waitFor(SettingsStore::load(async_));
    struct Case {
        bool signedIn;
        bool client;
        std::optional<bool> consent;
        bool starts;
    };
    // After the one case that starts, each row breaks a single condition. Consent that was never
    // stored counts as a refusal.
    const Case cases[] = {
        {true, true, true, true},   {true, true, false, false}, {true, true, std::nullopt, false},
        {false, true, true, false}, {true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.signedIn << c.client << c.consent.value_or(false));
        fillLog({recordText(QStringLiteral("pending"))});
        if (c.consent)
            orvel::test::waitFor(settings->setCrashReports(*c.consent));
        else
            orvel::test::waitFor(settings->remove(QStringLiteral("crash_reports")));
        const size_t before = api_->paths.size();
        const bool started = startCrashUploadIfAllowed(reporter_, *settings, c.signedIn,
                                                       c.client ? api_ : std::shared_ptr<CrashApiClient>());
        EXPECT_EQ(started, c.starts);
        if (c.starts) {
            ASSERT_TRUE(orvel::test::spinUntil([this] { return storedLog().isEmpty(); }));
            EXPECT_EQ(api_->paths.size(), before + 1);
        } else {
            EXPECT_EQ(api_->paths.size(), before);
            EXPECT_EQ(storedLog().size(), 1);
        }
    }
}

TEST_F(CrashUploadTest, HostIgnoresUploadFailures) {
    auto settings = orvel::test::waitFor(SettingsStore::load(async_));
    orvel::test::waitFor(settings->setCrashReports(true));
    fillLog({recordText(QStringLiteral("pending"))});
    api_->answer = FakeCrashApi::Answer::Throw;
    // True tells that the upload was started, not that it succeeded; the exception from the client
    // does not reach the caller.
    EXPECT_TRUE(startCrashUploadIfAllowed(reporter_, *settings, true, api_));
    ASSERT_TRUE(orvel::test::spinUntil([this] { return api_->paths.size() == 1; }));
    EXPECT_EQ(storedLog().size(), 1);
}

}  // namespace
