/*
 * Sets up the main window and carries its choices from one session to the next through
 * SettingsFile. The form has to be set up first, because the later steps reach their controls
 * through ui; on closing, the choices are saved and running threads waited for before ui is
 * deleted.
 */
#include "widget.h"
#include "settingsfile.h"
#include "ui_widgetform.h"

#include <QHeaderView>
#include <QMessageBox>

Widget::Widget(QWidget *parent)
    : QWidget(parent), ui(new Ui::WidgetForm)
{
    ui->setupUi(this);
    showMaximized();
    setWindowTitle(tr("VelmoEXCEL批量替换 V3.8 · 原生引擎版"));
    restoreChoices();
    // Without mouse tracking a table emits cellEntered only while a button is pressed.
    ui->tableWidget_list1->setMouseTracking(true);
    ui->tableWidget_list2->setMouseTracking(true);
    configureTables();
    addRunControls();
}

Widget::~Widget()
{
    // Reads the controls through ui, so it must run before ui is deleted.
    saveChoices();
    waitForWorkers();
    delete ui;
}

void Widget::restoreChoices()
{
    ui->tabWidget_1->setCurrentIndex(SettingsFile::readInt(QStringLiteral("set"), QStringLiteral("way")));
    ui->tabWidget_2->setCurrentIndex(SettingsFile::readInt(QStringLiteral("set"), QStringLiteral("tt")));
    // A missing value reads as 0, so without a settings file the position button is chosen.
    if (SettingsFile::readInt(QStringLiteral("set"), QStringLiteral("key")) != 0)
        ui->radioButton_key->setChecked(true);
    else
        ui->radioButton_position->setChecked(true);
    restoreOptions();
}

void Widget::saveChoices()
{
    SettingsFile::writeInt(QStringLiteral("set"), QStringLiteral("way"), ui->tabWidget_1->currentIndex());
    SettingsFile::writeInt(QStringLiteral("set"), QStringLiteral("tt"), ui->tabWidget_2->currentIndex());
    SettingsFile::writeInt(QStringLiteral("set"), QStringLiteral("key"), ui->radioButton_key->isChecked() ? 1 : 0);
    saveOptions();
}

void Widget::configureTables()
{
    QTableWidget *list1 = ui->tableWidget_list1;
    list1->setRowCount(0);
    list1->setColumnCount(1);
    list1->setHorizontalHeaderLabels({tr("文件名")});
    list1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list1->setShowGrid(true);
    list1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    QTableWidget *key = ui->tableWidget_key;
    // This one row is the entry row: tablePairs leaves out the last row, and takeJobs takes a
    // single row as nothing to replace.
    key->setRowCount(1);
    key->setColumnCount(2);
    key->setHorizontalHeaderLabels({tr("被替换关键字或位置"), tr("预替换内容")});
    key->setShowGrid(true);
    key->setItem(0, 0, new QTableWidgetItem());
    key->setItem(0, 1, new QTableWidgetItem());
    key->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    QTableWidget *list2 = ui->tableWidget_list2;
    list2->setRowCount(1);
    // The find texts alone; workbook j uses column j + 1, so an empty list leaves just this
    // column.
    list2->setColumnCount(1);
    list2->setHorizontalHeaderLabels({tr("关键字或位置")});
    list2->setShowGrid(true);
    list2->setItem(0, 0, new QTableWidgetItem());
    list2->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void Widget::warn(const QString &title, const QString &text)
{
    QMessageBox::warning(this, title, text, QMessageBox::Ok);
}
