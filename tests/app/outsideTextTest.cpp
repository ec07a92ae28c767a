// Text that comes from a file, a path or a player, as the window shows it: never as markup,
// wherever it appears, never so long that laying it out stalls the window, and never widening it.

#include "app/elidedLabel.h"
#include "app/plainText.h"
#include "app/qtStrings.h"
#include "app/registeredDefaults.h"
#include "app/statusLine.h"
#include "appFakes.h"
#include "support/byteBuilders.h"

#include <QAccessible>
#include <QDialog>
#include <QDir>
#include <QGlyphRun>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QToolButton>
#include <QToolTip>

namespace {

// Each would show bold, load a local file or make a link if Qt took it for rich text; the last
// makes the renderer read /dev/zero until memory runs out.
const QString kMarkupTexts[] = {
    QStringLiteral(
        "<b>x</b> <img src=\"file:///usr/share/pixmaps/debian-logo.png\"> <a href=\"https://example.org/\">y</a>"),
    QStringLiteral("<img src=\"/dev/zero\" width=1>"),
};

template <class Widget> Widget* control(const QWidget* window, const char* name)
{
    auto* widget = window->findChild<Widget*>(QLatin1String(name));
    if (!widget) qFatal("no control %s", name);
    return widget;
}

// The characters that Qt paints for a text given in the format: rich text through the same
// parser that a tooltip or label uses, which only parses here (nothing is laid out or loaded).
QString paintedCharacters(const QString& text, Qt::TextFormat format)
{
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich) return text;
    return QTextDocumentFragment::fromHtml(text).toPlainText();
}

// A label's characters, without the mark of its mnemonic.
QString labelCharacters(const QLabel& label)
{
    QString shown = paintedCharacters(label.text(), label.textFormat());
    if (label.buddy())
        shown.replace(QLatin1String("&&"), QStringLiteral("\x01"))
            .remove(QLatin1Char('&'))
            .replace(QChar(1), QLatin1Char('&'));
    return shown;
}

// What the widget's tooltip shows when the pointer rests on it; only asked of a widget whose
// tooltip property (what Qt shows by itself) already holds no markup.
QString restingToolTip(QWidget* widget)
{
    QToolTip::hideText();
    QHelpEvent rest(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(widget, &rest);
    return QToolTip::isVisible() ? paintedCharacters(QToolTip::text(), Qt::AutoText) : QString();
}

Bytes lyricsFrame(std::string_view text)
{
    return id3Frame(3, "USLT", concat({Bytes{3}, Bytes{'e', 'n', 'g'}, Bytes{0}, Bytes(text.begin(), text.end())}));
}

// An MP3 file whose title, and lyrics unless told, are the text.
void writeSong(const QString& path, const QString& text, bool withLyrics = true)
{
    const std::string utf8 = text.toStdString();
    const Bytes title = id3Frame(3, "TIT2", id3Text(3, utf8));
    writeFile(path,
        concat({withLyrics ? id3Tag(3, {title, lyricsFrame(utf8)}) : id3Tag(3, {title}),
            fixtureBytes("cbr-128k-44100-stereo.mp3")}));
}

}  // namespace

class OutsideTextTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QToolTip::hideText(); }

    void markupInATagIsShownAsText_data()
    {
        QTest::addColumn<QString>("text");
        for (const QString& text : kMarkupTexts) QTest::newRow(qPrintable(text)) << text;
    }

    void markupInATagIsShownAsText()
    {
        QFETCH(QString, text);
        // Long enough to be elided, so that the value has a tooltip.
        const QString title = text + QStringLiteral(" and more words than any window has room for").repeated(4);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("song.mp3"));
        writeSong(path, title);
        ControllerUnderTest app;
        app.controller->mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.controller->mainWindow()));
        app.controller->updateValuesForNewPath(fromQString(path));

        auto* value = control<ElidedLabel>(app.controller->mainWindow(), "titleField");
        QCOMPARE(value->fullText(), title);
        QCOMPARE(value->textFormat(), Qt::PlainText);
        QVERIFY2(paintedCharacters(value->toolTip(), Qt::AutoText) == value->toolTip(), qPrintable(value->toolTip()));
        QCOMPARE(restingToolTip(value), title);

        app.controller->showLyrics();
        QCOMPARE(
            app.controller->lyricsWindow()->findChild<QPlainTextEdit*>(QStringLiteral("lyricsText"))->toPlainText(),
            title);
        QCOMPARE(app.controller->lyricsWindow()->windowTitle(), QStringLiteral("Lyrics — ") + title);
    }

    void markupInAPathIsShownAsText_data()
    {
        QTest::addColumn<QString>("text");
        for (const QString& text : kMarkupTexts) QTest::newRow(qPrintable(text)) << text;
        QTest::newRow("a folder in italics") << QStringLiteral("<i>Rock & Roll</i>");
        QTest::newRow("a name in bold") << QStringLiteral("<b>Rock & Roll<b> <u>Live");
    }

    // The text as the tail of the path, folders included where it holds slashes.
    void markupInAPathIsShownAsText()
    {
        QFETCH(QString, text);
        QTemporaryDir folder;
        const QString path = folder.path() + QLatin1Char('/') + text + QStringLiteral(".mp3");
        QVERIFY(QDir().mkpath(path.section(QLatin1Char('/'), 0, -2)));
        writeSong(path, QStringLiteral("Café Noir"));
        const QString name = path.section(QLatin1Char('/'), -1);
        ControllerUnderTest app;
        app.controller->mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.controller->mainWindow()));
        app.controller->updateValuesForNewPath(fromQString(path));

        auto* nameField = control<ElidedLabel>(app.controller->mainWindow(), "fileNameField");
        QCOMPARE(nameField->fullText(), name);
        QVERIFY2(paintedCharacters(nameField->toolTip(), Qt::AutoText) == nameField->toolTip(),
            qPrintable(nameField->toolTip()));
        QCOMPARE(restingToolTip(nameField), path);
        QCOMPARE(app.controller->mainWindow()->windowTitle(), QStringLiteral("Tunewell - ") + name);

        app.controller->mainWindow()->findChild<QAction*>(QStringLiteral("otherApplicationAction"))->trigger();
        auto* dialog = app.controller->mainWindow()->findChild<QDialog*>(QStringLiteral("otherApplicationDialog"));
        QVERIFY(dialog);
        const QList<QLabel*> captions = dialog->findChildren<QLabel*>();
        QCOMPARE(captions.size(), 1);
        QCOMPARE(labelCharacters(*captions.front()), QStringLiteral("Applications that open %1:").arg(name));
        dialog->reject();

        // The same name on the status line, once the file is gone.
        QVERIFY(QFile::remove(path));
        app.controller->updateSelection();
        auto* status = control<QLabel>(app.controller->mainWindow(), "statusLine");
        QCOMPARE(labelCharacters(*status), QStringLiteral("%1 was moved or deleted").arg(name));
        QVERIFY2(
            paintedCharacters(status->toolTip(), Qt::AutoText) == status->toolTip(), qPrintable(status->toolTip()));
    }

    // Every character of the title has a glyph in the fonts the field falls back to: none is
    // drawn as the empty box of a missing glyph.
    void emojiAndSymbolsInATagAreDrawn()
    {
        const QString title =
            QStringLiteral("Sonne \u2600\uFE0F \U0001F308 \u266B \u2713 \U0001F469\u200D\U0001F469\u200D\U0001F467");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("song.mp3"));
        writeSong(path, title, false);
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(path));
        auto* value = control<ElidedLabel>(app.controller->mainWindow(), "titleField");
        QCOMPARE(value->fullText(), title);

        QTextLayout layout(title, value->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        qsizetype glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QList<quint32> indexes = run.glyphIndexes();
            glyphs += indexes.size();
            QVERIFY2(!indexes.contains(0), qPrintable(run.rawFont().familyName()));
        }
        QVERIFY(glyphs > 0);

        // The name offered keeps the characters themselves.
        QMenu* renames = control<QToolButton>(app.controller->mainWindow(), "renamePopup")->menu();
        QVERIFY(renames && !renames->actions().isEmpty());
        QVERIFY2(renames->actions().front()->text().contains(title), qPrintable(renames->actions().front()->text()));
    }

    void aWindowTitleShowsItsBracketsAsTheyAre()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Live [*] Mix.mp3"));
        writeSong(path, QStringLiteral("Live [*] Mix"));
        ControllerUnderTest app;
        app.controller->mainWindow()->show();
        app.controller->updateValuesForNewPath(fromQString(path));
        // What the desktop and screen readers get: the title with Qt's modified mark taken out.
        QCOMPARE(QAccessible::queryAccessibleInterface(app.controller->mainWindow())->text(QAccessible::Name),
            QStringLiteral("Tunewell - Live [*] Mix.mp3"));
        QCOMPARE(QAccessible::queryAccessibleInterface(app.controller->lyricsWindow())->text(QAccessible::Name),
            QStringLiteral("Lyrics — Live [*] Mix"));
    }

    void aHugeTitleIsCutForTheScreenAndKeptForCopy()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("song.mp3"));
        // As long as an ID3 text may be, with its own ends to show that both stay in view.
        const QString title = QStringLiteral("Start") + QString(999'000, QLatin1Char('x')) + QStringLiteral("End");
        writeSong(path, title, false);
        ControllerUnderTest app;
        app.controller->mainWindow()->show();
        app.controller->updateValuesForNewPath(fromQString(path));

        auto* value = control<ElidedLabel>(app.controller->mainWindow(), "titleField");
        QCOMPARE(value->fullText(), title);
        QCOMPARE(value->textToCopy(), title);
        const QString name = QAccessible::queryAccessibleInterface(value)->text(QAccessible::Name);
        QVERIFY(name.size() <= kShownTextLimit);
        QVERIFY(name.startsWith(QLatin1String("Startxxx")) && name.endsWith(QLatin1String("xxxEnd")));
        QVERIFY(name.contains(QChar(0x2026)));
        QVERIFY(restingToolTip(value).size() <= kShownTextLimit);
        QVERIFY(app.controller->lyricsWindow()->windowTitle().size() <= kShownTextLimit + 20);
    }

    void theCutNeverSplitsACharacter_data()
    {
        QTest::addColumn<QString>("text");
        const QString clef = QStringLiteral("\U0001D11E");  // two UTF-16 units
        QTest::newRow("pairs throughout") << clef.repeated(kShownTextLimit);
        QTest::newRow("a pair at each cut") << QStringLiteral("x") + clef.repeated(kShownTextLimit);
        QTest::newRow("at the limit") << QString(kShownTextLimit, QLatin1Char('a'));
        QTest::newRow("short") << QStringLiteral("Café Noir");
    }

    void theCutNeverSplitsACharacter()
    {
        QFETCH(QString, text);
        const QString shown = shownText(text);
        QVERIFY(shown.size() <= kShownTextLimit);
        if (text.size() <= kShownTextLimit) QCOMPARE(shown, text);
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (shown.at(i).isHighSurrogate()) QVERIFY(i + 1 < shown.size() && shown.at(i + 1).isLowSurrogate());
            if (shown.at(i).isLowSurrogate()) QVERIFY(i > 0 && shown.at(i - 1).isHighSurrogate());
        }
    }

    // A refused rename or a failed launch is a message of the bar: it is what the line says, and
    // what a screen reader hears, while it lasts.
    void aMessageOfTheBarIsSaidOnTheLine()
    {
        ControllerUnderTest app({{settingKeys::finderSync, QStringLiteral("0")}});
        QMainWindow* window = app.controller->mainWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* status = control<StatusLine>(window, "statusLine");
        auto* bar = control<QStatusBar>(window, "statusBar");
        QCOMPARE(status->text(), QStringLiteral("Not following"));
        bar->showMessage(QStringLiteral("<b>A file named “x” already exists</b>"));
        QCOMPARE(status->text(), QStringLiteral("<b>A file named “x” already exists</b>"));
        QVERIFY(status->isVisible());
        QCOMPARE(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name), status->text());
        bar->clearMessage();
        QCOMPARE(status->text(), QStringLiteral("Not following"));
    }

    void longTextNeverWidensTheWindow_data()
    {
        QTest::addColumn<QString>("name");    // of a damaged file
        QTest::addColumn<QString>("player");  // the followed player's name
        QTest::addColumn<QString>("said");    // said on the line as it stands
        QTest::newRow("a 250-character file name")
            << QString(246, QLatin1Char('n')) + QStringLiteral(".mp3") << QString() << QString();
        QTest::newRow("a 300-character player") << QString() << QString(300, QLatin1Char('p')) << QString();
        QTest::newRow("100,000 characters") << QString() << QString() << QString(100'000, QLatin1Char('t'));
    }

    void longTextNeverWidensTheWindow()
    {
        QFETCH(QString, name);
        QFETCH(QString, player);
        QFETCH(QString, said);
        QTemporaryDir folder;
        ControllerUnderTest app({{settingKeys::finderSync, QStringLiteral("1")}});
        QMainWindow* window = app.controller->mainWindow();
        window->resize(640, 400);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const int minimumBefore = window->minimumSizeHint().width();
        auto* status = control<StatusLine>(window, "statusLine");

        QString expected = shownText(said);
        if (!name.isEmpty()) {
            const QString path = folder.filePath(name);
            writeFile(path, Bytes(4096, 0xA5));
            app.controller->updateValuesForNewPath(fromQString(path));
            expected = QStringLiteral("Cannot read %1: its data is damaged or not of the type its name says").arg(name);
        } else if (!player.isEmpty()) {
            app.player->name = player;
            app.controller->followPlayerTrack();
            expected = QStringLiteral("Following: %1 (player)").arg(player);
        } else {
            status->say(said);
        }
        QCoreApplication::processEvents();
        window->layout()->activate();
        QCOMPARE(status->text(), expected);
        QVERIFY2(window->minimumSizeHint().width() <= minimumBefore,
            qPrintable(QString::number(window->minimumSizeHint().width())));
        QCOMPARE(window->width(), 640);
        QVERIFY(status->width() < 640);
        // The line paints what fits; what does not is in the tooltip and the accessible name.
        QVERIFY(status->paintedText().size() < 200);
        QVERIFY(status->paintedText().contains(QChar(0x2026)));
        QCOMPARE(restingToolTip(status), expected);
        QCOMPARE(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name), expected);
    }
};

QTEST_MAIN(OutsideTextTest)
#include "outsideTextTest.moc"
