// Which form of a copy the data-control clipboard asks for, and its bounded read of the pipe.

#include "app/platform/dataControlTransfer.h"

#include <QTest>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

Q_DECLARE_METATYPE(std::vector<std::string>)
Q_DECLARE_METATYPE(PipeRead)

namespace {

// Both ends of a non-blocking pipe, closed with the object.
struct Pipe {
    Pipe() { ok = ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0; }
    ~Pipe()
    {
        closeWriteEnd();
        if (ends[0] >= 0) ::close(ends[0]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void closeWriteEnd()
    {
        if (ends[1] >= 0) ::close(ends[1]);
        ends[1] = -1;
    }
    bool write(const std::string& bytes) const
    {
        return ::write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    int ends[2] = {-1, -1};
    bool ok = false;
};

}  // namespace

class DataControlTransferTest : public QObject {
    Q_OBJECT

private slots:
    void theFormAskedForIsTheOneTheSourceReadsFirst_data()
    {
        QTest::addColumn<std::vector<std::string>>("offered");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("readAs");
        QTest::newRow("nautilus") << std::vector<std::string>{"text/plain;charset=utf-8", "UTF8_STRING",
                                         "x-special/gnome-copied-files", "text/uri-list"}
                                  << "x-special/gnome-copied-files"
                                  << "x-special/gnome-copied-files";
        QTest::newRow("dolphin") << std::vector<std::string>{"application/x-kde4-urilist", "text/plain;charset=utf-8",
                                        "text/uri-list"}
                                 << "text/uri-list"
                                 << "text/uri-list";
        QTest::newRow("wl-copy text") << std::vector<std::string>{"text/plain", "text/plain;charset=utf-8", "TEXT",
                                             "STRING", "UTF8_STRING"}
                                      << "text/plain;charset=utf-8"
                                      << "text/plain";
        QTest::newRow("an X program's text")
            << std::vector<std::string>{"TARGETS", "UTF8_STRING", "STRING"} << "UTF8_STRING"
            << "text/plain";
        QTest::newRow("text of no charset") << std::vector<std::string>{"text/plain"} << "text/plain"
                                            << "text/plain";
        QTest::newRow("latin-1 text only") << std::vector<std::string>{"STRING", "TEXT"} << ""
                                           << "";
        QTest::newRow("a picture") << std::vector<std::string>{"image/png", "image/jpeg"} << ""
                                   << "";
        QTest::newRow("nothing offered") << std::vector<std::string>{} << ""
                                         << "";
    }

    void theFormAskedForIsTheOneTheSourceReadsFirst()
    {
        QFETCH(std::vector<std::string>, offered);
        QFETCH(QString, asked);
        QFETCH(QString, readAs);
        const std::optional<CopiedFormChoice> choice = copiedFormToRead(offered);
        QCOMPARE(choice.has_value(), !asked.isEmpty());
        if (!choice) return;
        QCOMPARE(QString::fromStdString(choice->offered), asked);
        QCOMPARE(QString::fromStdString(choice->mimeType), readAs);
    }

    void aPipeIsReadUpToItsLimit_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<bool>("writerCloses");
        QTest::addColumn<PipeRead>("step");
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("a whole copy") << QByteArray("/music/a.flac\n") << true << PipeRead::finished
                                      << QByteArray("/music/a.flac\n");
        QTest::newRow("an empty copy") << QByteArray() << true << PipeRead::finished << QByteArray();
        QTest::newRow("a copy still coming")
            << QByteArray("/music/a") << false << PipeRead::more << QByteArray("/music/a");
        QTest::newRow("exactly the limit") << QByteArray(16, 'x') << true << PipeRead::finished << QByteArray(16, 'x');
        QTest::newRow("one byte past it") << QByteArray(17, 'x') << true << PipeRead::tooLarge << QByteArray(17, 'x');
        QTest::newRow("far past it, writer open")
            << QByteArray(4000, 'x') << false << PipeRead::tooLarge << QByteArray(17, 'x');
    }

    void aPipeIsReadUpToItsLimit()
    {
        QFETCH(QByteArray, written);
        QFETCH(bool, writerCloses);
        QFETCH(PipeRead, step);
        QFETCH(QByteArray, kept);
        Pipe pipe;
        QVERIFY(pipe.ok);
        QVERIFY(pipe.write(written.toStdString()));
        if (writerCloses) pipe.closeWriteEnd();
        std::string into;
        QCOMPARE(readAvailable(pipe.ends[0], into, 16), step);
        QCOMPARE(QByteArray::fromStdString(into), kept);
    }

    // Longer than one read: every piece is kept, in order.
    void aCopyLargerThanOneReadArrivesWhole()
    {
        const int fd = ::memfd_create("copy", MFD_CLOEXEC);
        QVERIFY(fd >= 0);
        std::string copy;
        for (int i = 0; copy.size() < 300000; ++i) copy += "/music/" + std::to_string(i) + ".mp3\n";
        QCOMPARE(::write(fd, copy.data(), copy.size()), static_cast<ssize_t>(copy.size()));
        QCOMPARE(::lseek(fd, 0, SEEK_SET), off_t(0));
        std::string into;
        QCOMPARE(readAvailable(fd, into), PipeRead::finished);
        ::close(fd);
        QVERIFY(into == copy);
    }

    void aReadErrorIsAFailure()
    {
        std::string into;
        QCOMPARE(readAvailable(-1, into), PipeRead::failed);
        QVERIFY(into.empty());
    }
};

QTEST_APPLESS_MAIN(DataControlTransferTest)
#include "dataControlTransferTest.moc"
