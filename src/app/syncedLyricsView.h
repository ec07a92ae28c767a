#pragma once
// The lyrics window's table of synced lines: each line with its time, and the line sung now
// marked while a player tells where it is.

#include "metadata/audioRecord.h"

#include <vector>

class QTableWidget;

// One row a line, in the file's order, texts as plain text; nothing marked.
void fillSyncedLyrics(QTableWidget* table, const std::vector<recordSyncedLine>& lines);
// Marks that row (bold, on the highlight colour) and scrolls it into the middle; -1 marks none.
// Only a change touches the table.
void markSyncedLine(QTableWidget* table, int row);
// The row marked, -1 for none.
int markedSyncedLine(const QTableWidget* table);
