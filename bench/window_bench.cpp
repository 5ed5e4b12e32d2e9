// Times the window as its user meets it, in one process: an analysis from the click on its menu item to the
// window painted with the new table, and a sort of the ring table by each column from the click on the header
// to the table painted anew. Prints one markdown table of the median, least and most of each case.
//   window_bench IMAGE RUNS   (the image is analysed with "Log only first RIT" unchecked)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "app/main_window.h"
#include "app/qt_ui.h"
#include "core/session.h"
#include "views/qt/ring_table_view.h"

namespace {

using tonvale::Ui;

// The analyse dialog answered with the image; everything else as the window's own Ui does it.
class ChosenImageUi final : public Ui {
public:
    ChosenImageUi(Ui& window, std::string image) : window_(window), image_(std::move(image)) {}
    std::optional<std::string> ChooseFile(const std::string&, int) override { return image_; }
    std::optional<std::string> ChooseFolder(const std::string&) override { return std::nullopt; }
    std::optional<std::string> ChooseSaveFile(const std::string&, const std::string&) override { return std::nullopt; }
    void Pump() override { window_.Pump(); }
    void ShowError(const std::string& message) override { std::fprintf(stderr, "window_bench: %s\n", message.c_str()); }
    void OfferOpenPatch(const std::string&) override {}

private:
    Ui& window_;
    std::string image_;
};

// Milliseconds of each run of `work`, each begun after `prepare`.
std::vector<double> Timed(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        prepare();
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times;
}

void PrintRow(const std::string& what, const std::vector<double>& sorted) {
    std::printf("| %s | %.1f | %.1f | %.1f |\n", what.c_str(), sorted[sorted.size() / 2], sorted.front(),
                sorted.back());
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_bench IMAGE RUNS\n");
        return 2;
    }
    const std::string image = argv[1];
    const int runs = std::max(1, std::atoi(argv[2]));
    QApplication application(argc, argv);
    tonvale::Session session;
    session.options.CheckFistRIT = false;
    tonvale::MainWindow window(session);
    ChosenImageUi ui(window.OwnUi(), image);
    window.SetUi(&ui);
    window.show();
    QApplication::processEvents();

    QMenuBar* bar = window.menuBar();
    auto* analyze = window.findChild<QAction*>(QStringLiteral("extract1"));
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    auto* table = window.findChild<tonvale::RingTableView*>(QStringLiteral("RTable"));
    const auto clickAnalyse = [&] {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(analyze).center());
        window.repaint();
    };

    const std::vector<double> analyses = Timed(runs, [] {}, clickAnalyse);
    std::printf("| window, %d table rows, %d runs | median [ms] | min [ms] | max [ms] |\n|:---|---:|---:|---:|\n",
                session.table.RowCount() - 1, runs);
    PrintRow("analysis, click to painted", analyses);

    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
    QApplication::processEvents();
    QHeaderView* header = table->horizontalHeader();
    const auto clickHeader = [&](int column) {
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
        table->viewport()->repaint();
    };
    const char* const names[] = {"number", "id", "type", "RIT", "link", "offset", "size"};
    for (int column = 0; column < 7; ++column) {
        // Each timed sort starts from the order another column left, as a user's clicks do.
        PrintRow(std::string("sort by ") + names[column] + ", click to painted",
                 Timed(runs, [&] { clickHeader((column + 1) % 7); }, [&] { clickHeader(column); }));
    }
    return 0;
}
