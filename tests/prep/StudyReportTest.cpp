// The study report's numbers from a real user's store and a real bank.
#include "prep/StudyReport.h"
#include "bank/DAO.h"
#include "bank/SqlConnection.h"
#include "prep/ReviewSchedule.h"
#include "tests/prep/StudyLogFixture.h"
#include "tests/support/TestBank.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// The subject that answers are filed under and that the report is loaded for.
const QString kSubject = QStringLiteral("study_bank");
const QDate kToday = StudyLogFixture::now().date();

// Each test opens the fixture bank and a new store named "candidate" in the test's temporary
// directory.
class StudyReportTest : public BankTest {
protected:
    void SetUp() override
    {
        openBank(StudyLogFixture::bank());
        store = UserStore::open(UserStore::filePath(m_dir.path(), QStringLiteral("candidate")));
        ASSERT_TRUE(store);
    }
    // Loads the report the way the screen does, from the store and a DAO over the open bank. The
    // day defaults to the fixture's 12-13.
    StudyReport report(const QDate& today = kToday)
    {
        DAO dao(*m_manager);
        return StudyReportModel::load(*store, dao, kSubject, today);
    }
    // lastDays ends on made.today, so day d sits at index size−1−(days from d to today). For
    // example, 12-12 is 30−1−1 = 28. d must lie within the shown days.
    const DayTally& dayOf(const StudyReport& made, const QDate& day)
    {
        return made.lastDays.at(made.lastDays.size() - 1 - day.daysTo(made.today));
    }

    std::unique_ptr<UserStore> store;
};

