// The find/replace table of the first mode and its text view.
#include "tablecells.h"
#include "widget.h"
#include "ui_widgetform.h"

#include <QDebug>

void Widget::on_tableWidget_key_itemChanged(QTableWidgetItem *item)
{
    checkEntryCell(ui->tableWidget_key, item);
}

void Widget::on_pushButton_key_Remove_clicked()
{
    QTableWidget *table = ui->tableWidget_key;
    const int row = table->currentRow();
    if (row != -1)
        table->removeRow(row);
    if (table->rowCount() == 0)
        on_pushButton_key_Clear_clicked();
}

void Widget::on_pushButton_key_Clear_clicked()
{
    QTableWidget *table = ui->tableWidget_key;
    table->setRowCount(1);
    table->setItem(0, 0, new QTableWidgetItem());
    table->setItem(0, 1, new QTableWidgetItem());
}

// Runs for tab changes made by code too, so a refused sync clears tabSyncOk before it switches
// back. Without that flag the switch back would start the opposite sync, which could overwrite the
// edits just refused.
void Widget::on_tabWidget_2_currentChanged(int index)
{
    if (!tabSyncOk) {
        tabSyncOk = true; // our own switch-back after a refused sync
        return;
    }
    if (index == 1)
        syncTableToText();
    else if (index == 0)
        syncTextToTable();
}

// The tab change runs syncTextToTable before setCurrentIndex returns, so a refusal is known by the
// last line. If the table is already in front, no signal comes and the answer is true.
bool Widget::switchToTableView()
{
    tableSyncRefused = false;
    ui->tabWidget_2->setCurrentIndex(0);
    return !tableSyncRefused;
}

void Widget::syncTableToText()
{
    QTableWidget *table = ui->tableWidget_key;
    const int rows = table->rowCount();
    if (rows <= 1)
        return;
    // The last row is the entry row, so rows - 2 is the pair above it: with 4 rows, row 2 is
    // checked here and rows 0 to 2 are copied below.
    if (cellText(table, rows - 2, 0).isEmpty()) {
        tabSyncOk = false;
        ui->tabWidget_2->setCurrentIndex(0);
        warn(tr("警告!"), tr("关键字与预替换内容数量不相同,请检查!"));
        return;
    }
    tabSyncOk = true;
    QStringList finds;
    QStringList replacements;
    for (int r = 0; r < rows - 1; ++r) {
        finds << cellText(table, r, 0);
        replacements << cellText(table, r, 1);
    }
    ui->plainTextEdit_s1->setPlainText(finds.join(QLatin1Char('\n')));
    ui->plainTextEdit_s2->setPlainText(replacements.join(QLatin1Char('\n')));
}

void Widget::syncTextToTable()
{
    const QString findText = ui->plainTextEdit_s1->toPlainText();
    if (findText.isEmpty())
        return;
    const QStringList finds = findText.split(QLatin1Char('\n'));
    // Empty lines count: a trailing line break adds a pair, and an empty replacement text still
    // splits into one empty line, so a single find text can be replaced by nothing.
    const QStringList replacements = ui->plainTextEdit_s2->toPlainText().split(QLatin1Char('\n'));
    qDebug() << finds.size() << replacements.size();
    if (finds.size() != replacements.size()) {
        tableSyncRefused = true;
        tabSyncOk = false;
        ui->tabWidget_2->setCurrentIndex(1);
        warn(tr("警告!"), tr("关键字文本与预替换内容文本数量不相同,请检查!"));
        return;
    }
    tabSyncOk = true;
    QTableWidget *table = ui->tableWidget_key;
    const int n = finds.size();
    // Sized with the entry row before filling: setItem emits itemChanged, and checkEntryCell would
    // append a row whenever the filled row were the last one.
    table->setRowCount(n + 1);
    for (int r = 0; r < n; ++r) {
        qDebug() << finds.at(r) << replacements.at(r);
        table->setItem(r, 0, new QTableWidgetItem(finds.at(r)));
        table->setItem(r, 1, new QTableWidgetItem(replacements.at(r)));
    }
    table->setItem(n, 0, new QTableWidgetItem());
    table->setItem(n, 1, new QTableWidgetItem());
}
