#pragma once
// The cover view's steps through every picture of the file: which one is shown, its type and size
// under it, the buttons and keys that step. The window holds the bytes of one picture, the cover:
// another picture is named and described, and shown as a picture icon.

#include "metadata/audioRecord.h"

#include <QIcon>
#include <QImage>
#include <QObject>

#include <vector>

class QAbstractButton;
class QLabel;

class CoverStepper : public QObject {
    Q_OBJECT

public:
    CoverStepper(
        QLabel* cover, QLabel* caption, QAbstractButton* previous, QAbstractButton* next, QObject* parent = nullptr);

    // The file's pictures; the cover is the one whose bytes the window holds (null image for
    // none that decodes), shown first; icon stands in where no picture is.
    void setPictures(
        const std::vector<recordPicture>& pictures, const recordCover& kept, const QImage& cover, const QIcon& icon);
    // Steps by that many pictures, round from the last to the first.
    void step(int by);
    int shownIndex() const { return shown_; }
    // "2 of 3: back cover", then "300 x 300, PNG, 12.4 KB"; "" for a file with one picture or none.
    QString captionText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCurrent();

    QLabel* cover_;
    QLabel* caption_;
    QAbstractButton* previous_;
    QAbstractButton* next_;
    std::vector<recordPicture> pictures_;
    int coverIndex_ = -1;  // the picture whose bytes are held
    int shown_ = -1;
    QImage image_;
    QIcon icon_;
};

// The entry of the list that the record keeps the bytes of: the first of its size and format,
// a front cover before others; -1 for none.
int keptPictureIndex(const std::vector<recordPicture>& pictures, const recordCover& kept);
