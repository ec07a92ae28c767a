#include "app/appWiring.h"

#include "app/AppController.h"
#include "app/platform/applicationService.h"

#include <QTimer>

#include <functional>

namespace {

// Requests from the bus, each replacing the one before until the event loop comes round: a
// client that sends 20,000 Open calls in a burst costs the window one open, the last.
class LastRequest : public QObject {
public:
    explicit LastRequest(QObject* parent) : QObject(parent)
    {
        timer_.setSingleShot(true);
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const std::function<void()> request = std::move(pending_);
            pending_ = nullptr;
            if (request) request();
        });
    }
    void take(std::function<void()> request)
    {
        pending_ = std::move(request);
        timer_.start();
    }

private:
    QTimer timer_;
    std::function<void()> pending_;
};

}  // namespace

void connectApplicationService(ApplicationService& service, AppController& controller)
{
    QObject::connect(
        &service, &ApplicationService::activateRequested, &controller, &AppController::applicationShouldHandleReopen);
    auto* last = new LastRequest(&controller);
    QObject::connect(
        &service, &ApplicationService::openRequested, &controller, [last, &controller](const QStringList& uris) {
            last->take([&controller, uris] { controller.openFileUrls(uris); });
        });
    QObject::connect(
        &service, &ApplicationService::openTextRequested, &controller, [last, &controller](const QString& text) {
            last->take([&controller, text] { controller.openFileFromText(text); });
        });
}
