#pragma once
// What stands in for finding an application by its creator code and opening a document with it:
// XDG desktop entries, launched through GIO with their own field codes, never through a shell.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// One installed application, as its desktop entry describes it.
struct DesktopApp {
    QString id;  // "org.kde.kid3-qt.desktop"
    QString name;
    QStringList categories;
};

// Whether the application belongs in the Edit tags popup: a tag editor that we know by its
// entry, or an application filed under audio.
bool isTagEditorOrAudioTool(const DesktopApp& app);
// The tag editors that we know, under every id that distributions give them.
const QStringList& knownTagEditorIds();

class DesktopApps {
public:
    virtual ~DesktopApps() = default;
    // False when the entry is not installed or the launch fails; why, when given, then says what
    // failed.
    virtual bool launchWithFile(const QString& desktopId, const QByteArray& pathBytes, QString* why = nullptr) = 0;
    // The name of the application that opens links of the scheme; "" when none does.
    virtual QString handlerForScheme(const QString& scheme) const = 0;
    // Every application that says it opens files of the MIME type, the default first.
    virtual std::vector<DesktopApp> applicationsForType(const QString& mimeType) const = 0;
    // The installed application of the entry, or one with an empty id.
    virtual DesktopApp application(const QString& desktopId) const = 0;
};

class GioDesktopApps : public DesktopApps {
public:
    bool launchWithFile(const QString& desktopId, const QByteArray& pathBytes, QString* why = nullptr) override;
    QString handlerForScheme(const QString& scheme) const override;
    std::vector<DesktopApp> applicationsForType(const QString& mimeType) const override;
    DesktopApp application(const QString& desktopId) const override;
};
