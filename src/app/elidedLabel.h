#pragma once
// A selectable value field that keeps its row's height: a long text is elided in the middle and
// shown whole in the tooltip, always as plain text. A click gives it the focus; copying takes the
// whole text unless a part of it is selected.

#include <QLabel>

class QMenu;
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
    // What the tooltip shows, as plain text: "" for none.
    QString toolTipText() const;

    // The selected part when the text is shown whole, else the whole text; "" when there is none.
    QString textToCopy() const;
    void copyToClipboard() const;
    void clearSelection();
    // The menu of the field's context menu, with Copy.
    QMenu* makeContextMenu(QWidget* parent);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    // The user began to select in this field, by mouse or by moving the focus here.
    void selectionStarted();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void updateElision();

    QString fullText_;
    QString permanentToolTip_;
};
