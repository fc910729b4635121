#pragma once

#include "changereport.h"

#include <QDialog>

class QTableWidget;

// 运行结果: one row per workbook of the last run with its status, and 导出 of every change.
class ResultsDialog : public QDialog
{
    Q_OBJECT

public:
    ResultsDialog(const QVector<changereport::Workbook> &workbooks, QWidget *parent = nullptr);
    QTableWidget *table() const { return m_table; }

private:
    QTableWidget *m_table;
};
