#include "app/syncedLyricsView.h"

#include "app/plainText.h"
#include "app/playPosition.h"
#include "app/qtStrings.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace {

const char* const kMarkedRow = "markedRow";
constexpr int kCellMargin = 8;

void setMarked(QTableWidget* table, int row, bool marked)
{
    if (row < 0 || row >= table->rowCount()) return;
    for (int column = 0; column < table->columnCount(); ++column) {
        QTableWidgetItem* cell = table->item(row, column);
        if (!cell) continue;
        QFont font = table->font();
        font.setBold(marked);
        cell->setFont(font);
        cell->setBackground(marked ? table->palette().brush(QPalette::Highlight) : QBrush());
        cell->setForeground(marked ? table->palette().brush(QPalette::HighlightedText) : QBrush());
    }
}

}  // namespace

void fillSyncedLyrics(QTableWidget* table, const std::vector<recordSyncedLine>& lines)
{
    table->setProperty(kMarkedRow, -1);
    table->clearContents();
    table->setRowCount(int(lines.size()));
    for (size_t index = 0; index < lines.size(); ++index) {
        auto* time = new QTableWidgetItem(playTimeText(lines[index].timeMs));
        time->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(int(index), 0, time);
        // SYLT lines often begin with their line break.
        table->setItem(int(index), 1, new QTableWidgetItem(shownText(toQString(lines[index].text).trimmed())));
    }
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    // Wide enough for the marked line's bold time, so that marking never wraps it.
    QFont bold = table->font();
    bold.setBold(true);
    int widest = 0;
    for (int row = 0; row < table->rowCount(); ++row)
        widest = std::max(widest, QFontMetrics(bold).horizontalAdvance(table->item(row, 0)->text()));
    table->setColumnWidth(0, std::max(table->horizontalHeader()->sectionSizeHint(0), widest + 2 * kCellMargin));
}

void markSyncedLine(QTableWidget* table, int row)
{
    const int marked = markedSyncedLine(table);
    if (row == marked) return;
    setMarked(table, marked, false);
    setMarked(table, row, true);
    table->setProperty(kMarkedRow, row);
    if (QTableWidgetItem* cell = row >= 0 ? table->item(row, 1) : nullptr)
        table->scrollToItem(cell, QAbstractItemView::PositionAtCenter);
}

int markedSyncedLine(const QTableWidget* table)
{
    const QVariant marked = table->property(kMarkedRow);
    return marked.isValid() ? marked.toInt() : -1;
}
