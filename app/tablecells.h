#pragma once

#include <QTableWidget>

// The text of a cell; a cell the user never typed into has no item and reads as empty.
inline QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}
