// What the clipboard's contents, dropped data, handed-over text and a player's track give as paths.

#include "app/platform/pathTexts.h"
#include "app/platform/mprisPlayerSource.h"
#include "app/qtStrings.h"
#include "window/windowInput.h"

#include <QDir>

#include <QMimeData>
#include <QTest>

Q_DECLARE_METATYPE(PlayerTrack::Kind)
Q_DECLARE_METATYPE(PathRefusal)

namespace {
// Plain text as the clipboard gives it, any other format as bytes.
void fill(QMimeData* mime, const QString& format, const QByteArray& data)
{
    if (format == QLatin1String("text/plain"))
        mime->setText(QString::fromUtf8(data));
    else
        mime->setData(format, data);
}
}  // namespace

class PathTextsTest : public QObject {
    Q_OBJECT

private slots:
    void clipboardContents_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("hasList");
        QTest::newRow("uri list") << "text/uri-list" << QByteArray("file:///music/a%20b.mp3\r\n")
                                  << QStringList{"/music/a b.mp3"} << true;
        QTest::newRow("uri list, two files and a comment")
            << "text/uri-list" << QByteArray("# copied\r\nfile:///a.mp3\r\nfile://localhost/b.m4a\r\n")
            << QStringList{"/a.mp3", "/b.m4a"} << true;
        QTest::newRow("uri list with a web address")
            << "text/uri-list" << QByteArray("file:///a.mp3\r\nhttps://example.org/b.mp3\r\n") << QStringList{}
            << false;
        QTest::newRow("uri list of another host")
            << "text/uri-list" << QByteArray("file://server/a.mp3\r\n") << QStringList{} << false;
        QTest::newRow("gnome copied files")
            << "x-special/gnome-copied-files" << QByteArray("copy\nfile:///home/me/Song.mp3")
            << QStringList{"/home/me/Song.mp3"} << true;
        QTest::newRow("gnome cut files") << "x-special/gnome-copied-files" << QByteArray("cut\nfile:///x.wav\n")
                                         << QStringList{"/x.wav"} << true;
        QTest::newRow("plain text paths") << "text/plain" << QByteArray("/music/one.mp3\n/music/two.mp3")
                                          << QStringList{"/music/one.mp3", "/music/two.mp3"} << true;
        QTest::newRow("plain text file url") << "text/plain" << QByteArray("file:///music/%C3%A9t%C3%A9.mp3")
                                             << QStringList{QString::fromUtf8("/music/été.mp3")} << true;
        QTest::newRow("plain text that is no path")
            << "text/plain" << QByteArray("just some words") << QStringList{} << false;
        QTest::newRow("a relative path") << "text/plain" << QByteArray("music/one.mp3") << QStringList{} << false;
        QTest::newRow("a value dragged from a field")
            << "text/plain" << QByteArray("Caf\xc3\xa9 Noir") << QStringList{} << false;
        QTest::newRow("pcmanfm-qt and dolphin: uri list without a final break")
            << "text/uri-list" << QByteArray("file:///home/me/Music/A%20Song.mp3")
            << QStringList{"/home/me/Music/A Song.mp3"} << true;
        QTest::newRow("thunar: uri list with one break per line")
            << "text/uri-list" << QByteArray("file:///a.mp3\r\nfile:///b.mp3\r\n") << QStringList{"/a.mp3", "/b.mp3"}
            << true;
        QTest::newRow("nautilus: copy with a final break")
            << "x-special/gnome-copied-files" << QByteArray("copy\nfile:///home/me/Song.mp3\n")
            << QStringList{"/home/me/Song.mp3"} << true;
        QTest::newRow("pcmanfm-qt: its plain text, an unescaped url")
            << "text/plain" << QByteArray("file:///tmp/pcm/Music/Caf\xc3\xa9 Noir.mp3")
            << QStringList{QString::fromUtf8("/tmp/pcm/Music/Café Noir.mp3")} << true;
        QTest::newRow("nautilus: its plain text form")
            << "text/plain" << QByteArray("x-special/nautilus-clipboard\ncopy\nfile:///home/me/Song.mp3\n")
            << QStringList{"/home/me/Song.mp3"} << true;
        QTest::newRow("gnome copied files with no file")
            << "x-special/gnome-copied-files" << QByteArray("copy") << QStringList{} << false;
        QTest::newRow("an image") << "image/png" << QByteArray("\x89PNG") << QStringList{} << false;
    }

    void clipboardContents()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, paths);
        QFETCH(bool, hasList);
        QMimeData mime;
        fill(&mime, format, data);
        const std::optional<PathList> found = copiedFilePaths(mime);
        QCOMPARE(found.has_value(), hasList);
        if (!found) return;
        QStringList texts;
        for (const NMBStringRef& path : *found) texts.push_back(toQString(path));
        QCOMPARE(texts, paths);
    }

    void refusalsSayWhy_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<PathRefusal>("why");
        QTest::addColumn<qsizetype>("paths");
        const QByteArray longest = "/" + QByteArray(kLongestPathBytes - 1, 'a');
        const QByteArray sixteenMegabytes(16 * 1024 * 1024 + 1, 'a');
        QTest::newRow("a web address") << "text/plain" << QByteArray("https://example.org/a.mp3")
                                       << PathRefusal::otherUrl << qsizetype(0);
        QTest::newRow("a web address in a uri list")
            << "text/uri-list" << QByteArray("https://example.org/a.mp3\r\n") << PathRefusal::otherUrl << qsizetype(0);
        QTest::newRow("an sftp address") << "text/plain" << QByteArray("  sftp://host/music/a.mp3")
                                         << PathRefusal::otherUrl << qsizetype(0);
        QTest::newRow("words with a colon")
            << "text/plain" << QByteArray("Note: buy milk") << PathRefusal::notPaths << qsizetype(0);
        QTest::newRow("the longest path") << "text/plain" << longest << PathRefusal::none << qsizetype(1);
        QTest::newRow("one byte longer") << "text/plain" << longest + "a" << PathRefusal::tooLong << qsizetype(0);
        QTest::newRow("longer in bytes than in characters")
            << "text/plain"
            << "/" + QByteArray(2048, 'a').replace("a", "\xc3\xa9") << PathRefusal::tooLong << qsizetype(0);
        QTest::newRow("the longest path escaped in a url")
            << "text/uri-list"
            << "file://" + QByteArray(longest).replace("a", "%61") << PathRefusal::none << qsizetype(1);
        QTest::newRow("a url of one byte more")
            << "text/uri-list"
            << "file://" + QByteArray(longest + "a").replace("a", "%61") << PathRefusal::tooLong << qsizetype(0);
        QTest::newRow("a loose url of one byte more")
            << "text/plain"
            << "file://" + longest + "a" << PathRefusal::tooLong << qsizetype(0);
        QTest::newRow("16 MB of path") << "text/plain"
                                       << "/" + sixteenMegabytes << PathRefusal::tooLong << qsizetype(0);
        QTest::newRow("16 MB of url") << "text/uri-list"
                                      << "file:///" + sixteenMegabytes << PathRefusal::tooLong << qsizetype(0);
        QTest::newRow("16 MB copied by nautilus")
            << "x-special/gnome-copied-files"
            << "copy\nfile:///" + sixteenMegabytes << PathRefusal::tooLong << qsizetype(0);
        QTest::newRow("a long path after a short one")
            << "text/plain"
            << "/a.mp3\n" + longest + "a" << PathRefusal::tooLong << qsizetype(0);
    }

    // The reason is known before anything is shown or looked up, whichever form the text came in.
    void refusalsSayWhy()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, data);
        QFETCH(PathRefusal, why);
        QFETCH(qsizetype, paths);
        QMimeData mime;
        fill(&mime, format, data);
        PathRefusal refusal = PathRefusal::none;
        const std::optional<PathList> found = copiedFilePaths(mime, &refusal);
        QCOMPARE(refusal, why);
        QCOMPARE(found ? qsizetype(found->size()) : 0, paths);
        if (format != QLatin1String("text/plain")) return;
        PathRefusal ofText = PathRefusal::none;
        QCOMPARE(pathsOfText(mime.text(), &ofText).has_value(), paths > 0);
        QCOMPARE(ofText, why);
    }

    void refusalsAreSaidAlikeFromEveryDoor()
    {
        const QString web = QStringLiteral("https://example.org/a.mp3");
        PathRefusal opened = PathRefusal::none;
        QVERIFY(pathOfOpenedUrl(web, &opened).isNull());
        QCOMPARE(opened, PathRefusal::otherUrl);
        QCOMPARE(refusalText(opened, web), QStringLiteral("Not a file: \"https://example.org/a.mp3\""));
        const QString huge = QStringLiteral("file:///") + QString(16 * 1024 * 1024, QLatin1Char('a'));
        QVERIFY(pathOfOpenedUrl(huge, &opened).isNull());
        QCOMPARE(opened, PathRefusal::tooLong);
        QCOMPARE(refusalText(opened, huge),
            QStringLiteral("Refused: a path longer than 4096 bytes, the longest there can be"));
        QCOMPARE(shortQuote(huge).size(), 60);
    }

    void textsThatStartAsUrls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("url");
        QTest::newRow("https") << "https://example.org/a.mp3" << true;
        QTest::newRow("smb") << "smb://nas/music/a.mp3" << true;
        QTest::newRow("a relative name") << "music/a.mp3" << false;
        QTest::newRow("a name with a colon") << "Live: Berlin.mp3" << false;
        QTest::newRow("a colon and slashes in a folder name") << "a b://c.mp3" << false;
        QTest::newRow("nothing") << "" << false;
    }

    void textsThatStartAsUrls()
    {
        QFETCH(QString, text);
        QTEST(startsWithUrl(text), "url");
    }

    void playerUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<PlayerTrack::Kind>("kind");
        QTest::addColumn<QString>("path");
        using Kind = PlayerTrack::Kind;
        QTest::newRow("escaped file url")
            << "file:///music/A%20Song%20%23%31.mp3" << Kind::file << "/music/A Song #1.mp3";
        QTest::newRow("unescaped file url") << "file:///music/A Song #1?.mp3" << Kind::file << "/music/A Song #1?.mp3";
        QTest::newRow("unescaped with a lone percent")
            << "file:///music/100% Pure.mp3" << Kind::file << "/music/100% Pure.mp3";
        QTest::newRow("unescaped non-ASCII")
            << QString::fromUtf8("file:///música/été.mp3") << Kind::file << QString::fromUtf8("/música/été.mp3");
        QTest::newRow("localhost") << "file://localhost/a.mp3" << Kind::file << "/a.mp3";
        QTest::newRow("a plain absolute path") << "/music/a b.mp3" << Kind::file << "/music/a b.mp3";
        QTest::newRow("another host") << "file://server/a.mp3" << Kind::otherUrl << "";
        QTest::newRow("http") << "http://radio.example.org:8000/live" << Kind::stream << "";
        QTest::newRow("https in capitals") << "HTTPS://radio.example.org/live.mp3" << Kind::stream << "";
        QTest::newRow("an audio cd") << "cdda:///dev/sr0/1" << Kind::otherUrl << "";
        QTest::newRow("nothing") << "" << Kind::nothing << "";
        QTest::newRow("a relative name") << "song.mp3" << Kind::otherUrl << "";
        const QString longest = QStringLiteral("/") + QString(kLongestPathBytes - 1, QLatin1Char('a'));
        QTest::newRow("the longest path") << longest << Kind::file << longest;
        QTest::newRow("a path one byte longer") << longest + QLatin1Char('a') << Kind::tooLong << "";
        QTest::newRow("a url one byte longer")
            << QStringLiteral("file://") + longest + QLatin1Char('a') << Kind::tooLong << "";
        QTest::newRow("16 MB of url") << QStringLiteral("file:///") + QString(16 * 1024 * 1024, QLatin1Char('a'))
                                      << Kind::tooLong << "";
    }

    void playerUrls()
    {
        QFETCH(QString, url);
        const PlayerTrack track = playerTrackOfUrl(url);
        QTEST(track.kind, "kind");
        QTEST(toQString(track.path), "path");
    }

    void tracksAreToldApartWithoutTheirTrackId_data()
    {
        QTest::addColumn<QVariantMap>("first");
        QTest::addColumn<QVariantMap>("second");
        const QString id = QStringLiteral("mpris:trackid");
        const QString url = QStringLiteral("xesam:url");
        const QString title = QStringLiteral("xesam:title");
        const QString length = QStringLiteral("mpris:length");
        QTest::newRow("one id, two urls")
            << QVariantMap{{id, "/t/0"}, {url, "file:///a.mp3"}} << QVariantMap{{id, "/t/0"}, {url, "file:///b.mp3"}};
        QTest::newRow("no id, one url, two titles") << QVariantMap{{url, "http://r/live"}, {title, "One"}}
                                                    << QVariantMap{{url, "http://r/live"}, {title, "Two"}};
        QTest::newRow("one id, one url, two lengths")
            << QVariantMap{{id, "/t/0"}, {url, "file:///a.mp3"}, {length, qlonglong(1000)}}
            << QVariantMap{{id, "/t/0"}, {url, "file:///a.mp3"}, {length, qlonglong(2000)}};
        QTest::newRow("the url as a list")
            << QVariantMap{{url, QStringList{"file:///a.mp3"}}} << QVariantMap{{url, QStringList{"file:///b.mp3"}}};
    }

    void tracksAreToldApartWithoutTheirTrackId()
    {
        QFETCH(QVariantMap, first);
        QFETCH(QVariantMap, second);
        QVERIFY(playerTrackOfMetadata(first).identity != playerTrackOfMetadata(second).identity);
        QCOMPARE(playerTrackOfMetadata(first).identity, playerTrackOfMetadata(QVariantMap(first)).identity);
    }

    void playerSettingsLoseTheirInstance_data()
    {
        QTest::addColumn<QString>("busName");
        QTest::addColumn<QString>("setting");
        QTest::newRow("vlc instance") << "org.mpris.MediaPlayer2.vlc.instance31303"
                                      << "vlc";
        QTest::newRow("plain") << "org.mpris.MediaPlayer2.mpv"
                               << "mpv";
        QTest::newRow("a dotted name") << "org.mpris.MediaPlayer2.org.kde.elisa"
                                       << "org.kde.elisa";
    }

    void playerSettingsLoseTheirInstance()
    {
        QFETCH(QString, busName);
        QTEST(playerSettingOfBusName(busName), "setting");
    }

    // Every seed and every input the fuzzers found, run through the parsers as they fuzz them.
    void fuzzFindingsStayFixed()
    {
        int inputs = 0;
        for (const char* kind : {"clipboard", "player", "drop"}) {
            for (const char* folder : {"seeds", "regressions"}) {
                const QDir dir(QStringLiteral(TUNEWELL_SOURCE_DIR "/fuzz/window/%1/%2")
                                   .arg(QLatin1String(folder), QLatin1String(kind)));
                for (const QFileInfo& file : dir.entryInfoList(QDir::Files)) {
                    QFile input(file.filePath());
                    QVERIFY(input.open(QIODevice::ReadOnly));
                    const QByteArray bytes = input.readAll();
                    QVERIFY(fuzzWindowInput(
                        kind, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
                    ++inputs;
                }
            }
        }
        QVERIFY2(inputs > 0, "no seeds found");
    }

    void aNameThatIsNotUtf8KeepsItsBytes()
    {
        const NMBStringRef path = pathFromFileUrl(QStringLiteral("file:///music/caf%E9.mp3"));
        std::string bytes;
        QVERIFY(NMBStringGetFileSystemPath(path, &bytes));
        QCOMPARE(QByteArray::fromStdString(bytes), QByteArray("/music/caf\xe9.mp3"));
    }
};

QTEST_GUILESS_MAIN(PathTextsTest)
#include "pathTextsTest.moc"
