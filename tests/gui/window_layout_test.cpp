// The window's fixed furniture: the menu bar, the table's popup, the table's columns and rows, the exit prompt.
#include <algorithm>
#include <utility>

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "app/exit_prompt.h"
#include "tests/gui/gui_suites.h"
#include "tests/gui/window_fixture.h"
#include "views/qt/ring_table_view.h"

namespace tonvale::testing {
namespace {

// Each action's object name, caption (its mnemonic marked by "&") and shortcut, in order; a separator as "-".
QStringList NamesAndCaptions(const QList<QAction*>& actions) {
    QStringList items;
    for (const QAction* action : actions) {
        if (action->isSeparator()) {
            items.append(QStringLiteral("-"));
            continue;
        }
        // An action "extract1" captioned "&analize" with Ctrl+O becomes "extract1 &analize
        // Ctrl+O". Without a shortcut nothing follows the caption, not even a space.
        QString item = action->objectName() + QLatin1Char(' ') + action->text();
        if (!action->shortcut().isEmpty()) item += QLatin1Char(' ') + action->shortcut().toString();
        items.append(item);
    }
    return items;
}

// While it lives, `family` is drawn in `face` alone.
class FaceInstead {
public:
    FaceInstead(QString family, const QString& face) : family_(std::move(family)), saved_(QFont::substitutes(family_)) {
        // Existing substitutes are removed first, since an inserted one would otherwise only join
        // the list and an earlier face could still win.
        QFont::removeSubstitutions(family_);
        QFont::insertSubstitution(family_, face);
    }
    ~FaceInstead() {
        // The substitution table belongs to the whole application, so the face put in must come
        // out before the saved list returns, or later tests would be laid out with it.
        QFont::removeSubstitutions(family_);
        QFont::insertSubstitutions(family_, saved_);
    }
    FaceInstead(const FaceInstead&) = delete;
    FaceInstead& operator=(const FaceInstead&) = delete;

private:
    // Must stay declared before saved_: members are initialised in this order, and saved_ is
    // looked up by family_ because the constructor's parameter has been moved from by then.
    QString family_;
    QStringList saved_;
};

// Checks the window's layout through the widgets' properties and geometry rather than painted
// pixels. Every test starts a fixture of its own, so none depends on what another did to the
// window. Qt Test pairs a slot with the one of the same name ending in _data and runs it once for
// each row that one adds.
class WindowLayoutTest final : public QObject {
    Q_OBJECT

private slots:
    void menusHoldTheirItemsWithoutSubmenus_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("menu bar") << QStringLiteral("MainMenu1")
                                  << QStringList{QStringLiteral("compress1 &compress Ctrl+P"),
                                                 QStringLiteral("extract1 &analize Ctrl+O"),
                                                 QStringLiteral("quit1 &quit Ctrl+Q"), QStringLiteral("patch1 pa&tch")};
        QTest::newRow("patch menu") << QStringLiteral("PatchMenu")
                                    << QStringList{QStringLiteral("checkpatch1 &check... Ctrl+K"),
                                                   QStringLiteral("oldbytes1 add &old bytes..."),
                                                   QStringLiteral("applypatch1 &apply to a copy..."),
                                                   QStringLiteral("undopatch1 &undo from a patched copy...")};
        // The Space of play1 is part of its caption, after a tab, and not a shortcut of the
        // action; hence the tab in the expected text where the other keys follow a space.
        QTest::newRow("popup") << QStringLiteral("PopupMenu1")
                               << QStringList{QStringLiteral("celltoclipboard1 &cell to clipboard"),
                                              QStringLiteral("-"), QStringLiteral("savethis1 save &this"),
                                              QStringLiteral("saveall1 save &all"), QStringLiteral("-"),
                                              QStringLiteral("play1 &play\tSpace"),
                                              QStringLiteral("replacewithsound1 &replace with a sound...")};
    }
    // The menu bar's three commands start at once; only the patch item opens a menu, and no menu goes deeper.
    void menusHoldTheirItemsWithoutSubmenus() {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        WindowFixture fixture;
        fixture.Start();
        // Looked up as a plain QWidget because the rows name both a menu bar and menus; actions()
        // gives the items of either in their order.
        auto* owner = fixture.Window().findChild<QWidget*>(menu);
        QVERIFY(owner != nullptr);
        const QList<QAction*> actions = owner->actions();
        QCOMPARE(NamesAndCaptions(actions), items);
        // Comparing the two conditions fails both when another item has a menu and when patch1 has
        // none. In the rows for the patch menu and the popup no item is called patch1, so there no
        // item may have one.
        for (const QAction* action : actions)
            QCOMPARE(action->menu() != nullptr, action->objectName() == QStringLiteral("patch1"));
    }

    void tableColumnsHaveTheirWidthsAndRowsFifteenPixels() {
        WindowFixture fixture;
        fixture.session.options.MinNumRing = "10";
        fixture.ui.files.push_back(ToText(WriteRitImage(fixture.work / "ff.bin", 12)));
        fixture.Start();
        fixture.ClickMenu("extract1");
        auto* table = fixture.Find<RingTableView>("RTable");
        // The empty slots count as rows too: of the 12 entries, those at index 4 and 9 are empty.
        QCOMPARE(table->model()->rowCount(), 12);

        const QList<int> widths = {18, 19, 98, 91, 92, 95, 64};
        QList<int> shown;
        for (int column = 0; column < table->model()->columnCount(); ++column) shown.append(table->columnWidth(column));
        // Comparing whole lists also checks the number of columns, as a missing or extra one
        // changes the length.
        QCOMPARE(shown, widths);
        QCOMPARE(table->horizontalHeader()->height(), 15);
        for (int row = 0; row < table->model()->rowCount(); ++row) QCOMPARE(table->rowHeight(row), 15);
    }

