// The workbook list of the first mode: one row per workbook, its full path as tooltip.
#include "busycursor.h"
#include "widget.h"
#include "ui_widgetform.h"

#include <QCursor>
#include <QFileInfo>
#include <QToolTip>

void Widget::on_pushButton_list1_Add_clicked()
{
    const QStringList files = chooseWorkbookFiles();
    if (files.isEmpty())
        return;
    pathList1 += files;
    addNameList1();
}

void Widget::on_pushButton_list1_Adds_clicked()
{
    if (addWorkbookDirectory(QStringLiteral("c1"), &pathList1))
        addNameList1();
}

// Only the current row goes, even when more rows are selected.
void Widget::on_pushButton_list1_Remove_clicked()
{
    QTableWidget *table = ui->tableWidget_list1;
    const int row = table->currentRow();
    if (row != -1) {
        table->removeRow(row);
        if (row >= 0 && row < pathList1.size())
            pathList1.removeAt(row);
    }
    if (table->rowCount() == 0)
        on_pushButton_list1_Clear_clicked();
}

void Widget::on_pushButton_list1_Clear_clicked()
{
    ui->tableWidget_list1->setRowCount(0);
    pathList1.clear();
}

// Rows show file names only; the tooltip tells workbooks of the same name apart.
void Widget::on_tableWidget_list1_cellEntered(int row, int column)
{
    Q_UNUSED(column)
    if (row >= 0 && row < pathList1.size())
        QToolTip::showText(QCursor::pos(), pathList1.at(row));
}

void Widget::addNameList1()
{
    BusyCursor busy; // thousands of rows or columns take a moment
    QTableWidget *table = ui->tableWidget_list1;
    table->setRowCount(pathList1.size());
    for (int i = 0; i < pathList1.size(); ++i)
        table->setItem(i, 0, new QTableWidgetItem(QFileInfo(pathList1.at(i)).fileName()));
}
