// The replace options' check boxes: remembered in the settings file, read when a run starts,
// and disabled where they do not apply (position mode knows only the scope).
#include "pairmatcher.h"
#include "settingsfile.h"
#include "widget.h"
#include "ui_widgetform.h"

#include <QMessageBox>

namespace {

const QString kGroup = QStringLiteral("options");

// A missing key (a settings file from before the options) reads as the box's default.
bool readChecked(const QString &key, bool byDefault)
{
    // Any nonzero number means checked; text that is not a number gives 0 and so unchecked.
    return SettingsFile::read(SettingsFile::fileName(), kGroup, key, byDefault ? QStringLiteral("1") : QString()).toInt() != 0;
}

} // namespace

// The keys must match those in saveOptions. By default whole cells are compared, with case and
// width respected, on the active sheet.
void Widget::restoreOptions()
{
    ui->checkBox_allSheets->setChecked(readChecked(QStringLiteral("allSheets"), false));
    ui->checkBox_part->setChecked(readChecked(QStringLiteral("part"), false));
    ui->checkBox_matchCase->setChecked(readChecked(QStringLiteral("matchCase"), true));
    ui->checkBox_matchWidth->setChecked(readChecked(QStringLiteral("matchWidth"), true));
    ui->checkBox_regex->setChecked(readChecked(QStringLiteral("regex"), false));
    updateOptionControls(true);
}

// Stores the boxes as ticked even when position mode has disabled them, so the content options are
// not lost in that mode.
void Widget::saveOptions()
{
    SettingsFile::writeInt(kGroup, QStringLiteral("allSheets"), ui->checkBox_allSheets->isChecked() ? 1 : 0);
    SettingsFile::writeInt(kGroup, QStringLiteral("part"), ui->checkBox_part->isChecked() ? 1 : 0);
    SettingsFile::writeInt(kGroup, QStringLiteral("matchCase"), ui->checkBox_matchCase->isChecked() ? 1 : 0);
    SettingsFile::writeInt(kGroup, QStringLiteral("matchWidth"), ui->checkBox_matchWidth->isChecked() ? 1 : 0);
    SettingsFile::writeInt(kGroup, QStringLiteral("regex"), ui->checkBox_regex->isChecked() ? 1 : 0);
}

// Two boxes ask for the opposite of their option: a ticked matchCase gives ignoreCase false. In
// position mode the four text options keep the defaults of ReplaceOptions, whatever the disabled
// boxes show.
ReplaceOptions Widget::replaceOptions() const
{
    ReplaceOptions o;
    o.scope = ui->checkBox_allSheets->isChecked() ? ReplaceOptions::Scope::Workbook : ReplaceOptions::Scope::ActiveSheet;
    if (ui->radioButton_key->isChecked()) { // position mode compares no texts
        o.partOfCell = ui->checkBox_part->isChecked();
        o.ignoreCase = !ui->checkBox_matchCase->isChecked();
        o.ignoreWidth = !ui->checkBox_matchWidth->isChecked();
        o.regex = ui->checkBox_regex->isChecked();
    }
    return o;
}

// False locks all five boxes; with true, position mode still leaves only allSheets open.
void Widget::updateOptionControls(bool enabled)
{
    const bool byContent = enabled && ui->radioButton_key->isChecked();
    ui->checkBox_allSheets->setEnabled(enabled);
    ui->checkBox_part->setEnabled(byContent);
    ui->checkBox_matchCase->setEnabled(byContent);
    ui->checkBox_matchWidth->setEnabled(byContent);
    ui->checkBox_regex->setEnabled(byContent);
}

// Checks against the boxes as they are now and returns false once the user has been told. The pair
// index counts from 0, so pair 0 is reported as row 1.
bool Widget::checkFindTexts(const QVector<ReplacePair> &pairs)
{
    const auto problem = PairMatcher::check(pairs, replaceOptions());
    if (!problem)
        return true;
    warn(tr("警告!"), tr("第%1行的关键字不是有效的正则表达式: %2").arg(problem->pair + 1).arg(problem->message));
    return false;
}

// Uses runOptions, not the boxes, so runOptions must already be set for the run.
void Widget::noteIgnoredPairs(const QVector<ReplacePair> &pairs)
{
    const QVector<int> ignored = PairMatcher::ignoredPairs(pairs, runOptions);
    if (ignored.isEmpty())
        return;
    QStringList rows;
    for (int row : ignored)
        rows << QString::number(row + 1);
    runNotes << tr("单元格部分匹配时, 空关键字不匹配任何内容, 已忽略第%1行").arg(rows.join(QStringLiteral(", ")));
}

// Shows the collected notes in one box and then drops them, so that the next run does not repeat
// them; without notes no box appears.
void Widget::showRunNotes()
{
    if (skippedFormulas > 0)
        runNotes << tr("有%1个含公式的单元格匹配, 单元格部分匹配不修改公式, 已跳过").arg(skippedFormulas);
    if (runNotes.isEmpty())
        return;
    QMessageBox::information(this, tr("提示"), runNotes.join(QLatin1Char('\n')), QMessageBox::Ok);
    runNotes.clear();
}
