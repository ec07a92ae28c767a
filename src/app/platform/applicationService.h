#pragma once
// The application's own D-Bus face, org.freedesktop.Application on org.tunewell.Tunewell: how
// the desktop, the file manager hooks and a second `tunewell` hand their requests to the one
// instance of the session.

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class ApplicationService : public QObject {
    Q_OBJECT

public:
    static inline const QString kBusName = QStringLiteral("org.tunewell.Tunewell");
    static inline const QString kObjectPath = QStringLiteral("/org/tunewell/Tunewell");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.Application");
    static inline const QString kOpenTextAction = QStringLiteral("open-text");

    enum class Registration { registered, otherInstanceRuns, noBus };

    explicit ApplicationService(QObject* parent = nullptr);
    // Serves the interface and takes the name; otherInstanceRuns when the name has an owner.
    Registration registerOn(QDBusConnection bus);

signals:
    void activateRequested();
    // file: URLs, as the interface has them.
    void openRequested(const QStringList& uris);
    void openTextRequested(const QString& text);
};

// What a second instance hands over before it exits.
struct ForwardedRequest {
    QStringList uris;  // Open when not empty
    QString text;      // ActivateAction("open-text") when not null
};
// False when the running instance could not be reached.
bool forwardToRunningInstance(QDBusConnection bus, const ForwardedRequest& request);

// A file: URL for path bytes that need not be UTF-8.
QString fileUrlOfPathBytes(const QByteArray& absolutePath);

class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationAdaptor(ApplicationService* service);

public slots:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& actionName, const QVariantList& parameter, const QVariantMap& platformData);

private:
    ApplicationService* service_;
};
