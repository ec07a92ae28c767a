#include "app/appWiring.h"

#include "app/AppController.h"
#include "app/platform/applicationService.h"

void connectApplicationService(ApplicationService& service, AppController& controller)
{
    QObject::connect(
        &service, &ApplicationService::activateRequested, &controller, &AppController::applicationShouldHandleReopen);
    QObject::connect(&service, &ApplicationService::openRequested, &controller, &AppController::openFileUrls);
    QObject::connect(&service, &ApplicationService::openTextRequested, &controller, &AppController::openFileFromText);
}
