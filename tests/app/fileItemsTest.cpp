// The windows of a file's items beyond its fields: the chapters, every tag item, the synced
// lyrics and where a player is in them.

#include "app/itemTableWindow.h"
#include "app/plainText.h"
#include "app/playPosition.h"
#include "app/registeredDefaults.h"
#include "app/syncedLyricsView.h"
#include "appFakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {

NMBStringRef text(const char* utf8) { return fromQString(QString::fromUtf8(utf8)); }

struct WindowWithExtras {
    explicit WindowWithExtras(const QVariantMap& stored = {})
        : app(stored, nullptr, std::make_unique<ExtrasFileWorker>(&extras))
    {
    }
    void show(const char* fixture)
    {
        app.controller->updateValuesForNewPath(fromQString(kFixtures + QLatin1String(fixture)));
    }
    template <class Widget> Widget* mainControl(const char* name) const
    {
        auto* widget = app.controller->mainWindow()->findChild<Widget*>(QLatin1String(name));
        if (!widget) qFatal("no control %s", name);
        return widget;
    }

    recordExtras extras;
    ControllerUnderTest app;
};

QStringList shownRows(const ItemTableWindow& window)
{
    const QAbstractItemModel* shown = window.shownRows();
    QStringList rows;
    for (int row = 0; row < shown->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < shown->columnCount(); ++column)
            cells << shown->index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace

class FileItemsTest : public QObject {
    Q_OBJECT

private slots:
    void theButtonsShowOnlyForAFileWithChaptersOrTags()
    {
        WindowWithExtras window;
        window.app.controller->mainWindow()->show();
        auto* chapters = window.mainControl<QPushButton>("chaptersButton");
        auto* tags = window.mainControl<QPushButton>("allTagsButton");
        window.show("moov-first.m4a");
        QVERIFY(!chapters->isVisible());
        QVERIFY(!tags->isVisible());

        window.extras.chapters.push_back({0, 1000, text("Intro")});
        window.show("stereo-16bit.aiff");
        QVERIFY(chapters->isVisible());
        QVERIFY(!tags->isVisible());

        window.extras.chapters.clear();
        window.extras.tags.push_back({text("TIT2"), text("Café")});
        window.show("moov-first.m4a");
        QVERIFY(!chapters->isVisible());
        QVERIFY(tags->isVisible());
        tags->click();
        QVERIFY(window.app.controller->tagsWindow()->isVisible());
        QCOMPARE(shownRows(*window.app.controller->tagsWindow()), QStringList{"TIT2|Café"});
    }

    void chaptersAreListedWithTheirStartTimes()
    {
        WindowWithExtras window;
        window.extras.chapters = {{0, 61000, text("Opening")}, {61000, std::nullopt, NMBStringRef()},
            {3723456, std::nullopt, text("Late <b>one</b>")}};
        window.show("moov-first.m4a");
        QCOMPARE(shownRows(*window.app.controller->chaptersWindow()),
            (QStringList{"0:00.000|Opening", "1:01.000|", "1:02:03.456|Late <b>one</b>"}));
    }

    // A value is one line in its cell and plain text; copying gives the whole value.
    void rowsAreCopiedWholeAsTabSeparatedLines()
    {
        WindowWithExtras window;
        const QString longValue = QStringLiteral("x").repeated(int(kShownTextLimit) + 10);
        window.extras.tags = {{text("COMMENT"), text("two\nlines")}, {text("TITLE"), text("<i>Song</i>")},
            {text("LYRICS"), fromQString(longValue)}};
        window.show("moov-first.m4a");
        ItemTableWindow* tags = window.app.controller->tagsWindow();
        tags->show();
        const QStringList rows = shownRows(*tags);
        QCOMPARE(rows.at(0), QStringLiteral("COMMENT|two lines"));
        QCOMPARE(rows.at(1), QStringLiteral("TITLE|<i>Song</i>"));
        QVERIFY(rows.at(2).size() < longValue.size());

        auto* table = tags->findChild<QTableView*>(QStringLiteral("itemTable"));
        table->setFocus();
        table->selectRow(2);
        table->selectionModel()->select(
            table->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keySequence(table, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(),
            QStringLiteral("COMMENT\ttwo\nlines\nLYRICS\t") + longValue + QLatin1Char('\n'));
    }

    void typingFiltersTheRows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("count");
        QTest::newRow("a key, any case") << "tsrc" << QStringList{"TSRC|GBAYE0000001"} << "1 of 3 shown";
        QTest::newRow("a value") << "ZOE" << QStringList{"TPE1|Zoe Müller", "TPE2|zoe & Co"} << "2 of 3 shown";
        QTest::newRow("nothing matches") << "qqq" << QStringList{} << "0 of 3 shown";
    }

    void typingFiltersTheRows()
    {
        QFETCH(QString, typed);
        WindowWithExtras window;
        window.extras.tags = {
            {text("TPE1"), text("Zoe Müller")}, {text("TSRC"), text("GBAYE0000001")}, {text("TPE2"), text("zoe & Co")}};
        window.show("moov-first.m4a");
        ItemTableWindow* tags = window.app.controller->tagsWindow();
        tags->show();
        QVERIFY(QTest::qWaitForWindowExposed(tags));
        // Typed into the table itself: the filter field takes it.
        auto* table = tags->findChild<QTableView*>(QStringLiteral("itemTable"));
        table->setFocus();
        QTest::keyClicks(table, typed);
        QCOMPARE(tags->findChild<QLineEdit*>(QStringLiteral("filterField"))->text(), typed);
        QFETCH(QStringList, rows);
        QCOMPARE(shownRows(*tags), rows);
        QTEST(tags->findChild<QLabel*>(QStringLiteral("itemCountLabel"))->text(), "count");
        // Copy takes what the filter shows.
        QCOMPARE(tags->selectedRowsText().count(QLatin1Char('\n')), rows.size());
        tags->findChild<QLineEdit*>(QStringLiteral("filterField"))->clear();
        QCOMPARE(tags->findChild<QLabel*>(QStringLiteral("itemCountLabel"))->text(), QStringLiteral("3 of 3 shown"));
    }

    // The windows make their controls when they first show: the place they were left in must
    // hold all the same.
    void theItemWindowsOpenWhereTheyWereLeft()
    {
        QVariantMap stored;
        {
            ControllerUnderTest first;
            for (ItemTableWindow* window : {first.controller->chaptersWindow(), first.controller->tagsWindow()}) {
                window->show();
                window->resize(window == first.controller->tagsWindow() ? QSize(610, 330) : QSize(300, 260));
                window->close();
            }
            for (const char* key : {"geometry/chaptersWindow", "geometry/tagsWindow"})
                stored.insert(QLatin1String(key), first.defaults->valueForKey(QLatin1String(key)));
        }
        ControllerUnderTest second(stored);
        second.controller->chaptersWindow()->show();
        second.controller->tagsWindow()->show();
        QCOMPARE(second.controller->chaptersWindow()->size(), QSize(300, 260));
        QCOMPARE(second.controller->tagsWindow()->size(), QSize(610, 330));
    }

    void theCoverViewStepsThroughEveryPicture()
    {
        WindowWithExtras window;
        window.app.controller->mainWindow()->show();
        // The fixture's own cover is the second of three.
        window.extras.pictures = {{4, text("back"), fourCharCode("PNGf"), 12345, 300, 300},
            {3, {}, fourCharCode("JPEG"), 392, 64, 48}, {8, text("band"), fourCharCode("GIFf"), 1000, 0, 0}};
        window.show("moov-first.m4a");
        auto* cover = window.mainControl<QLabel>("fileIconField");
        auto* caption = window.mainControl<QLabel>("coverCaptionLabel");
        auto* next = window.mainControl<QAbstractButton>("coverNextButton");
        auto* previous = window.mainControl<QAbstractButton>("coverPreviousButton");
        QVERIFY(next->isVisible() && previous->isVisible() && caption->isVisible());
        QCOMPARE(caption->text(), QStringLiteral("2 of 3: front cover\n64 x 48, JPEG, 0.4 KB"));
        QVERIFY(cover->property("showsCover").toBool());
        next->click();
        QCOMPARE(caption->text(), QStringLiteral("3 of 3: artist\nGIF, 1.0 KB\n(only the cover is shown)"));
        QVERIFY(!cover->property("showsCover").toBool());
        QCOMPARE(cover->accessibleDescription(), caption->text());
        // Keys on the picture, round from the last to the first and back.
        cover->setFocus();
        QTest::keyClick(cover, Qt::Key_Right);
        QVERIFY(caption->text().startsWith(QLatin1String("1 of 3: back cover\n300 x 300, PNG, 12.1 KB")));
        QTest::keyClick(cover, Qt::Key_Left);
        QTest::keyClick(cover, Qt::Key_Left);
        QVERIFY(caption->text().startsWith(QLatin1String("2 of 3")));
        QVERIFY(cover->property("showsCover").toBool());

        // One picture: nothing to step through.
        window.extras.pictures.resize(1);
        window.show("stereo-16bit.aiff");
        QVERIFY(!next->isVisible() && !previous->isVisible() && !caption->isVisible());
    }

    void syncedLyricsShowWithTheirTimesInPlaceOfThePlainOnes()
    {
        WindowWithExtras window;
        window.extras.syncedLyrics = {{0, text("\nFirst line")}, {12340, text("Second <b>line</b>")}};
        window.show("moov-first.m4a");
        window.app.controller->showLyrics();
        QWidget* lyrics = window.app.controller->lyricsWindow();
        auto* table = lyrics->findChild<QTableWidget*>(QStringLiteral("syncedLyricsTable"));
        QVERIFY(table->isVisible());
        QVERIFY(!lyrics->findChild<QWidget*>(QStringLiteral("lyricsText"))->isVisible());
        QVERIFY(!lyrics->findChild<QWidget*>(QStringLiteral("noLyricsLabel"))->isVisible());
        QVERIFY(window.mainControl<QPushButton>("lyricsButton")->isEnabled());
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("0:00.000"));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("First line"));
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("0:12.340"));
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("Second <b>line</b>"));

        // A file without them shows its own state again.
        window.extras.syncedLyrics.clear();
        window.show("stereo-16bit.aiff");
        QVERIFY(!table->isVisible());
        QCOMPARE(table->rowCount(), 0);
    }

    void theLineSungNowIsMarkedWhileAPlayerPlaysTheFile_data()
    {
        QTest::addColumn<bool>("following");
        QTest::addColumn<QString>("played");
        QTest::addColumn<bool>("tellsPosition");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<int>("marked");
        QTest::newRow("the file shown") << true << "moov-first.m4a" << true << false << 1;
        QTest::newRow("not following") << false << "moov-first.m4a" << true << false << -1;
        QTest::newRow("the player went on to another file") << true << "stereo-16bit.aiff" << true << false << -1;
        QTest::newRow("a player that tells no position") << true << "moov-first.m4a" << false << false << -1;
        QTest::newRow("stopped") << true << "moov-first.m4a" << true << true << -1;
    }

    void theLineSungNowIsMarkedWhileAPlayerPlaysTheFile()
    {
        QFETCH(bool, following);
        QFETCH(QString, played);
        WindowWithExtras window({{settingKeys::syncKind, syncKindPlayerTrack},
            {settingKeys::finderSync, following ? QStringLiteral("1") : QStringLiteral("0")}});
        window.extras.syncedLyrics = {{0, text("one")}, {12000, text("two")}, {30000, text("three")}};
        window.show("moov-first.m4a");
        FakePlayer& player = *window.app.player;
        player.play(fromQString(kFixtures + played));
        QFETCH(bool, stopped);
        player.stopped = stopped;
        // Paused at 12.5 s, so that the line stays put.
        QFETCH(bool, tellsPosition);
        if (tellsPosition) player.position = HeardPosition{12500000, 1.0, false, monotonicMs()};
        window.app.controller->updateSelection();
        // The other file is not read here: the position must be the shown file's.
        if (following && played == QLatin1String("stereo-16bit.aiff"))
            window.app.controller->updateValuesForNewPath(fromQString(kFixtures + QStringLiteral("moov-first.m4a")));
        window.app.controller->showLyrics();
        auto* table =
            window.app.controller->lyricsWindow()->findChild<QTableWidget*>(QStringLiteral("syncedLyricsTable"));
        QFETCH(int, marked);
        if (marked >= 0) {
            QTRY_COMPARE(markedSyncedLine(table), marked);
        } else {
            QTest::qWait(3 * AppController::kPositionIntervalMilliseconds);
            QCOMPARE(markedSyncedLine(table), -1);
        }
        // Closed, the window marks nothing: it is filled afresh when it opens.
        window.app.controller->lyricsWindow()->close();
        QTRY_COMPARE(markedSyncedLine(table), -1);
    }

    void theMarkedLineMovesAlone()
    {
        QTableWidget table(0, 2);
        fillSyncedLyrics(&table, {{0, text("a")}, {1000, text("b")}, {2000, text("c")}});
        QCOMPARE(markedSyncedLine(&table), -1);
        markSyncedLine(&table, 1);
        QCOMPARE(markedSyncedLine(&table), 1);
        QVERIFY(table.item(1, 1)->font().bold());
        markSyncedLine(&table, 2);
        QVERIFY(!table.item(1, 1)->font().bold());
        QVERIFY(table.item(2, 0)->font().bold());
        markSyncedLine(&table, -1);
        QVERIFY(!table.item(2, 0)->font().bold());
        QCOMPARE(markedSyncedLine(&table), -1);
    }

    void theLineSungAtATime_data()
    {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<int>("line");
        QTest::newRow("before the first") << qint64(499) << -1;
        QTest::newRow("at the first") << qint64(500) << 0;
        QTest::newRow("between") << qint64(2999) << 0;
        QTest::newRow("a line stored out of order") << qint64(3000) << 2;
        QTest::newRow("after the last") << qint64(90000) << 1;
        QTest::newRow("negative") << qint64(-5) << -1;
    }

    void theLineSungAtATime()
    {
        const std::vector<recordSyncedLine> lines{{500, text("a")}, {8000, text("c")}, {3000, text("b")}};
        QFETCH(qint64, positionMs);
        QTEST(syncedLineAt(lines, positionMs), "line");
    }

    void thePositionIsCarriedForwardWhilePlaying_data()
    {
        QTest::addColumn<qint64>("positionUs");
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<qint64>("nowMs");
        QTest::addColumn<qint64>("expectedMs");
        // Heard at 10,000 ms on the window's clock.
        QTest::newRow("playing") << qint64(5000000) << 1.0 << true << qint64(10250) << qint64(5250);
        QTest::newRow("paused") << qint64(5000000) << 1.0 << false << qint64(13000) << qint64(5000);
        QTest::newRow("twice as fast") << qint64(5000000) << 2.0 << true << qint64(10500) << qint64(6000);
        QTest::newRow("a rate of zero counts as one") << qint64(0) << 0.0 << true << qint64(10100) << qint64(100);
        QTest::newRow("not a number") << qint64(0) << qQNaN() << true << qint64(10100) << qint64(100);
        QTest::newRow("negative position") << qint64(-3000000) << 1.0 << false << qint64(10000) << qint64(0);
        QTest::newRow("clock behind the answer") << qint64(1000) << 1.0 << true << qint64(9000) << qint64(1);
    }

    void thePositionIsCarriedForwardWhilePlaying()
    {
        QFETCH(qint64, positionUs);
        QFETCH(double, rate);
        QFETCH(bool, playing);
        QFETCH(qint64, nowMs);
        const HeardPosition heard{positionUs, rate, playing, 10000};
        QTEST(qint64(positionNowMs(heard, nowMs)), "expectedMs");
    }

    void playTimes_data()
    {
        QTest::addColumn<qulonglong>("ms");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << qulonglong(0) << "0:00.000";
        QTest::newRow("under a minute") << qulonglong(59999) << "0:59.999";
        QTest::newRow("minutes") << qulonglong(754321) << "12:34.321";
        QTest::newRow("an hour") << qulonglong(3600000) << "1:00:00.000";
        QTest::newRow("a day") << qulonglong(90061007) << "25:01:01.007";
    }

    void playTimes()
    {
        QFETCH(qulonglong, ms);
        QTEST(playTimeText(ms), "shown");
    }
};

QTEST_MAIN(FileItemsTest)
#include "fileItemsTest.moc"
