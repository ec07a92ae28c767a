#include "app/itemTableWindow.h"

#include "app/plainText.h"
#include "ui_itemTableWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <algorithm>

namespace {

constexpr int kWholeTextRole = Qt::UserRole + 1;

// No cell shows more, however long the value: thousands of long values would otherwise hold
// their text several times over in the table.
constexpr qsizetype kCellLimit = 2000;
// Shorter cells need no tooltip.
constexpr qsizetype kShortCell = 40;

// A cell is one line: a value's line breaks would make its row as tall as the value.
QString cellText(const QString& text)
{
    QString line = text;
    if (line.size() > kCellLimit) {
        qsizetype cut = kCellLimit;
        if (line.at(cut - 1).isHighSurrogate()) --cut;
        line = line.left(cut) + QChar(0x2026);
    }
    for (QChar& unit : line)
        if (unit == QLatin1Char('\n') || unit == QLatin1Char('\r') || unit == QChar(0x2028)) unit = QLatin1Char(' ');
    return line;
}

}  // namespace

ItemTableWindow::ItemTableWindow(
    const QString& objectName, const QString& title, const QStringList& headers, QWidget* parent)
    : QDialog(parent), model_(new QStandardItemModel(this)), filter_(new QSortFilterProxyModel(this)), title_(title)
{
    setObjectName(objectName);
    setWindowTitle(title);
    // Before any remembered geometry is restored.
    resize(520, 440);
    model_->setHorizontalHeaderLabels(headers);
    filter_->setSourceModel(model_);
    filter_->setFilterKeyColumn(-1);
    filter_->setFilterCaseSensitivity(Qt::CaseInsensitive);
}

void ItemTableWindow::makeControls()
{
    if (ui_) return;
    ui_ = std::make_unique<Ui::ItemTableWindow>();
    // setupUi names the window after the form; its settings go by this name.
    const QString name = objectName();
    ui_->setupUi(this);
    setObjectName(name);
    setWindowTitle(title_);
    ui_->itemTable->setModel(filter_);
    ui_->itemTable->horizontalHeader()->setStretchLastSection(true);
    ui_->itemTable->verticalHeader()->setVisible(false);
    ui_->itemTable->setAccessibleName(title_);
    ui_->itemTable->resizeColumnToContents(0);
    connect(ui_->filterField, &QLineEdit::textChanged, this, [this](const QString& text) {
        filter_->setFilterFixedString(text);
        updateCount();
    });
    ui_->itemTable->installEventFilter(this);
    auto* close = new QShortcut(QKeySequence::Close, this);
    close->setObjectName(QStringLiteral("closeShortcut"));
    connect(close, &QShortcut::activated, this, &QWidget::close);
    updateCount();
}

void ItemTableWindow::showEvent(QShowEvent* event)
{
    makeControls();
    fill();
    updateCount();
    QDialog::showEvent(event);
}

ItemTableWindow::~ItemTableWindow() = default;

void ItemTableWindow::setRows(const std::vector<QStringList>& rows)
{
    rows_ = rows;
    filled_ = false;
    // A hidden window is filled when it shows: most files' items are never looked at.
    if (!isVisible()) return;
    fill();
    updateCount();
}

void ItemTableWindow::fill() const
{
    if (filled_) return;
    filled_ = true;
    model_->removeRows(0, model_->rowCount());
    for (const QStringList& row : rows_) {
        QList<QStandardItem*> cells;
        for (const QString& text : row) {
            const QString shown = cellText(text);
            auto* cell = new QStandardItem(shown);
            cell->setData(text, kWholeTextRole);
            // Escaped: a tooltip guesses markup from the text.
            if (shown.size() >= kShortCell) cell->setToolTip(asRichText(shown));
            cell->setEditable(false);
            cells.append(cell);
        }
        model_->appendRow(cells);
    }
    if (ui_) ui_->itemTable->resizeColumnToContents(0);
}

int ItemTableWindow::rowCount() const { return int(rows_.size()); }

const QAbstractItemModel* ItemTableWindow::shownRows() const
{
    fill();
    return filter_;
}

void ItemTableWindow::updateCount()
{
    if (!ui_) return;
    const int shown = filter_->rowCount();
    const int all = model_->rowCount();
    ui_->itemCountLabel->setText(tr("%1 of %2 shown").arg(shown).arg(all));
}

QString ItemTableWindow::selectedRowsText() const
{
    std::vector<int> rows;
    if (ui_)
        for (const QModelIndex& index : ui_->itemTable->selectionModel()->selectedRows()) rows.push_back(index.row());
    if (rows.empty())
        for (int row = 0; row < filter_->rowCount(); ++row) rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    QString text;
    for (const int row : rows) {
        QStringList cells;
        for (int column = 0; column < filter_->columnCount(); ++column)
            cells.append(filter_->index(row, column).data(kWholeTextRole).toString());
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

void ItemTableWindow::copySelectedRows() const
{
    QGuiApplication::clipboard()->setText(selectedRowsText(), QClipboard::Clipboard);
}

bool ItemTableWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (!ui_ || watched != ui_->itemTable || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The view's own Copy takes one cell.
    if (key->matches(QKeySequence::Copy)) {
        copySelectedRows();
        return true;
    }
    // Typing in the table filters it, as in the filter field.
    const QString typed = key->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint() && !typed.at(0).isSpace();
    if (printable && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        ui_->filterField->setFocus();
        ui_->filterField->insert(typed);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