// Local time in a zone eight hours off UTC for one test, whatever the machine's zone.
class LocalZone {
public:
    // Saves TZ and whether it was set, then calls tzset so the C library's local-time conversions
    // use the new zone.
    explicit LocalZone(const QByteArray& zone)
        : m_before(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    // Puts back the earlier TZ, or unsets it if there was none, and calls tzset again so later
    // tests see the machine's zone.
    ~LocalZone()
    {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_before;
    // Tells an unset TZ apart from one set to an empty value, which qgetenv alone cannot do.
    bool m_had;
};

TEST_F(StudyReportTest, AMonthOfAnswersGivesDaysStreakChaptersAndTarget)
{
    StudyLogFixture::writeLog(*store, kSubject);
    ASSERT_TRUE(store->setExamDate(kSubject, QDate(2026, 12, 17)));
    const StudyReport made = report();

    ASSERT_EQ(made.lastDays.size(), StudyReport::kShownDays);
    // Thirty days ending on 12-13 begin on 11-14.
    EXPECT_EQ(made.lastDays.first().day, QDate(2026, 11, 14));
    EXPECT_EQ(made.lastDays.last().day, kToday);
    // The three counts are answers, right ones and marked ones. On 12-01, question 1 was right and
    // question 2 wrong.
    EXPECT_EQ(dayOf(made, QDate(2026, 12, 1)), (DayTally{QDate(2026, 12, 1), 2, 1, 2}));
    EXPECT_EQ(dayOf(made, QDate(2026, 12, 5)), (DayTally{QDate(2026, 12, 5), 0, 0, 0}));
    // Question 999 is not in the bank, yet its wrong answer still counts in its day.
    EXPECT_EQ(dayOf(made, QDate(2026, 12, 11)), (DayTally{QDate(2026, 12, 11), 2, 1, 2}));
    // The NotMarked answer counts as answered but is neither right nor marked.
    EXPECT_EQ(dayOf(made, QDate(2026, 12, 12)), (DayTally{QDate(2026, 12, 12), 1, 0, 0}));
    EXPECT_EQ(dayOf(made, kToday), (DayTally{kToday, 2, 1, 2}));
    EXPECT_EQ(made.streak, 4) << "12-10 to 12-13; the gap before 12-10 ends it";

    ASSERT_EQ(made.chapters.size(), 2);
    // After id, name and unit come the questions in the chapter, practised, right and marked. 阴阳's
    // four marked answers are question 1 three times and question 2 once, two of them right.
    EXPECT_EQ(made.chapters.at(0), (ChapterProgress{QStringLiteral("2"), QStringLiteral("阴阳"),
                                                    QStringLiteral("基础"), 4, 2, 2, 4}));
    EXPECT_EQ(made.chapters.at(1), (ChapterProgress{QStringLiteral("3"), QStringLiteral("五行"),
                                                    QStringLiteral("基础"), 6, 3, 2, 2}));
    EXPECT_EQ(made.missingQuestions, 1) << "question 999 left the bank";

    // Not practised before today: 3, 4, 8, 9, 10 and 7 (first answered today);
    // reviews: 2 still due, 1 answered again today. Four days before 12-17.
    ASSERT_TRUE(made.target);
    // The first three fields are days left (4), questions remaining (8) and the daily target 8/4 =
    // 2. The fourth, 2, is done today (questions 1 and 7), which is the 2/2 of the progress line.
    EXPECT_EQ(*made.target, (DailyTarget{4, 8, 2, 2}));
    EXPECT_EQ(StudyReportModel::targetLine(made),
              QStringLiteral("每日目标2题（还有8题，距考试4天）"));
    EXPECT_EQ(StudyReportModel::progressLine(made), QStringLiteral("今日已完成2/2题"));
    EXPECT_EQ(StudyReportModel::chapterLine(made.chapters.at(0)),
              QStringLiteral("阴阳 已练2/4题 正确率50%"));
    EXPECT_EQ(StudyReportModel::dayLine(dayOf(made, QDate(2026, 12, 12))),
              QStringLiteral("12月12日 答题1道 正确率—"));
}

TEST_F(StudyReportTest, AnEmptyLogShowsTheBankUnpractised)
{
    const StudyReport made = report();
    EXPECT_EQ(made.lastDays.size(), StudyReport::kShownDays);
    for (const DayTally& day : made.lastDays)
        EXPECT_EQ(day.answered, 0) << day.day.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(made.streak, 0);
    EXPECT_EQ(made.missingQuestions, 0);
    ASSERT_EQ(made.chapters.size(), 2);
    EXPECT_EQ(made.chapters.at(1).total, 6);
    EXPECT_EQ(made.chapters.at(1).practised, 0);
    // With nothing marked, the percent is shown as a dash instead of dividing by zero.
    EXPECT_EQ(StudyReportModel::percentText(made.chapters.at(1).right, made.chapters.at(1).marked),
              QStringLiteral("—"));
    // No exam date is set, so there is no target.
    EXPECT_FALSE(made.target);
    EXPECT_FALSE(made.bankHasPoints) << "the fixture bank has no 考点";
    EXPECT_TRUE(made.weakPoints.isEmpty());
}

TEST_F(StudyReportTest, AStreakHoldsUntilADayIsMissed)
{
    StudyLogFixture::writeLog(*store, kSubject);
    // Nothing answered yet on 12-14: the streak up to yesterday still stands.
    EXPECT_EQ(report(QDate(2026, 12, 14)).streak, 4);
    // Nothing was answered on 12-14, so by 12-15 the run is broken and the streak is zero.
    EXPECT_EQ(report(QDate(2026, 12, 15)).streak, 0);
}

TEST_F(StudyReportTest, AnswersFallOnTheLocalDayEitherSideOfMidnight)
{
    // Shanghai is UTC+8 with no daylight saving, so local midnight on 12-13 is 16:00 UTC on 12-12.
    const LocalZone shanghai("Asia/Shanghai");
    using Verdict = AnswerRecord::Verdict;
    const QDateTime lastMoment(QDate(2026, 12, 12), QTime(23, 59, 59, 999));
    const QDateTime midnight(QDate(2026, 12, 13), QTime(0, 0));
    ASSERT_EQ(midnight.toUTC().time(), QTime(16, 0)) << "the zone is in force";
    const QList<AnswerRecord> answers{
        {lastMoment, kSubject, QStringLiteral("1"), QStringLiteral("A"), Verdict::Right},
        {midnight, kSubject, QStringLiteral("2"), QStringLiteral("A"), Verdict::Right},
        // Given in UTC: 16:00 on 12-12 is already 12-13 here.
        {QDateTime(QDate(2026, 12, 12), QTime(16, 0), Qt::UTC), kSubject, QStringLiteral("3"),
         QStringLiteral("B"), Verdict::Wrong},
    };
    // Records straight into the store with a card function that hands each card back unchanged.
    ASSERT_TRUE(store->recordAnswers(answers, [](const auto& card, const auto&) { return card; }));
    const StudyReport made = report();
    // 23:59:59.999 local stays on 12-12. Midnight and the 16:00 UTC answer both fall on 12-13: two
    // answered, one right, both marked.
    EXPECT_EQ(dayOf(made, QDate(2026, 12, 12)).answered, 1);
    EXPECT_EQ(dayOf(made, kToday), (DayTally{kToday, 2, 1, 2}));
    // 12-12 and 12-13 are consecutive days with answers.
    EXPECT_EQ(made.streak, 2);
    // The per-question flags split on the same local-day boundary as the day tallies.
    const QList<QuestionTally> questions = store->answersByQuestion(kSubject, kToday);
    ASSERT_EQ(questions.size(), 3);
    EXPECT_TRUE(questions.at(0).answeredBefore && !questions.at(0).answeredOnDay);
    EXPECT_TRUE(!questions.at(1).answeredBefore && questions.at(1).answeredOnDay);
}

TEST_F(StudyReportTest, AnOlderStoresAnswersGetTheirLocalDayWhenMigrated)
{
    const LocalZone shanghai("Asia/Shanghai");
    const QString path = m_dir.filePath(QStringLiteral("older.store.sqlite"));
    {
        // Writes a version-5 store by hand. Its answer times are UTC ISO strings and there is no
        // local-day column, so opening the file has to migrate it.
        std::unique_ptr<SqlConnection> db = SqlConnection::open(path, {});
        ASSERT_TRUE(db);
        // The log as version 5 made it, and the tables the later steps extend.
        for (const char* statement :
             {"create table paper (id integer primary key, subject text)",
              "create table openPaper (subject text primary key)",
              "create table openPaperQuestion (subject text, position integer)",
              "create table answerLog (id integer primary key, answeredAt text not null,"
              " subject text not null, questionId text not null, answer text,"
              " verdict text not null)",
              "insert into answerLog (answeredAt, subject, questionId, answer, verdict) values"
              " ('2026-12-12T15:59:59.999Z', 'study_bank', '1', 'A', 'right'),"
              " ('2026-12-12T16:00:00.000Z', 'study_bank', '2', 'A', 'wrong')",
              "pragma user_version = 5"})
            ASSERT_TRUE(db->executeUpdate(QString::fromUtf8(statement))) << statement;
    }
    std::unique_ptr<UserStore> older = UserStore::open(path);
    ASSERT_TRUE(older);
    EXPECT_EQ(older->version(), UserStore::currentVersion());
    // 15:59:59.999Z is 23:59:59.999 on 12-12 in Shanghai and 16:00Z is midnight on 12-13, so the
    // migration must assign local days: one right answer on 12-12, one wrong on 12-13.
    EXPECT_EQ(older->answersByDay(kSubject),
              (QList<DayTally>{{QDate(2026, 12, 12), 1, 1, 1}, {kToday, 1, 0, 1}}));
}

TEST_F(StudyReportTest, TheTargetNeedsAnExamDayAfterToday)
{
    StudyLogFixture::writeLog(*store, kSubject);
    struct Case {
        const char* name;
        std::optional<QDate> examDay;
        std::optional<DailyTarget> target;
        QString line;
    };
    // An exam day on or before today gives no target and a line saying why. After today the target
    // is 8 remaining spread over the days left, rounded up: 8 for one day, ⌈8/3⌉ = 3 for three.
    const std::vector<Case> cases{
        {"no date", std::nullopt, std::nullopt, QStringLiteral("设置考试日期后，这里给出每日目标")},
        {"passed", QDate(2026, 12, 12), std::nullopt,
         QStringLiteral("考试日期已过，可在备考页重新设置")},
        {"today", kToday, std::nullopt, QStringLiteral("今天考试，加油！")},
        {"tomorrow", QDate(2026, 12, 14), DailyTarget{1, 8, 8, 2},
         QStringLiteral("每日目标8题（还有8题，距考试1天）")},
        {"in three days", QDate(2026, 12, 16), DailyTarget{3, 8, 3, 2},
         QStringLiteral("每日目标3题（还有8题，距考试3天）")},
    };
    for (const Case& c : cases) {
        // A missing exam day is stored as an invalid QDate, which clears the date the previous
        // case set.
        ASSERT_TRUE(store->setExamDate(kSubject, c.examDay.value_or(QDate())));
        const StudyReport made = report();
        EXPECT_EQ(made.target, c.target) << c.name;
        EXPECT_EQ(StudyReportModel::targetLine(made), c.line) << c.name;
        // A progress line appears only when there is a target.
        EXPECT_EQ(StudyReportModel::progressLine(made).isEmpty(), !c.target) << c.name;
    }
}

TEST_F(StudyReportTest, QuestionsGoneFromTheBankCountOnlyAsAnswersOfTheirDay)
{
    // Questions 41 and 42 are not in the bank. They count in today's bar and as missing, but in no
    // chapter.
    const QList<AnswerRecord> answers{
        {QDateTime(kToday, QTime(8, 0)), kSubject, QStringLiteral("41"), QStringLiteral("A"),
         AnswerRecord::Verdict::Wrong},
        {QDateTime(kToday, QTime(8, 1)), kSubject, QStringLiteral("42"), QStringLiteral("A"),
         AnswerRecord::Verdict::Right},
    };
    ASSERT_TRUE(ReviewSchedule::record(*store, answers));
    // Ten days after 12-13.
    ASSERT_TRUE(store->setExamDate(kSubject, QDate(2026, 12, 23)));
    const StudyReport made = report();
    EXPECT_EQ(made.lastDays.last().answered, 2);
    EXPECT_EQ(made.missingQuestions, 2);
    for (const ChapterProgress& chapter : made.chapters)
        EXPECT_EQ(chapter.practised, 0) << chapter.name.toStdString();
    // The due review of 41 is out of the bank too: the ten questions remain.
    ASSERT_TRUE(made.target);
    // Ten unpractised bank questions over ten days gives one a day.
    EXPECT_EQ(made.target->remaining, 10);
    EXPECT_EQ(made.target->target, 1);
}

// 考点 on questions 1 to 7 of the fixture bank, and answers to them: for each
// question how many answers and how many of them wrong (question 6's last
// answer is one no rule marks). 阴阳 has four answers: one short of counting.
// Question 4 carries two tags, one of them twice.
class WeakPointsTest : public StudyReportTest {
protected:
    // Replaces the base SetUp rather than calling it, so the bank is opened only once, with the
    // tags.
    void SetUp() override
    {
        BankContent content = StudyLogFixture::bank();
        // Question 4 is tagged 病因 twice and 治则 once. The repeated tag must not double its counts,
        // which stay 1 of 5.
        const std::pair<int, const char16_t*> tags[] = {{1, u"脏腑"}, {2, u"经络"}, {3, u"气血"},
                                                        {4, u"病因"}, {4, u"治则"}, {4, u"病因"},
                                                        {5, u"阴阳"}, {6, u"五行"}, {7, u"诊法"}};
        for (const auto& [question, point] : tags)
            content.points.push_back(
                {QString::number(question), QString::fromUtf16(point), QStringLiteral("1")});
        openBank(content);
        store = UserStore::open(UserStore::filePath(m_dir.path(), QStringLiteral("candidate")));
        ASSERT_TRUE(store);
    }

    void answerAll()
    {
        const int answers[][3] = {// question, answers, wrong
                                  {1, 6, 3}, {2, 5, 2}, {3, 7, 2}, {4, 5, 1},
                                  {5, 4, 3}, {6, 5, 0}, {7, 6, 1}};
        for (const auto& [question, count, wrong] : answers)
            answer(question, count, wrong);
    }

    void answer(int question, int count, int wrong)
    {
        using Verdict = AnswerRecord::Verdict;
        QList<AnswerRecord> log;
        for (int i = 0; i < count; ++i) {
            // The first `wrong` answers are Wrong, question 6's last answer is NotMarked, and the
            // rest are Right.
            const Verdict verdict = i < wrong                         ? Verdict::Wrong
                                    : question == 6 && i == count - 1 ? Verdict::NotMarked
                                                                      : Verdict::Right;
            // One answer a day from 12-01. The minute carries the question number, so answers to
            // different questions on the same day never share a time.
            log.append({QDateTime(QDate(2026, 12, 1 + i), QTime(10, question)), kSubject,
                        QString::number(question), QStringLiteral("A"), verdict});
        }
        ASSERT_TRUE(ReviewSchedule::record(*store, log));
    }

    static QStringList lines(const StudyReport& made)
    {
        QStringList out;
        for (const PointTally& point : made.weakPoints)
            out.append(WeakPoints::line(point));
        return out;
    }
};

TEST_F(WeakPointsTest, TheMostWrongOfThoseAnsweredFiveTimesComeFirst)
{
    // A point qualifies with five or more answers and at least one wrong. The order is most wrong
    // first, then fewer answers, then name, and at most five are shown, so 诊法 at 1/6 drops off as
    // sixth.
    answerAll();
    const StudyReport made = report();
    EXPECT_TRUE(made.bankHasPoints);
    // 阴阳 (4 answers) and 五行 (none wrong) are left out; the two 1/5 of
    // question 4 order by name; 诊法 (1/6) is the sixth and not shown.
    EXPECT_EQ(lines(made), (QStringList{QStringLiteral("脏腑 · 答错 3 / 共 6 次"),
                                        QStringLiteral("经络 · 答错 2 / 共 5 次"),
                                        QStringLiteral("气血 · 答错 2 / 共 7 次"),
                                        QStringLiteral("治则 · 答错 1 / 共 5 次"),
                                        QStringLiteral("病因 · 答错 1 / 共 5 次")}));

    // One more answer to question 5, right, brings 阴阳 to 3 wrong of 5. That ties 脏腑 on wrong
    // answers and comes first on fewer answers.
    answer(5, 1, 0); // 阴阳's fifth answer, right
    EXPECT_EQ(lines(report()).first(), QStringLiteral("阴阳 · 答错 3 / 共 5 次"))
        << "five answers count; on a tie the fewer answers come first";
}

TEST_F(WeakPointsTest, ALineSaysSoWhileNoPointCounts)
{
    // Four answers, all wrong, are below five, so no point counts even though the bank has points.
    answer(1, 4, 4);
    const StudyReport made = report();
    EXPECT_TRUE(made.bankHasPoints);
    EXPECT_TRUE(made.weakPoints.isEmpty());
    EXPECT_EQ(WeakPoints::text(made.weakPoints),
              QStringLiteral("还没有薄弱考点：考点的题答满5次、有答错后列在这里"));
}

// Two units whose sections carry the unit's name and interleave by their own
// order numbers: the report walks the tree, unit by unit, and names each
// section by its own name.
TEST(StudyReportOutlineTest, ChaptersFollowTheTreeUnderTheirUnitByTheirOwnNames)
{
    // Entries are id, name and parent id. The units hang under "0", chapters 11 and 12 under unit
    // 1, and 21 and 22 under unit 2, listed interleaved. The expected rows drop the unit name from
    // the front of a chapter name where it has one, and keep 22's own name as it is.
    const QList<ChapterNode> flat = {
        {QStringLiteral("1"), QStringLiteral("药学专业知识（一）"), QStringLiteral("0")},
        {QStringLiteral("2"), QStringLiteral("药学专业知识（二）"), QStringLiteral("0")},
        {QStringLiteral("11"), QStringLiteral("药学专业知识（一）第1章 药物"), QStringLiteral("1")},
        {QStringLiteral("21"), QStringLiteral("药学专业知识（二）第1章 解热"), QStringLiteral("2")},
        {QStringLiteral("12"), QStringLiteral("药学专业知识（一）第2章 剂型"), QStringLiteral("1")},
        {QStringLiteral("22"), QStringLiteral("第2章 抗菌"), QStringLiteral("2")},
    };
    StudyReportModel::BankOutline bank;
    bank.chapters = flat;
    // Each chapter gets one question whose id equals the chapter's id.
    for (const char* chapter : {"11", "12", "21", "22"})
        bank.questionChapters.append({QString::fromLatin1(chapter), QString::fromLatin1(chapter)});
    // Built straight from an outline with an empty first argument, so no store or DAO is involved.
    const StudyReport made = StudyReportModel::build({}, bank, QDate(2026, 12, 13));
    QStringList rows;
    for (const ChapterProgress& chapter : made.chapters)
        rows.append(chapter.unit + u'|' + chapter.name);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("药学专业知识（一）|第1章 药物"),
                                 QStringLiteral("药学专业知识（一）|第2章 剂型"),
                                 QStringLiteral("药学专业知识（二）|第1章 解热"),
                                 QStringLiteral("药学专业知识（二）|第2章 抗菌")}));
}

} // namespace
