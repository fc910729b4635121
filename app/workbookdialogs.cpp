// The two dialogs through which both workbook lists grow: several files, or a whole folder.
#include "busycursor.h"
#include "settingsfile.h"
#include "widget.h"

#include <QCheckBox>
#include <QDebug>
#include <QFileDialog>
#include <QGridLayout>

// Empty when the dialog is cancelled.
QStringList Widget::chooseWorkbookFiles()
{
    QFileDialog dialog(this, tr("选择Excel文档:"), QStringLiteral("."), tr("Excel文件(*.xls *.xlsx)"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

// The state of the "include subdirectories" box lives under check/<checkKey>, one key per
// mode; it is stored whether the dialog is accepted or not.
bool Widget::addWorkbookDirectory(const QString &checkKey, QStringList *saveList)
{
    QString directory;
    bool withSubdirectories = false;
    if (!chooseWorkbookDirectory(checkKey, &directory, &withSubdirectories))
        return false;
    BusyCursor busy;
    qDebug() << directory;
    ergodic(directory, saveList, !withSubdirectories);
    for (const QString &path : qAsConst(*saveList))
        qDebug() << path;
    return true;
}

bool Widget::chooseWorkbookDirectory(const QString &checkKey, QString *directory,
                                     bool *withSubdirectories)
{
    QFileDialog dialog(this, tr("选择Excel文档所在目录:"), QStringLiteral("."));
    dialog.setFileMode(QFileDialog::Directory);
    // Only the toolkit's own dialog has a layout to put the check box into.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    auto *subdirectories = new QCheckBox(tr("包含子目录文件"), &dialog);
    subdirectories->setChecked(SettingsFile::readInt(QStringLiteral("check"), checkKey) != 0);
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(subdirectories, 4, 0, 1, 5);

    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    SettingsFile::writeInt(QStringLiteral("check"), checkKey, subdirectories->isChecked() ? 1 : 0);
    if (!accepted)
        return false;
    *directory = dialog.selectedFiles().constFirst();
    *withSubdirectories = subdirectories->isChecked();
    return true;
}
