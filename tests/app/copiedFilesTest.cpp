// What the clipboard's contents give as copied files.

#include "app/platform/copiedFilesSource.h"
#include "app/qtStrings.h"

#include <QMimeData>
#include <QTest>

// Fills a QMimeData by hand for each row, so no clipboard or display is needed. Rows without a
// file list expect nullopt, not an empty list.
class CopiedFilesTest : public QObject {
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
        // The comment line is skipped, and localhost counts as this machine.
        QTest::newRow("uri list, two files and a comment")
            << "text/uri-list" << QByteArray("# copied\r\nfile:///a.mp3\r\nfile://localhost/b.m4a\r\n")
            << QStringList{"/a.mp3", "/b.m4a"} << true;
        // One address that is no local file rejects the whole list, so /a.mp3 is not returned
        // alone.
        QTest::newRow("uri list with a web address")
            << "text/uri-list" << QByteArray("file:///a.mp3\r\nhttps://example.org/b.mp3\r\n") << QStringList{}
            << false;
        QTest::newRow("uri list of another host")
            << "text/uri-list" << QByteArray("file://server/a.mp3\r\n") << QStringList{} << false;
        QTest::newRow("gnome copied files")
            << "x-special/gnome-copied-files" << QByteArray("copy\nfile:///home/me/Song.mp3")
            << QStringList{"/home/me/Song.mp3"} << true;
        // The first line is the verb, and cut counts like copy. The newline at the end adds no
        // empty path.
        QTest::newRow("gnome cut files") << "x-special/gnome-copied-files" << QByteArray("cut\nfile:///x.wav\n")
                                         << QStringList{"/x.wav"} << true;
        QTest::newRow("plain text paths") << "text/plain" << QByteArray("/music/one.mp3\n/music/two.mp3")
                                          << QStringList{"/music/one.mp3", "/music/two.mp3"} << true;
        QTest::newRow("plain text file url") << "text/plain" << QByteArray("file:///music/%C3%A9t%C3%A9.mp3")
                                             << QStringList{QString::fromUtf8("/music/été.mp3")} << true;
        QTest::newRow("plain text that is no path")
            << "text/plain" << QByteArray("just some words") << QStringList{} << false;
        QTest::newRow("a relative path") << "text/plain" << QByteArray("music/one.mp3") << QStringList{} << false;
        QTest::newRow("an image") << "image/png" << QByteArray("\x89PNG") << QStringList{} << false;
    }

    void clipboardContents()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, paths);
        QFETCH(bool, hasList);
        QMimeData mime;
        // Text goes in through setText, as a program would offer it; other formats go in as raw
        // bytes under their own name.
        if (format == QLatin1String("text/plain"))
            mime.setText(QString::fromUtf8(data));
        else
            mime.setData(format, data);
        const std::optional<PathList> found = copiedFilePaths(mime);
        QCOMPARE(found.has_value(), hasList);
        // Dereferencing an empty optional would be undefined, and has_value() has already been
        // compared with the row.
        if (!found) return;
        QStringList texts;
        for (const NMBStringRef& path : *found) texts.push_back(toQString(path));
        QCOMPARE(texts, paths);
    }

    void aNameThatIsNotUtf8KeepsItsBytes()
    {
        // %E9 stands for a single byte that is not valid UTF-8. A detour through QString would
        // replace it, so the result is compared as file system bytes.
        const NMBStringRef path = pathFromFileUrl(QStringLiteral("file:///music/caf%E9.mp3"));
        std::string bytes;
        QVERIFY(NMBStringGetFileSystemPath(path, &bytes));
        // The hex escape ends at the dot, which is no hex digit, so the expected name holds
        // exactly one byte 0xE9.
        QCOMPARE(QByteArray::fromStdString(bytes), QByteArray("/music/caf\xe9.mp3"));
    }
};

QTEST_GUILESS_MAIN(CopiedFilesTest)
#include "copiedFilesTest.moc"
