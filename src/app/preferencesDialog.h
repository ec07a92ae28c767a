#pragma once
// The settings that are not chosen in the main window: the media player to follow, the web
// hosts, the donation button and the tag editors.

#include "app/platform/mediaPlayerSource.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;
class UserDefaults;

class PreferencesDialog : public QDialog {
    Q_OBJECT

public:
    // players: the media players on the bus now, offered by their own names for the setting
    // "player"; a name typed in is stored as it stands.
    PreferencesDialog(UserDefaults& defaults, const QList<PlayerChoice>& players, QWidget* parent = nullptr);

    // Stores what the dialog shows.
    void store();

private:
    struct TextSetting {
        QString key;
        QLineEdit* field;
    };

    UserDefaults& defaults_;
    QComboBox* player_;
    std::vector<TextSetting> texts_;
};
