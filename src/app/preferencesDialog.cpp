#include "app/preferencesDialog.h"

#include "app/platform/userDefaults.h"
#include "app/registeredDefaults.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

PreferencesDialog::PreferencesDialog(UserDefaults& defaults, const QList<PlayerChoice>& players, QWidget* parent)
    : QDialog(parent), defaults_(defaults)
{
    setObjectName(QStringLiteral("preferencesDialog"));
    setWindowTitle(tr("Tunewell Preferences"));
    setMinimumWidth(500);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    player_ = new QComboBox(this);
    player_->setObjectName(QStringLiteral("playerSetting"));
    player_->setEditable(true);
    // Return in the field accepts the dialog rather than adding an item without a setting.
    player_->setInsertPolicy(QComboBox::NoInsert);
    player_->addItem(tr("Any player"), QString());
    for (const PlayerChoice& player : players) player_->addItem(player.identity, player.setting);
    const QString stored = defaults_.stringForKey(settingKeys::player);
    const int index = player_->findData(stored);
    if (index >= 0)
        player_->setCurrentIndex(index);
    else
        player_->setEditText(stored);
    form->addRow(tr("Media &player:"), player_);

    const std::pair<QString, QString> rows[] = {{settingKeys::twitterHost, tr("&Status page host:")},
        {settingKeys::makerHost, tr("&Home page host:")}, {settingKeys::donationHost, tr("&Donation host:")},
        {settingKeys::donationButtonId, tr("Donation &button:")},
        {settingKeys::editorForCreator(kMediaRageCreator), tr("Media Rage editor:")},
        {settingKeys::editorForCreator(kTheTaggerCreator), tr("The Tagger editor:")},
        {settingKeys::editorForCreator(kID3XCreator), tr("ID3X editor:")}};
    for (const auto& [key, label] : rows) {
        auto* field = new QLineEdit(defaults_.stringForKey(key), this);
        field->setObjectName(QString(key).replace(QLatin1Char('/'), QLatin1Char('_')) + QStringLiteral("Setting"));
        field->setClearButtonEnabled(true);
        if (key.startsWith(QLatin1String("editors/")))
            field->setPlaceholderText(tr("a desktop entry, e.g. org.kde.kid3.desktop"));
        form->addRow(label, field);
        texts_.push_back({key, field});
    }

    auto* note = new QLabel(tr("An empty host or button turns off the action that needs it."), this);
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &QDialog::accepted, this, &PreferencesDialog::store);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

void PreferencesDialog::store()
{
    // Only what was changed is stored, so the other settings keep following their defaults.
    const auto storeChanged = [this](const QString& value, const QString& key) {
        if (value != defaults_.stringForKey(key)) defaults_.setValue(value, key);
    };
    const int index = player_->findText(player_->currentText());
    const QVariant offered = index >= 0 ? player_->itemData(index) : QVariant();
    storeChanged(offered.isValid() ? offered.toString() : player_->currentText().trimmed(), settingKeys::player);
    for (const TextSetting& setting : texts_) storeChanged(setting.field->text().trimmed(), setting.key);
    defaults_.sync();
}
