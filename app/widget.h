#pragma once

#include "changereport.h"
#include "replaceoptions.h"
#include "replacepair.h"
#include "runfailures.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <memory>

class BackupFolder;
class QPushButton;
class QThread;
class Rep;
class QDragEnterEvent;
class QDropEvent;
class QTableWidget;
class QTableWidgetItem;
class QUrl;

namespace Ui {
class WidgetForm;
}

// The main window: workbook lists of both modes, the find/replace table with its text view,
// the match option and the run control.
class Widget : public QWidget
{
    Q_OBJECT

public:
    explicit Widget(QWidget *parent = nullptr);
    ~Widget() override;

    // Switches the find/replace area to its table view, writing the text view's lines into
    // the table when the text view was current. False when that sync was refused because
    // the two texts have different line counts (the view is then back on the text view).
    bool switchToTableView();

    // Workbooks named on the command line join the Mode 1 list as if dropped onto its page
    // (the page is shown); when the drop check refuses them, a warning says so.
    void addCommandLineWorkbooks(const QStringList &paths);

private slots:
    void on_pushButton_list1_Add_clicked();
    void on_pushButton_list1_Adds_clicked();
    void on_pushButton_list1_Remove_clicked();
    void on_pushButton_list1_Clear_clicked();
    void on_tableWidget_key_itemChanged(QTableWidgetItem *item);
    void on_pushButton_key_Clear_clicked();
    void on_pushButton_key_Remove_clicked();
    void on_tableWidget_list2_itemChanged(QTableWidgetItem *item);
    void on_pushButton_list2_Add_clicked();
    void on_pushButton_list2_Adds_clicked();
    void on_pushButton_list2_RemoveRow_clicked();
    void on_pushButton_list2_RemoveColumn_clicked();
    void on_pushButton_list2_Clear_clicked();
    void on_pushButton_ClearAll_clicked();
    void on_pushButton_replace_clicked();
    void on_tabWidget_2_currentChanged(int index);
    void on_radioButton_key_toggled(bool checked);
    void on_tableWidget_list1_cellEntered(int row, int column);
    void on_tableWidget_list2_cellEntered(int row, int column);
    void ergodic(QString path, QStringList *saveList, bool onlyRoot);
    void addNameList1();
    void addNameList2();
    void setWidgetEnabled(bool enabled);

public:
    // A worker has reported: count it, show the progress, and after the last one re-enable
    // the controls and show what failed.
    void onRepDone(Rep *rep);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void addDropped(const QList<QUrl> &urls);
    void restoreChoices();
    void saveChoices();
    void configureTables();
    void syncTableToText();
    void syncTextToTable();
    void warn(const QString &title, const QString &text);
    QStringList chooseWorkbookFiles();
    // The folder dialog, then a scan of the chosen folder into saveList; false when cancelled.
    bool addWorkbookDirectory(const QString &checkKey, QStringList *saveList);
    bool chooseWorkbookDirectory(const QString &checkKey, QString *directory, bool *withSubdirectories);
    // The rule both editable tables share: a filled cell below an empty find text is refused,
    // and the first text typed into the last (entry) row adds a new entry row.
    void checkEntryCell(QTableWidget *table, QTableWidgetItem *item);
    void appendEntryRow(QTableWidget *table);
    void refuseStart();
    void beginRun(int workers);
    void startWorker(const QString &path, const QVector<ReplacePair> &pairs);
    void showRunFailures();
    // The replace options' check boxes (replaceoptionscontrols.cpp).
    void restoreOptions();
    void saveOptions();
    ReplaceOptions replaceOptions() const;
    void updateOptionControls(bool enabled);
    // Refuses (with a warning naming the row) pairs whose find text is not a valid expression.
    bool checkFindTexts(const QVector<ReplacePair> &pairs);
    void noteIgnoredPairs(const QVector<ReplacePair> &pairs);
    void showRunNotes();
    void waitForWorkers();
    // Controls beyond the form, in a row of their own under the bottom row.
    void addRunControls();
    void setRunControlsEnabled(bool enabled);
    void undoLastRun();
    // The checks of a start (the same warnings) and the jobs they give: each workbook with
    // its pairs, and the find texts for the notes. False when a check refused.
    bool takeJobs(QStringList *paths, QVector<QVector<ReplacePair>> *pairs, QVector<ReplacePair> *finds);
    void startRun(const QStringList &paths, const QVector<QVector<ReplacePair>> &pairs,
                  const QVector<ReplacePair> &finds);
    void previewRun();
    void showRunResults();

    Ui::WidgetForm *ui;
    QStringList pathList1;
    QStringList pathList2;
    int jobCount = 0;
    int doneCount = 0;
    bool tabSyncOk = true;
    bool tableSyncRefused = false;
    QSet<Rep *> runningWorkers; // only so that closing the window can wait for them
    RunFailures runFailures;
    ReplaceOptions runOptions;  // the options of the current run, taken when it started
    QStringList runNotes;       // what the run could not use or left alone, shown at its end
    int skippedFormulas = 0;
    QPushButton *pushButton_undo = nullptr;
    QPushButton *pushButton_preview = nullptr;
    QPushButton *pushButton_results = nullptr;
    QVector<changereport::Workbook> runResults; // the last run's, by list order
    QHash<Rep *, int> runJobOf;
    std::shared_ptr<BackupFolder> runBackup; // the originals of the run in progress
    QString lastRunBackups;                  // the folder of the last run, for undo
    QThread *undoThread = nullptr;
};
