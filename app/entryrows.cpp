// The entry row of the two editable tables: always one empty row at the end, where a new
// line is typed.
#include "tablecells.h"
#include "widget.h"

void Widget::checkEntryCell(QTableWidget *table, QTableWidgetItem *item)
{
    if (item->text().isEmpty())
        return;
    const int row = item->row();
    if (row > 0 && cellText(table, row - 1, 0).isEmpty()) {
        warn(tr("警告"), tr("上一条[被替换关键字]为空,请补充!"));
        item->setText(QString());
        return;
    }
    if (row == table->rowCount() - 1)
        appendEntryRow(table);
}

void Widget::appendEntryRow(QTableWidget *table)
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < table->columnCount(); ++column)
        table->setItem(row, column, new QTableWidgetItem());
}
