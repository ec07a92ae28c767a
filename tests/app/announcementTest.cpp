// The status line as a screen reader hears it, on a desktop whose accessibility is switched on
// (at-spi2-core's bus, with org.a11y.Status.IsEnabled set before the window starts, as a screen
// reader does).

#include "app/AppController.h"
#include "app/qtStrings.h"
#include "app/registeredDefaults.h"
#include "appFakes.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <cstdlib>

namespace {
QList<QAccessible::Event> statusEvents;
QObject* statusLine = nullptr;
}  // namespace

class AnnouncementTest : public QObject {
    Q_OBJECT

private slots:
    void theStatusLineIsAnnounced()
    {
        ControllerUnderTest app({{settingKeys::finderSync, QStringLiteral("0")}});
        app.controller->showMainWindow();
        statusLine = app.controller->mainWindow()->findChild<QLabel*>(QStringLiteral("statusLine"));
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 5000);
        const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            if (event->object() == statusLine) statusEvents.push_back(event->type());
        });
        app.controller->applicationOpenFile(fromQString(QStringLiteral("/nonexistent/missing.mp3")));
        QAccessible::installUpdateHandler(previous);
        QVERIFY(statusEvents.contains(QAccessible::NameChanged));
        QCOMPARE(QAccessible::queryAccessibleInterface(statusLine)->text(QAccessible::Name),
            QStringLiteral("No such file: missing.mp3"));
    }
};

int main(int argc, char** argv)
{
    // Before the window starts, as when a screen reader already runs.
    if (std::system("gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method "
                    "org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null") != 0) {
        std::puts("no accessibility bus (at-spi2-core): skipped");
        return 77;
    }
    QApplication application(argc, argv);
    AnnouncementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "announcementTest.moc"
