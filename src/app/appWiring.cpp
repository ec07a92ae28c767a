#include "app/appWiring.h"

#include "app/AppController.h"
#include "app/platform/applicationService.h"
#include "app/qtStrings.h"

void connectApplicationService(ApplicationService& service, AppController& controller)
{
    QObject::connect(
        &service, &ApplicationService::activateRequested, &controller, &AppController::applicationShouldHandleReopen);
    QObject::connect(&service, &ApplicationService::openRequested, &controller, [&controller](const QStringList& uris) {
        for (const QString& uri : uris) {
            const NMBStringRef path = pathFromFileUrl(uri);
            if (!path.isNull()) controller.applicationOpenFile(path);
        }
        controller.showMainWindow();
    });
    QObject::connect(&service, &ApplicationService::openTextRequested, &controller, &AppController::openFileFromText);
}
