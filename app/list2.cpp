// The grid of the second mode: column 0 holds the find texts, column c >= 1 the replacements
// for the workbook pathList2[c - 1]; the last row is the entry row and is never read.
#include "busycursor.h"
#include "widget.h"
#include "ui_widgetform.h"

#include <QCursor>
#include <QFileInfo>
#include <QHeaderView>
#include <QToolTip>

void Widget::on_tableWidget_list2_itemChanged(QTableWidgetItem *item)
{
    checkEntryCell(ui->tableWidget_list2, item);
}

void Widget::on_pushButton_list2_Add_clicked()
{
    const QStringList files = chooseWorkbookFiles();
    if (files.isEmpty())
        return;
    pathList2 += files;
    addNameList2();
}

void Widget::on_pushButton_list2_Adds_clicked()
{
    if (addWorkbookDirectory(QStringLiteral("c2"), &pathList2))
        addNameList2();
}

// Removing the entry row brings a fresh one back: otherwise the filled row above it would
// become the last row, which a run never reads.
void Widget::on_pushButton_list2_RemoveRow_clicked()
{
    QTableWidget *table = ui->tableWidget_list2;
    const int row = table->currentRow();
    if (row != -1) {
        const bool entryRow = row == table->rowCount() - 1;
        table->removeRow(row);
        if (entryRow && table->rowCount() > 0)
            appendEntryRow(table);
    }
    if (table->rowCount() == 0)
        on_pushButton_list2_Clear_clicked();
}

// Column 0 holds the find texts every other column refers to, so it is never removed.
void Widget::on_pushButton_list2_RemoveColumn_clicked()
{
    QTableWidget *table = ui->tableWidget_list2;
    const int column = table->currentColumn();
    if (column >= 1) {
        table->removeColumn(column);
        if (column - 1 < pathList2.size())
            pathList2.removeAt(column - 1);
    }
    if (table->columnCount() == 0)
        on_pushButton_list2_Clear_clicked();
}

// Back to one empty cell and no workbooks; the label of column 0 stays as it is.
void Widget::on_pushButton_list2_Clear_clicked()
{
    QTableWidget *table = ui->tableWidget_list2;
    table->setRowCount(1);
    table->setColumnCount(1);
    table->setItem(0, 0, new QTableWidgetItem());
    pathList2.clear();
}

void Widget::on_tableWidget_list2_cellEntered(int row, int column)
{
    Q_UNUSED(row)
    if (column >= 1 && column - 1 < pathList2.size())
        QToolTip::showText(QCursor::pos(), pathList2.at(column - 1));
}

// New columns come without items; existing cells keep their texts.
void Widget::addNameList2()
{
    BusyCursor busy; // thousands of rows or columns take a moment
    QTableWidget *table = ui->tableWidget_list2;
    table->setColumnCount(pathList2.size() + 1);
    QStringList labels{tr("关键字")};
    for (const QString &path : qAsConst(pathList2))
        labels << QFileInfo(path).fileName();
    // A header sized to its contents measures every section again on each label it is given;
    // with a folder of thousands of workbooks that would freeze the window for minutes.
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    table->setHorizontalHeaderLabels(labels);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
}
