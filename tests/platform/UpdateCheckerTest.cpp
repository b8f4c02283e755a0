#include "platform/core/UpdateChecker.h"
#include "tests/support/ServerProcess.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(UpdateCheckerTest, VersionOrder)
{
    EXPECT_TRUE(UpdateChecker::isNewer(QStringLiteral("1.10.0"), QStringLiteral("1.9.3")));
    EXPECT_TRUE(UpdateChecker::isNewer(QStringLiteral("0.2"), QStringLiteral("0.1.9")));
    EXPECT_FALSE(UpdateChecker::isNewer(QStringLiteral("0.1.0"), QStringLiteral("0.1.0")));
    EXPECT_FALSE(UpdateChecker::isNewer(QStringLiteral("garbage"), QStringLiteral("0.1.0")));
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
        ASSERT_TRUE(m_server.isRunning());
    }
    // Runs one check and returns what its handler heard, once.
    std::optional<Result<UpdateOffer>> check(UpdateChecker& checker, UpdateChecker::Check kind)
    {
        std::optional<Result<UpdateOffer>> heard;
        int calls = 0;
        checker.checkUpdate(kind, &m_context, [&](const Result<UpdateOffer>& result) {
            heard = result;
            ++calls;
        });
        waitUntil([&] { return heard.has_value(); }, 3000);
        EXPECT_LE(calls, 1);
        return heard;
    }
    QObject m_context;
    ServerProcess m_server;
    QTemporaryDir m_dir;
};

TEST_F(UpdateCheckTest, ANewerBuildIsOfferedThenKnownAndOfferedAgainOnRequest)
{
    ASSERT_TRUE(m_server.publishVersion(QStringLiteral("0.2.0")));
    UpdateChecker checker(m_server.url(), m_dir.filePath(QStringLiteral("prefs.ini")));
    const auto offer = check(checker, UpdateChecker::Check::AtLaunch);
    ASSERT_TRUE(offer && offer->ok());
    EXPECT_EQ(offer->value().downloadURL, u"http://127.0.0.1:9/Orvane-0.2.0.deb");
    EXPECT_TRUE(offer->value().toOffer) << "a build never offered is offered at launch";
    EXPECT_EQ(checker.knownVersion(), u"0.1.0") << "known only when the screen records it";
    checker.recordKnownVersion(offer->value().version);

    const auto again = check(checker, UpdateChecker::Check::AtLaunch);
    ASSERT_TRUE(again && again->ok());
    EXPECT_FALSE(again->value().toOffer) << "a known build is not offered again at launch";
    EXPECT_EQ(again->value().downloadURL, u"http://127.0.0.1:9/Orvane-0.2.0.deb");
    const auto asked = check(checker, UpdateChecker::Check::Requested);
    ASSERT_TRUE(asked && asked->ok());
    EXPECT_TRUE(asked->value().toOffer) << "asked for, it is offered again";
}

TEST_F(UpdateCheckTest, TheNewestBuildOffersNothingAndFailuresSaySo)
{
    UpdateChecker checker(m_server.url(), m_dir.filePath(QStringLiteral("prefs.ini")));
    ASSERT_TRUE(m_server.publishVersion(QStringLiteral("0.1.0")));
    const auto same = check(checker, UpdateChecker::Check::Requested);
    ASSERT_TRUE(same && same->ok());
    EXPECT_TRUE(same->value().downloadURL.isEmpty()) << "the home screen then says 已是最新版本";
    EXPECT_FALSE(same->value().toOffer);

    UpdateChecker unreachable(QStringLiteral("http://127.0.0.1:9"),
                              m_dir.filePath(QStringLiteral("prefs.ini")));
    const auto failed = check(unreachable, UpdateChecker::Check::Requested);
    ASSERT_TRUE(failed.has_value()) << "a failure is heard once, not dropped";
    EXPECT_FALSE(failed->ok());
    EXPECT_EQ(failed->message(), QStringLiteral("无法连接服务器，暂时不能检查更新，请稍后重试"));
}

} // namespace
