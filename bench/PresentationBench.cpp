// Question presentation timings, each beside a baseline in the same run:
// laying out a 1,000-character stem with three pictures at 300 points (beside
// one QTextLayout of the same text), and stepping to the next question on the
// practice screen, a 12-option question with a long stem (beside plain
// word-wrapped labels with the same texts).
#include "bank/DatabaseManager.h"
#include "engine/ExamModel.h"
#include "platform/Animations.h"
#include "platform/NavigationController.h"
#include "platform/TextMeasure.h"
#include "platform/Window.h"
#include "presentation/DSURLView.h"
#include "presentation/QuestionViewController.h"
#include "session/Session.h"
#include "shell/AppDelegate.h"
#include "tests/support/LiteralBreaking.h"
#include "tools/BankDatabase.h"
#include "workspace/AppFolders.h"
#include "workspace/Configuration.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QString longStem()
{
    const QString sentence = QStringLiteral(
        "患者，男，45岁。发热恶寒，头身疼痛，无汗而喘，舌苔薄白，脉浮紧。Fever without sweating. ");
    QString text;
    int pictures = 0;
    while (text.size() < 1000) {
        text += sentence;
        if (pictures < 3 && text.size() > 250 * (pictures + 1)) {
            text += QStringLiteral("[fig%1.png]").arg(++pictures);
        }
    }
    return text.left(1000);
}

QFont questionFont()
{
    QFont font;
    font.setPixelSize(14);
    return font;
}

void BM_LayOutLongStem(benchmark::State& state)
{
    const QString text = longStem();
    QWidget parent;
    int measurements = 0;
    for (auto _ : state) {
        auto* view = new DSURLView(&parent);
        view->setTextFont(questionFont());
        view->frameWidth = 300;
        view->sourceText = text;
        view->layoutURLViewWithElements(DSURLView::splitStringByUrl(text));
        measurements = view->measurementCount();
        benchmark::DoNotOptimize(view->bottom());
        delete view;
    }
    // What the rule as written measures for the same runs.
    auto* literal = new DSURLView(&parent);
    literal->setTextFont(questionFont());
    literal->frameWidth = 300;
    for (const DSStyleString& run : DSURLView::splitStringByUrl(text)) {
        if (run.isUrl == DSStyleString::kText)
            literalBreak(*literal, 300, run.string);
    }
    state.counters["measurements"] = measurements;
    state.counters["literal_measurements"] = literal->measurementCount();
}
BENCHMARK(BM_LayOutLongStem)->Unit(benchmark::kMillisecond);

void BM_LayOutBaseline_OneTextLayout(benchmark::State& state)
{
    const QString text = longStem();
    for (auto _ : state)
        benchmark::DoNotOptimize(TextMeasure::measure(text, questionFont(), 300).size);
}
BENCHMARK(BM_LayOutBaseline_OneTextLayout)->Unit(benchmark::kMillisecond);

