// tunewell: wires the platform stand-ins to the controller and runs the event loop.

#include "app/AppController.h"
#include "app/appWiring.h"
#include "app/platform/applicationService.h"
#include "app/platform/copiedFilesSource.h"
#include "app/platform/desktopApps.h"
#include "app/platform/fileIcons.h"
#include "app/platform/mprisPlayerSource.h"
#include "app/platform/pathTexts.h"
#include "app/qtStrings.h"
#include "app/registeredDefaults.h"
#include "app/translations.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

struct Request {
    QList<QByteArray> files;  // absolute path bytes
    QString text;             // null unless --text was given
    QString screenshot;       // null unless --screenshot was given
    bool service = false;
};

QByteArray absolutePathBytes(const char* argument)
{
    QByteArray path(argument);
    if (path.startsWith('/')) return path;
    return QFile::encodeName(QDir::currentPath()) + '/' + path;
}

QString decoded(const char* argument) { return QString::fromLocal8Bit(argument); }

// The running instance has a folder of its own: a relative path must be made whole here.
QString textAgainstCurrentFolder(const QString& text)
{
    // A URL is refused by the instance as it would be from any other door, never taken as a name.
    if (text.isEmpty() || text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("file:")) ||
        startsWithUrl(text))
        return text;
    return QDir::currentPath() + QLatin1Char('/') + text;
}

// --help and --version answer without a display.
int answerWithoutWindow(int argc, char** argv)
{
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::puts("Usage: tunewell [QT-OPTION...] [FILE...]\n"
                      "       tunewell --text TEXT\n"
                      "Shows the technical data and tags of one audio file.\n\n"
                      "  --text TEXT        show the file whose path or file: URL is TEXT\n"
                      "  --screenshot PNG   save a picture of the window to PNG and quit\n"
                      "  --service          start hidden, as D-Bus activation does\n"
                      "  --version          print the version\n"
                      "Qt's own options (-style, -platform, -display, -reverse, ...) are taken too.\n"
                      "See tunewell(1).");
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("tunewell " TUNEWELL_VERSION);
            return 0;
        }
        if ((std::strcmp(argv[i], "--text") == 0 || std::strcmp(argv[i], "--screenshot") == 0) && i + 1 < argc) ++i;
    }
    return -1;
}

// Arguments are read as bytes: a file name need not be valid in any encoding.
bool parseArguments(int argc, char** argv, Request* request)
{
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0) {
            for (++i; i < argc; ++i) request->files.push_back(absolutePathBytes(argv[i]));
            break;
        }
        if ((std::strcmp(argument, "--text") == 0 || std::strcmp(argument, "--screenshot") == 0) && i + 1 < argc) {
            if (argument[2] == 't')
                request->text = textAgainstCurrentFolder(decoded(argv[++i]));
            else
                request->screenshot = decoded(argv[++i]);
        } else if (std::strcmp(argument, "--service") == 0) {
            request->service = true;
        } else if (argument[0] == '-' && argument[1] != '\0') {
            std::fprintf(stderr, "tunewell: unknown option %s (see tunewell --help)\n", argument);
            return false;
        } else {
            request->files.push_back(absolutePathBytes(argument));
        }
    }
    return true;
}

QStringList fileUrls(const QList<QByteArray>& files)
{
    QStringList urls;
    for (const QByteArray& file : files) urls.push_back(fileUrlOfPathBytes(file));
    return urls;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const int answered = answerWithoutWindow(argc, argv); answered >= 0) return answered;
    // Qt takes its own options (-style, -platform, -display, -reverse) out of the arguments first.
    QApplication application(argc, argv);
    installTranslations(application);
    Request request;
    if (!parseArguments(argc, argv, &request)) return 2;

    QApplication::setApplicationName(QStringLiteral("tunewell"));
    // No display name: Qt would append it to every title, which already names the application.
    QApplication::setApplicationVersion(QStringLiteral(TUNEWELL_VERSION));
    QApplication::setDesktopFileName(ApplicationService::kBusName);
    QApplication::setWindowIcon(QIcon::fromTheme(ApplicationService::kBusName));
    // Closing the window does not quit: starting tunewell again shows it.
    QApplication::setQuitOnLastWindowClosed(false);

    QDBusConnection bus = QDBusConnection::sessionBus();
    ApplicationService service;
    // A screenshot is a one-off picture of its own, beside any running instance.
    if (request.screenshot.isNull() && service.registerOn(bus) == ApplicationService::Registration::otherInstanceRuns) {
        const ForwardedRequest forwarded{fileUrls(request.files), request.text};
        if (forwardToRunningInstance(bus, forwarded)) return 0;
        std::fputs("tunewell: another instance holds org.tunewell.Tunewell but does not answer\n", stderr);
        return 1;
    }

    AppPlatform platform;
    platform.defaults = std::make_unique<UserDefaults>();
    platform.copiedFiles = std::make_unique<ClipboardCopiedFilesSource>(QApplication::clipboard());
    UserDefaults* defaults = platform.defaults.get();
    platform.player =
        std::make_unique<MprisPlayerSource>(bus, [defaults] { return defaults->stringForKey(settingKeys::player); });
    platform.icons = std::make_unique<ThemeFileIcons>();
    platform.desktopApps = std::make_unique<GioDesktopApps>();
    AppController controller(std::move(platform));

    connectApplicationService(service, controller);

    if (!request.service || !request.files.isEmpty() || !request.text.isNull()) controller.showMainWindow();
    if (!request.files.isEmpty()) controller.applicationOpenFile(pathFromBytes(request.files.front()));
    if (!request.text.isNull()) controller.openFileFromText(request.text);

    if (!request.screenshot.isNull()) {
        // Give the window a moment to be laid out and painted before the picture.
        QTimer::singleShot(600, &controller, [&controller, &request] {
            const bool saved = controller.mainWindow()->grab().save(request.screenshot, "PNG");
            std::printf("%s\n", saved ? qPrintable(request.screenshot) : "tunewell: the screenshot could not be saved");
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return QApplication::exec();
}
