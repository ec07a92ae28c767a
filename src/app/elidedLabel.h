#pragma once
// A selectable value field that keeps its row's height: a long text is elided in the middle and
// shown whole in the tooltip.

#include <QLabel>
#include <QString>

class ElidedLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString fullText READ fullText WRITE setFullText)

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QString fullText() const { return fullText_; }
    void setFullText(const QString& text);
    // A tooltip that stays whatever the text, in place of the whole text when elided.
    void setPermanentToolTip(const QString& toolTip);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateElision();

    QString fullText_;
    QString permanentToolTip_;
};