// A bank of 40 questions of 12 options with long stems, practised on a real screen.
struct Practice {
    Practice()
    {
        Animations::setInstant(true);
        session = std::make_shared<Session>(
            QStringLiteral("bench"), Session::Device{AppFolders::documents(), AppFolders::caches(),
                                                     Configuration::bankPassphrase(), nullptr});
        session->dbModel().saveCurrentDBPath(QStringLiteral("bench_bank"));
        // Installed as a download is; the session's manager makes the account's copy from it.
        const QString installed = session->installedDBPath();
        QDir().mkpath(QFileInfo(installed).absolutePath());
        BankContent bank;
        bank.types.push_back({QStringLiteral("1"), QStringLiteral("A1型题")});
        bank.chapters.push_back(
            {QStringLiteral("1"), QStringLiteral("章"), QStringLiteral("0"), QStringLiteral("1")});
        bank.groups.push_back(
            {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QString()});
        for (int q = 1; q <= 40; ++q) {
            const QString id = QString::number(q);
            bank.questions.push_back({id, QStringLiteral("1"), longStem().left(400),
                                      QStringLiteral("A"), QStringLiteral("解析"), id, QString(),
                                      QString(), QString(), QString()});
            for (int o = 0; o < 12; ++o)
                bank.options.push_back({id, QString(QChar(u'A' + o)),
                                        QStringLiteral("选项内容较长的一个备选答案 %1").arg(o)});
        }
        QFile::remove(installed);
        const QString error = BankDatabase::write(bank, installed, Configuration::bankPassphrase());
        if (!error.isEmpty())
            qFatal("cannot write the bank: %s", qPrintable(error));
        session->databaseManager().closeDataBase();
        session->databaseManager().openDataBase();
        // The run's list first, as a chapter's; then the screen on it, as the
        // app makes one, stepping as random practice does (nothing is marked).
        std::unique_ptr<ExamModel> run = session->makeRun();
        ExamModel& model = *run;
        model.setQuestionModel(PracticeMode::ChapterPractice);
        model.setCategortID(QStringLiteral("1"));
        QEventLoop loop;
        QObject::connect(&model, &ExamModel::over, &loop, &QEventLoop::quit);
        model.getQuestion(1);
        loop.exec();
        model.setQuestionModel(PracticeMode::RandomPractice);
        screen = new QuestionViewController(session, std::move(run));
        window.setRootViewController(new NavigationController(screen));
        window.show();
        // The first question is shown once the screen is laid out at its width.
        const QDeadlineTimer deadline(10000);
        while (!screen->currentQView() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    AppDelegate app;
    std::shared_ptr<Session> session;
    Window window;
    QuestionViewController* screen;
};

// Set by a benchmark that found nothing to measure: the run then fails.
bool g_measuredNothing = false;

void measuredNothing(benchmark::State& state, const char* why)
{
    g_measuredNothing = true;
    state.SkipWithError(why);
}

// Made on first use and gone before the application object (main resets it).
std::unique_ptr<Practice> g_practice;

Practice& practice()
{
    if (!g_practice)
        g_practice = std::make_unique<Practice>();
    return *g_practice;
}

void BM_NextQuestion(benchmark::State& state)
{
    Practice& p = practice();
    if (p.screen->model().questionArray().size() < 2 || !p.screen->currentQView()) {
        measuredNothing(state, "the practice screen shows no question to step from");
        return;
    }
    qint64 turns = 0;
    for (auto _ : state) {
        if (p.screen->nextBtnAction()) {
            ++turns;
        } else {
            state.PauseTiming();
            p.screen->model().setCurrentIndex(0);
            state.ResumeTiming();
        }
    }
    // A turn that shows nothing measures nothing.
    if (turns == 0 || !p.screen->currentQView())
        measuredNothing(state, "no question was shown");
    state.counters["turns"] = double(turns);
}
BENCHMARK(BM_NextQuestion)->Unit(benchmark::kMillisecond);

void BM_NextQuestionBaseline_PlainLabels(benchmark::State& state)
{
    QWidget page;
    page.resize(320, 568);
    const QString stem = longStem().left(400);
    for (auto _ : state) {
        auto* body = new QWidget(&page);
        auto* label = new QLabel(stem, body);
        label->setWordWrap(true);
        label->setFont(questionFont());
        label->setFixedWidth(300);
        int y = label->heightForWidth(300);
        for (int o = 0; o < 12; ++o) {
            auto* option = new QLabel(
                QStringLiteral("%1.选项内容较长的一个备选答案 %2").arg(QChar(u'A' + o)).arg(o),
                body);
            option->setWordWrap(true);
            option->setFont(questionFont());
            option->setGeometry(40, y, 250, option->heightForWidth(250));
            y += option->height() + 31;
        }
        benchmark::DoNotOptimize(y);
        delete body;
    }
}
BENCHMARK(BM_NextQuestionBaseline_PlainLabels)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("ORVANE_HOME", home.path().toUtf8());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_practice.reset();
    benchmark::Shutdown();
    return g_measuredNothing ? 1 : 0;
}
