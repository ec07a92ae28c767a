#pragma once
// A window with a table of a file's items (its chapters, every tag item): filtered by typing,
// copied as lines of tab-separated cells, every value shown as plain text.

#include <QDialog>
#include <QStringList>

#include <memory>
#include <vector>

class QAbstractItemModel;
class QSortFilterProxyModel;
class QStandardItemModel;

namespace Ui {
class ItemTableWindow;
}

class ItemTableWindow : public QDialog {
    Q_OBJECT

public:
    // title and headers translated; the table is named by the title for screen readers.
    ItemTableWindow(
        const QString& objectName, const QString& title, const QStringList& headers, QWidget* parent = nullptr);
    ~ItemTableWindow() override;

    // Each row holds one whole text per column; a cell shows it on one line, capped.
    void setRows(const std::vector<QStringList>& rows);
    int rowCount() const;
    // The rows as the filter leaves them, whether the window was ever shown or not.
    const QAbstractItemModel* shownRows() const;
    // The rows selected and still shown by the filter, in table order, whole texts; every shown
    // row when none is selected.
    QString selectedRowsText() const;
    void copySelectedRows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The controls are made when the window first shows: most files have no chapters, and the
    // main window starts sooner without them.
    void makeControls();
    // The model from the rows, once for each file.
    void fill() const;
    void updateCount();

    std::unique_ptr<Ui::ItemTableWindow> ui_;
    QStandardItemModel* model_;
    QSortFilterProxyModel* filter_;
    QString title_;
    std::vector<QStringList> rows_;
    mutable bool filled_ = true;
};