    // A meter label stands at its place; where the face in use needs more room for its texts, the label grows
    // away from the edge its text is aligned to and keeps that edge, its top and its height.
    void meterLabelsKeepTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("right");
        const auto row = [](const char* name, QRect place, bool right) {
            QTest::newRow(name) << QString::fromLatin1(name) << place << right;
        };
        // QRect's right() is x + width - 1, so all four places end at 460: 425 + 36 - 1 for
        // Lstart, 441 + 20 - 1 for Label7. Only Label6 is held by its left edge, 417, and may grow
        // past 460.
        row("Lstart", {425, 0, 36, 13}, true);
        row("Lend", {425, 340, 36, 13}, true);
        row("Label6", {417, 150, 44, 13}, false);
        row("Label7", {441, 165, 20, 13}, true);
    }
    void meterLabelsKeepTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(bool, right);
        WindowFixture fixture;
        fixture.Start();
        auto* label = fixture.Window().findChild<QLabel*>(name);
        QVERIFY(label != nullptr);
        const QRect shown = label->geometry();
        QCOMPARE(shown.top(), place.top());
        QCOMPARE(shown.height(), place.height());
        // Only the edge the text is aligned to is compared. If Lstart needed 50 pixels, it would
        // reach from 411 to 460 and still pass, while a shift of its right edge would not.
        QCOMPARE(right ? shown.right() : shown.left(), right ? place.right() : place.left());
        QCOMPARE(bool(label->alignment() & Qt::AlignRight), right);
        QVERIFY(shown.width() >= place.width());
    }

    void exitPromptHoldsItsLabelsAndButtonsInPlace() {
        WindowFixture fixture;
        fixture.Start();
        // The prompt exists as a child of the window from the start, so its layout can be read
        // without offering a patch.
        auto* prompt = fixture.Find<ExitPrompt>("vkpExit");
        const auto label = [prompt](const char* text) -> QLabel* {
            for (QLabel* candidate : prompt->findChildren<QLabel*>())
                if (candidate->text() == QString::fromLatin1(text)) return candidate;
            return nullptr;
        };
        // Each text is looked up here before its label is used below: QVERIFY2 leaves the test on
        // a failure, so the comparisons never go through a null pointer.
        for (const char* text : {"?", "Do you want to", "open patch in V-Klay", "and close Tonvale?"})
            QVERIFY2(label(text) != nullptr, text);
        QCOMPARE(label("?")->geometry(), QRect(8, 8, 23, 44));
        // For the three lines only the position is fixed, 16 pixels apart, since their widths
        // depend on the face in use.
        QCOMPARE(label("Do you want to")->pos(), QPoint(48, 8));
        QCOMPARE(label("open patch in V-Klay")->pos(), QPoint(48, 24));
        QCOMPARE(label("and close Tonvale?")->pos(), QPoint(48, 40));

        auto* yes = prompt->findChild<QPushButton*>(QStringLiteral("Button1"));
        auto* no = prompt->findChild<QPushButton*>(QStringLiteral("Button2"));
        QVERIFY(yes != nullptr && no != nullptr);
        QCOMPARE(yes->text(), QStringLiteral("yes"));
        QCOMPARE(yes->geometry(), QRect(8, 64, 57, 20));
        QCOMPARE(no->text(), QStringLiteral("no"));
        QCOMPARE(no->geometry(), QRect(88, 64, 57, 20));
    }

    // In a face wider than the design's (the stand-in a machine without the design's faces may have), the
    // longest line would reach past the prompt's design width: the prompt widens, so that every line shows
    // whole with the margin the "?" keeps on the left, and the lines keep their places.
    void exitPromptShowsItsLinesWholeInAWiderFace() {
        // Declared before the fixture so that the window is built with the substitute in force and
        // is gone again before the old faces come back.
        const FaceInstead wide(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Mono"));
        WindowFixture fixture;
        fixture.Start();
        auto* prompt = fixture.Find<ExitPrompt>("vkpExit");
        prompt->Offer(QStringLiteral("ring_package.vkp"), QPoint(40, 40));
        QTRY_VERIFY(prompt->isVisible());
        const QList<QLabel*> labels = prompt->findChildren<QLabel*>();
        int right = 0;
        // right() is the last column inside the label, so 1 is added to get the first free one.
        for (const QLabel* label : labels) right = std::max(right, label->geometry().right() + 1);
        // Guards against a pass that proves nothing: if the substitute is missing or not used, the
        // lines may fit the design width anyway. A line starting at 48 must be more than 114
        // pixels wide to get past this.
        QVERIFY2(right > 162, "the face is not wider than the design's: nothing to show");
        for (const QLabel* label : labels) {
            // The 8 is the margin left of the "?": a line whose first free column is 170 needs a
            // prompt at least 178 wide.
            QVERIFY2(label->geometry().right() + 1 + 8 <= prompt->width(), qPrintable(label->text()));
            QCOMPARE(label->x(), label->text() == QStringLiteral("?") ? 8 : 48);
        }
    }
};

}  // namespace

// The test class is local to this source, so the suite list can reach it only through this
// function, as a QObject.
std::unique_ptr<QObject> MakeWindowLayoutTest() {
    return std::make_unique<WindowLayoutTest>();
}

}  // namespace tonvale::testing

#include "window_layout_test.moc"
