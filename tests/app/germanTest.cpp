// The window in German: every text a person reads is translated, and numbers are German too.
// Runs with LANG and LC_ALL set to de_DE.UTF-8.

#include "app/elidedLabel.h"
#include "app/preferencesDialog.h"
#include "app/qtStrings.h"
#include "app/translations.h"
#include "appFakes.h"
#include "display/statusPage.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include <map>

namespace {

using Texts = std::map<QString, QString>;  // "object/what" -> text

void collect(QWidget* root, Texts* texts)
{
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.push_front(root);
    for (QWidget* widget : widgets) {
        const QString name = widget->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
        const auto keep = [&](const char* what, const QString& text) {
            if (!text.trimmed().isEmpty()) (*texts)[name + QLatin1Char('/') + QLatin1String(what)] = text;
        };
        if (widget->isWindow()) keep("title", widget->windowTitle());
        // A value's tooltip is the value itself.
        if (!qobject_cast<ElidedLabel*>(widget)) keep("toolTip", widget->toolTip());
        // A value's accessible name is the value, which a file gives; "none" is the window's own.
        if (auto* value = qobject_cast<ElidedLabel*>(widget); !value || value->fullText().isEmpty())
            keep("accessibleName", widget->accessibleName());
        if (auto* label = qobject_cast<QLabel*>(widget); label && !qobject_cast<ElidedLabel*>(widget))
            keep("text", label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) keep("text", button->text());
        if (auto* menu = qobject_cast<QMenu*>(widget)) keep("title", menu->title());
        if (auto* box = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < box->count(); ++i) {
                keep(qPrintable(QStringLiteral("item%1").arg(i)), box->itemText(i));
                keep(qPrintable(QStringLiteral("itemTip%1").arg(i)), box->itemData(i, Qt::ToolTipRole).toString());
            }
        const QList<QAction*> actions = widget->actions();
        for (qsizetype i = 0; i < actions.size(); ++i) {
            // An installed application is named by its own desktop entry.
            if (actions[i]->data().toString().endsWith(QLatin1String(".desktop"))) continue;
            const QString key = name + QStringLiteral("/action%1/").arg(i);
            if (!actions[i]->text().isEmpty()) (*texts)[key + QStringLiteral("text")] = actions[i]->text();
            if (!actions[i]->toolTip().isEmpty()) (*texts)[key + QStringLiteral("toolTip")] = actions[i]->toolTip();
        }
    }
}

// The window with a file whose every tag is set, so that the popups hold their items.
Texts windowTexts()
{
    ControllerUnderTest app;
    app.controller->updateValuesForNewPath(fromQString(kFixtures + QStringLiteral("moov-first.m4a")));
    Texts texts;
    for (QWidget* window : {static_cast<QWidget*>(app.controller->mainWindow()), app.controller->lyricsWindow(),
             app.controller->helpWindow()})
        collect(window, &texts);
    PreferencesDialog preferences(*app.defaults, {});
    collect(&preferences, &texts);
    return texts;
}

// Words that German writes as English does, and names of products.
bool sameInGerman(const QString& text)
{
    static const QStringList words = {"Name", "Album", "Genre", "Status", "Tunewell", "Media Rage", "The Tagger",
        "ID3X", "Kid3", "Codec", "ReplayGain", "BPM", "ISRC", "Filter"};
    return words.contains(text) || words.contains(text.section(QLatin1Char(':'), 0, 0));
}

}  // namespace

class GermanTest : public QObject {
    Q_OBJECT

private slots:
    void everyLabelIsTranslated()
    {
        const Texts english = windowTexts();
        QVERIFY(english.size() > 50);
        installTranslations(*QCoreApplication::instance());
        const Texts german = windowTexts();
        QCOMPARE(german.size(), english.size());
        QStringList untranslated;
        for (const auto& [key, text] : german) {
            const auto source = english.find(key);
            QVERIFY2(source != english.end(), qPrintable(key));
            // The main window's title is the application's name and the file's.
            if (key == QLatin1String("myWindow/title")) continue;
            if (text == source->second && !sameInGerman(text)) untranslated << key + QStringLiteral(": ") + text;
        }
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
    }

