#include "runfailures.h"

#include <QDir>

namespace {
// A box taller than the screen hides its own OK button; the rest goes to the details.
const int kLinesShown = 10;
} // namespace

void RunFailures::add(const QString &workbookPath, const RepOutcome &outcome)
{
    if (outcome.status == RepOutcome::Status::Done)
        return;
    // A dropped address that is not a local file arrives as an empty path.
    if (workbookPath.isEmpty()) {
        m_lines << tr("(空路径): 拖入的地址不是本地文件, 无法打开");
        return;
    }
    const QString name = QDir::toNativeSeparators(workbookPath);
    switch (outcome.status) {
    case RepOutcome::Status::Done:
        return;
    case RepOutcome::Status::Failed:
        m_lines << (outcome.error.isEmpty() ? tr("%1: 未能完成替换").arg(name) : outcome.error);
        return;
    case RepOutcome::Status::Partial: {
        if (outcome.refusals.isEmpty()) {
            m_lines << tr("%1: 已保存, 但有%2处单元格未能写入").arg(name, QString::number(outcome.refusedWrites));
            return;
        }
        QString reason = outcome.refusals.first();
        const QString prefix = name + QStringLiteral(": ");
        if (reason.startsWith(prefix)) // the path is already at the start of the line
            reason.remove(0, prefix.size());
        m_lines << tr("%1: 已保存, 但有%2处单元格未能写入 (%3)").arg(name, QString::number(outcome.refusedWrites), reason);
        return;
    }
    case RepOutcome::Status::Pending:
        m_lines << tr("%1: 未能完成替换").arg(name);
        return;
    }
}

QString RunFailures::summary() const
{
    QString text = tr("以下%1个Excel文件未能全部替换:").arg(m_lines.size()) + QLatin1Char('\n');
    for (int i = 0; i < m_lines.size() && i < kLinesShown; ++i)
        text += QLatin1Char('\n') + m_lines.at(i);
    if (m_lines.size() > kLinesShown)
        text += QLatin1Char('\n') + tr("……另有%1个, 见详细信息").arg(m_lines.size() - kLinesShown);
    return text;
}

QString RunFailures::details() const
{
    return m_lines.join(QLatin1Char('\n'));
}
