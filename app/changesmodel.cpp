/*
 * Turns a run's workbooks into one flat table: setWorkbooks only adds up how many rows each
 * workbook takes, and data looks a cell up in the owning ChangeLog when a view asks for it. The
 * running totals in m_firstRow tie the two together, so they must be rebuilt whenever m_workbooks
 * changes. The dry-run flag given with the workbooks affects only the wording of the status
 * column.
 */
#include "changesmodel.h"

#include "changelog.h"

#include <QDir>
#include <algorithm>

ChangesModel::ChangesModel(QObject *parent) : QAbstractTableModel(parent), m_firstRow(1, 0) {}

void ChangesModel::setWorkbooks(const QVector<changereport::Workbook> &workbooks, bool dryRun)
{
    beginResetModel();
    m_workbooks = workbooks;
    m_dryRun = dryRun;
    m_names.clear();
    m_firstRow.assign(1, 0);
    for (const changereport::Workbook &w : qAsConst(m_workbooks)) {
        m_names << QDir::toNativeSeparators(w.path);
        // A workbook without a log takes no rows, so its start equals the next one's: counts of 3,
        // none and 2 give 0, 3, 3, 5.
        const int rows = w.outcome.changes ? w.outcome.changes->size() : 0;
        m_firstRow.push_back(m_firstRow.back() + rows);
    }
    endResetModel();
}

int ChangesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_firstRow.back();
}

int ChangesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ChangesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    // The workbook whose rows hold this one.
    const auto it = std::upper_bound(m_firstRow.begin(), m_firstRow.end(), index.row()) - 1;
    // The last start not above the row wins, which skips workbooks without rows: with starts 0, 3,
    // 3, 5, row 3 is entry 0 of workbook 2, not of workbook 1. That is also why the log
    // dereferenced below exists.
    const int workbook = int(it - m_firstRow.begin());
    const int entry = index.row() - *it;
    const ChangeLog &log = *m_workbooks.at(workbook).outcome.changes;
    switch (index.column()) {
    case Workbook: return m_names.at(workbook);
    case Sheet: return log.sheetNames().value(log.sheet(entry));
    case Cell: return log.cellReference(entry);
    case Before: return QString::fromUtf8(log.beforeUtf8(entry).data(), int(log.beforeUtf8(entry).size()));
    case After: return QString::fromUtf8(log.afterUtf8(entry).data(), int(log.afterUtf8(entry).size()));
    case Status:
        switch (log.kind(entry)) {
        case ChangeLog::Kind::Changed: return m_dryRun ? tr("将替换") : tr("已替换");
        case ChangeLog::Kind::Refused: return tr("未能写入");
        case ChangeLog::Kind::Skipped: return tr("跳过");
        }
    }
    return QVariant();
}

QVariant ChangesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Workbook: return tr("工作簿");
    case Sheet: return tr("工作表");
    case Cell: return tr("单元格");
    case Before: return tr("原内容");
    case After: return tr("新内容");
    case Status: return tr("状态");
    }
    return QVariant();
}