    void theHelpPageIsGerman()
    {
        installTranslations(*QCoreApplication::instance());
        ControllerUnderTest app;
        app.controller->showHelp();
        const QString page =
            app.controller->helpWindow()->findChild<QTextBrowser*>(QStringLiteral("helpWebView"))->toPlainText();
        QVERIFY2(page.startsWith(QStringLiteral("Tunewell-Hilfe")), qPrintable(page.left(80)));
        QVERIFY(page.contains(QStringLiteral("Kopieren, Tastatur, Bildschirmleser und Sprachen")));
        QVERIFY(page.contains(QStringLiteral("Vorbis-Kommentar")));
        QVERIFY(page.contains(QStringLiteral(".flac")));
    }

    void germanMnemonicsDoNotClash()
    {
        installTranslations(*QCoreApplication::instance());
        ControllerUnderTest app;
        QStringList clashes;
        const std::map<QChar, QString> keys = mnemonicKeys(*app.controller, &clashes);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
        // Datei, Bearbeiten, Ansicht, Hilfe.
        for (const char key : {'d', 'b', 'a', 'h'}) QVERIFY(keys.count(QLatin1Char(key)));
    }

    void everyMenuAndDialogHasItsOwnKeys()
    {
        installTranslations(*QCoreApplication::instance());
        ControllerUnderTest app;
        // A file whose every tag is set, so that the popups hold their items.
        app.controller->updateValuesForNewPath(fromQString(kFixtures + QStringLiteral("moov-first.m4a")));
        QStringList clashes = menuMnemonicClashes(*app.controller->mainWindow());
        PreferencesDialog preferences(*app.defaults, {});
        preferences.setObjectName(QStringLiteral("preferences"));
        clashes += dialogMnemonicClashes(preferences);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    }

    void qtsOwnButtonsAreGerman()
    {
        installTranslations(*QCoreApplication::instance());
        const QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
        QCOMPARE(
            buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Abbrechen"));
        QCOMPARE(buttons.button(QDialogButtonBox::Open)->text().remove(QLatin1Char('&')), QStringLiteral("Öffnen"));
    }

    void theWordsBetweenTheTagsAreGerman_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("a Vorbis comment") << "flac-8000-mono-tagged.flac"
                                          << "tagField"
                                          << "Vorbis-Kommentar";
        QTest::newRow("a bit depth") << "flac-8000-mono-tagged.flac"
                                     << "bitRateField"
                                     << "43 kbps  8,0 kHz, 16-Bit";
        QTest::newRow("AIFF text") << "aiff-text-chunks.aiff"
                                   << "tagField"
                                   << "AIFF-Text";
    }

    void theWordsBetweenTheTagsAreGerman()
    {
        QFETCH(QString, file);
        QFETCH(QString, field);
        installTranslations(*QCoreApplication::instance());
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(kFixtures + file));
        QTEST(app.controller->mainWindow()->findChild<ElidedLabel*>(field)->fullText(), "text");
    }

    void theSharedStatusIsGerman()
    {
        ControllerUnderTest app;  // chooses the string tables by the language
        audioRecord record;
        record.title = fromQString(QStringLiteral("Café Noir"));
        record.artist = fromQString(QStringLiteral("Zoë"));
        QCOMPARE(toQString(listeningStatusURL(record, "twitter.com")),
            QStringLiteral("https://twitter.com/home/?status=Ich+h%C3%B6re:+Zo%C3%AB+-+Caf%C3%A9%20Noir"));
    }

    void numbersAreGerman()
    {
        installTranslations(*QCoreApplication::instance());
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(kFixtures + QStringLiteral("cbr-128k-44100-stereo.mp3")));
        const auto* rate = app.controller->mainWindow()->findChild<ElidedLabel*>(QStringLiteral("bitRateField"));
        QVERIFY2(rate->fullText().endsWith(QStringLiteral("44,1 kHz")), qPrintable(rate->fullText()));
        QCOMPARE(rate->accessibleName(), rate->fullText());
    }
};

QTEST_MAIN(GermanTest)
#include "germanTest.moc"
