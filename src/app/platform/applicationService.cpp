#include "app/platform/applicationService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

namespace {
// A running instance answers at once; anything longer means it hangs.
constexpr int kForwardTimeoutMilliseconds = 5000;
}  // namespace

ApplicationService::ApplicationService(QObject* parent) : QObject(parent) { new ApplicationAdaptor(this); }

ApplicationService::Registration ApplicationService::registerOn(QDBusConnection bus)
{
    if (!bus.isConnected() || !bus.interface()) return Registration::noBus;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        kBusName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) return Registration::noBus;
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered) return Registration::otherInstanceRuns;
    bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors);
    return Registration::registered;
}

bool forwardToRunningInstance(QDBusConnection bus, const ForwardedRequest& request)
{
    QDBusMessage call;
    if (!request.text.isNull()) {
        call = QDBusMessage::createMethodCall(ApplicationService::kBusName, ApplicationService::kObjectPath,
            ApplicationService::kInterface, QStringLiteral("ActivateAction"));
        call << ApplicationService::kOpenTextAction
             << QVariant::fromValue(QVariantList{QVariant::fromValue(QDBusVariant(request.text))}) << QVariantMap();
    } else if (!request.uris.isEmpty()) {
        call = QDBusMessage::createMethodCall(ApplicationService::kBusName, ApplicationService::kObjectPath,
            ApplicationService::kInterface, QStringLiteral("Open"));
        call << request.uris << QVariantMap();
    } else {
        call = QDBusMessage::createMethodCall(ApplicationService::kBusName, ApplicationService::kObjectPath,
            ApplicationService::kInterface, QStringLiteral("Activate"));
        call << QVariantMap();
    }
    const QDBusMessage reply = bus.call(call, QDBus::Block, kForwardTimeoutMilliseconds);
    return reply.type() == QDBusMessage::ReplyMessage;
}

QString fileUrlOfPathBytes(const QByteArray& absolutePath)
{
    return QStringLiteral("file://") + QString::fromLatin1(absolutePath.toPercentEncoding("/"));
}

ApplicationAdaptor::ApplicationAdaptor(ApplicationService* service) : QDBusAbstractAdaptor(service), service_(service)
{
}

void ApplicationAdaptor::Activate(const QVariantMap& platformData)
{
    Q_UNUSED(platformData);
    emit service_->activateRequested();
}

void ApplicationAdaptor::Open(const QStringList& uris, const QVariantMap& platformData)
{
    Q_UNUSED(platformData);
    emit service_->openRequested(uris);
}

void ApplicationAdaptor::ActivateAction(
    const QString& actionName, const QVariantList& parameter, const QVariantMap& platformData)
{
    Q_UNUSED(platformData);
    if (actionName != ApplicationService::kOpenTextAction || parameter.size() != 1) return;
    QVariant text = parameter.front();
    if (text.canConvert<QDBusVariant>()) text = text.value<QDBusVariant>().variant();
    if (text.typeId() != QMetaType::QString) return;
    emit service_->openTextRequested(text.toString());
}
