#pragma once

#include "changereport.h"

#include <QAbstractTableModel>
#include <QVector>
#include <vector>

// The changes of a run as one table, row by row straight from each workbook's ChangeLog:
// no item per cell, so a preview of hundreds of thousands of changes stays quick.
class ChangesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Workbook, Sheet, Cell, Before, After, Status, ColumnCount };

    explicit ChangesModel(QObject *parent = nullptr);
    void setWorkbooks(const QVector<changereport::Workbook> &workbooks, bool dryRun);
    const QVector<changereport::Workbook> &workbooks() const { return m_workbooks; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<changereport::Workbook> m_workbooks;
    QStringList m_names;          // each workbook's path as shown
    std::vector<int> m_firstRow;  // the first row of each workbook, plus the total at the end
    bool m_dryRun = true;
};
