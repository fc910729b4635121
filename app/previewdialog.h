#pragma once

#include "changereport.h"

#include <QDialog>
#include <QHash>
#include <QSet>
#include <functional>

class ChangesModel;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTableWidget;
class QTimer;
class Rep;

// 预览: runs the jobs of a run as a dry run, with the same workers, and lists every change it
// would make. 执行替换 closes it with Accepted: the caller then starts the real run.
class PreviewDialog : public QDialog
{
    Q_OBJECT

public:
    // makeRep builds the worker for one workbook exactly as a real run would.
    PreviewDialog(const QStringList &workbooks, const std::function<Rep *(int job)> &makeRep, QWidget *parent = nullptr);
    ~PreviewDialog() override;

    bool isRunning() const { return !m_running.isEmpty(); }
    ChangesModel *model() const { return m_model; }
    QSortFilterProxyModel *filteredModel() const { return m_filtered; }

private:
    void onRepDone(Rep *rep);
    void finish();
    void cancel();

    QVector<changereport::Workbook> m_results;
    QHash<Rep *, int> m_jobOf;
    QSet<Rep *> m_running;
    int m_done = 0;

    ChangesModel *m_model;
    QSortFilterProxyModel *m_filtered;
    QLabel *m_status;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
    QLineEdit *m_filter;
    QTimer *m_filterDelay;
    QTableWidget *m_counts;
    QTableView *m_table;
    QPushButton *m_export;
    QPushButton *m_run;
};
