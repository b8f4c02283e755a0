// The chapter list of 章节设置 on the main thread, without the bank: a table
// of 500 chapter rows with their ticks, in a window of a phone's size, from
// reloadData to the end of its paint; and the same list scrolled from top to
// bottom a wheel step at a time. Each figure is the median of 10 runs.
#include "platform/InterfaceFont.h"
#include "platform/TableView.h"
#include "records/CategoryDTO.h"
#include "screens/CategorySetCell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kChapters = 500;

class Chapters : public TableViewDataSource {
public:
    Chapters()
    {
        for (int id = 1; id <= kChapters; ++id) {
            auto chapter = std::make_shared<CategoryDTO>();
            chapter->categoryId = QString::number(id);
            chapter->categoryName = QStringLiteral("第%1章 解表药与清热药").arg(id);
            chapter->bSelect = id % 3 != 0;
            m_chapters.append(chapter);
        }
    }
    int numberOfRows(TableView*, int) override { return int(m_chapters.size()); }
    TableViewCell* cellForRow(TableView* table, int, int row) override
    {
        auto* cell =
            static_cast<CategorySetCell*>(table->dequeueReusableCell(QStringLiteral("cellID")));
        if (!cell)
            cell = new CategorySetCell(table);
        cell->setCellItem(m_chapters.at(row));
        return cell;
    }

private:
    QList<CategoryDTOPtr> m_chapters;
};

// A window as the screen shows the list in: below the bars, above the tab bar.
struct ChapterWindow {
    ChapterWindow() : table(new TableView(TableView::Style::Grouped, &window))
    {
        window.resize(320, 568);
        table->setGeometry(0, 64, 320, 455);
        table->setDataSource(&chapters);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
    }
    Chapters chapters;
    QWidget window;
    TableView* table;
    bool exposed = false; // paints reach the window only once it is exposed
};

double elapsedMs(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// A fresh screen's first reload, as a tap on 章节设置 makes it.
void BM_ChapterListReload(benchmark::State& state)
{
    for (auto _ : state) {
        ChapterWindow shown;
        if (!shown.exposed) {
            state.SkipWithError("the window was never exposed");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        shown.table->reloadData();
        shown.table->repaint();
        state.SetIterationTime(elapsedMs(clock) / 1000);
        state.counters["rows_made"] = double(shown.table->findChildren<TableViewCell*>().size());
    }
}
BENCHMARK(BM_ChapterListReload)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Top to bottom by the wheel, painting after every step.
void BM_ChapterListScrollThrough(benchmark::State& state)
{
    for (auto _ : state) {
        ChapterWindow shown;
        if (!shown.exposed) {
            state.SkipWithError("the window was never exposed");
            break;
        }
        shown.table->reloadData();
        shown.table->repaint();
        const QPoint centre = shown.table->rect().center();
        int steps = 0;
        QElapsedTimer clock;
        clock.start();
        while (shown.table->contentOffset() != shown.table->maximumOffset()) {
            QWheelEvent wheel(centre, shown.table->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(shown.table, &wheel);
            shown.table->repaint();
            ++steps;
        }
        state.SetIterationTime(elapsedMs(clock) / 1000);
        state.counters["wheel_steps"] = steps;
        state.counters["rows_made"] = double(shown.table->findChildren<TableViewCell*>().size());
    }
}
BENCHMARK(BM_ChapterListScrollThrough)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("ORVANE_HOME", home.path().toUtf8());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InterfaceFont::apply();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
