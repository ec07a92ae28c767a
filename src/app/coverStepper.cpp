#include "app/coverStepper.h"

#include "app/qtStrings.h"
#include "app/viewBinding.h"
#include "foundation/numberFormatting.h"
#include "metadata/tags/pictures.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>

int keptPictureIndex(const std::vector<recordPicture>& pictures, const recordCover& kept)
{
    if (!kept.bytes) return -1;
    int found = -1;
    for (size_t index = 0; index < pictures.size(); ++index) {
        const recordPicture& picture = pictures[index];
        if (picture.size != kept.size || (picture.format != 0 && picture.format != kept.format)) continue;
        // A front cover is the one kept when the file has one.
        if (picture.type == kPictureTypeFrontCover) return int(index);
        if (found < 0) found = int(index);
    }
    return found;
}

CoverStepper::CoverStepper(
    QLabel* cover, QLabel* caption, QAbstractButton* previous, QAbstractButton* next, QObject* parent)
    : QObject(parent), cover_(cover), caption_(caption), previous_(previous), next_(next)
{
    connect(previous_, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(next_, &QAbstractButton::clicked, this, [this] { step(1); });
    cover_->setFocusPolicy(Qt::StrongFocus);
    cover_->installEventFilter(this);
    setPictures({}, recordCover(), QImage(), QIcon());
}

void CoverStepper::setPictures(
    const std::vector<recordPicture>& pictures, const recordCover& kept, const QImage& cover, const QIcon& icon)
{
    pictures_ = pictures;
    coverIndex_ = cover.isNull() ? -1 : keptPictureIndex(pictures_, kept);
    shown_ = coverIndex_ >= 0 ? coverIndex_ : (pictures_.empty() ? -1 : 0);
    image_ = cover;
    icon_ = icon;
    const bool several = pictures_.size() > 1;
    previous_->setVisible(several);
    next_->setVisible(several);
    caption_->setVisible(several);
    caption_->setText(captionText());
    cover_->setAccessibleDescription(caption_->text());
}

void CoverStepper::step(int by)
{
    if (pictures_.size() < 2) return;
    const int count = int(pictures_.size());
    shown_ = ((shown_ + by) % count + count) % count;
    showCurrent();
}

void CoverStepper::showCurrent()
{
    if (shown_ == coverIndex_)
        showCoverPicture(cover_, image_, icon_);
    else
        showCoverPicture(cover_, QImage(), QIcon::fromTheme(QStringLiteral("image-x-generic"), icon_));
    caption_->setText(captionText());
    // What a screen reader says of the picture as it steps.
    cover_->setAccessibleDescription(caption_->text());
}

QString CoverStepper::captionText() const
{
    if (pictures_.size() < 2 || shown_ < 0) return QString();
    const recordPicture& picture = pictures_[size_t(shown_)];
    const char* type = amdPictureTypeName(picture.type);
    QString heading = tr("%1 of %2").arg(shown_ + 1).arg(pictures_.size());
    if (type) heading += QStringLiteral(": ") + QString::fromLatin1(type);
    QStringList details;
    if (picture.width > 0 && picture.height > 0)
        details << QStringLiteral("%1 x %2").arg(picture.width).arg(picture.height);
    if (const char* format = amdPictureFormatName(picture.format)) details << QString::fromLatin1(format);
    details << toQString(NMBStringMakeSizeString(picture.size));
    QString text = heading + QLatin1Char('\n') + details.join(QStringLiteral(", "));
    if (shown_ != coverIndex_) text += QLatin1Char('\n') + tr("(only the cover is shown)");
    return text;
}

bool CoverStepper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cover_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_PageUp) {
            step(-1);
            return true;
        }
        if (key == Qt::Key_Right || key == Qt::Key_PageDown) {
            step(1);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
