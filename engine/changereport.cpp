/*
 * Writes what a run did as CSV, one row per logged change and one for a workbook that failed.
 * write produces a whole report atomically by calling writeHeader once and then writeRows for each
 * workbook; callers with their own device must keep that order. Rows pass through CsvWriter, which
 * quotes fields and gathers the bytes. A failed write travels as wb::Error until write turns it
 * into a reason.
 */
#include "changereport.h"

#include "changelog.h"
#include "exceldriver.h"
#include "platform/atomic_file.h"

#include <QDir>

namespace changereport {

namespace {

// Rows are gathered in a buffer and written in large pieces.
class CsvWriter
{
public:
    // The extra 4096 bytes leave room for the row that crosses the limit, so that the buffer
    // seldom has to grow.
    explicit CsvWriter(QIODevice &out) : m_out(out) { m_buffer.reserve(kFlushAt + 4096); }

    void field(std::string_view text)
    {
        // A flag and not a look at the buffer, which may be empty or hold earlier rows. An empty
        // first field still counts, so the next one gets its comma.
        if (!m_rowStarted)
            m_rowStarted = true;
        else
            m_buffer += ',';
        // Texts come from the workbooks: one that a spreadsheet would take for a formula (or
        // a link, through a formula) gets a leading apostrophe, which spreadsheets show as text.
        const bool guard = !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
        // Text without special characters goes in as it is. A guarded one is quoted as well: =A1
        // is written as "'=A1", and -5 as "'-5".
        if (!guard && text.find_first_of(",\"\r\n") == std::string_view::npos) {
            m_buffer.append(text.data(), text.size());
            return;
        }
        m_buffer += '"';
        if (guard)
            m_buffer += '\'';
        // A quote inside a quoted field is doubled: 5" pipe becomes "5"" pipe".
        for (const char c : text) {
            if (c == '"')
                m_buffer += '"';
            m_buffer += c;
        }
        m_buffer += '"';
    }
    void field(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        field(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    }
    void endRow()
    {
        m_buffer += "\r\n";
        m_rowStarted = false;
        // Checked only at the end of a row, so each piece written holds whole rows.
        if (m_buffer.size() >= kFlushAt)
            flush();
    }
    void flush()
    {
        // A short write counts as a failure too.
        if (!m_buffer.empty() && m_out.write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size()))
            throw wb::Error(m_out.errorString());
        m_buffer.clear();
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 20;
    QIODevice &m_out;
    std::string m_buffer;
    bool m_rowStarted = false;
};

std::string_view statusText(ChangeLog::Kind kind, bool dryRun)
{
    switch (kind) {
    case ChangeLog::Kind::Changed: return dryRun ? "would change" : "changed";
    case ChangeLog::Kind::Refused: return "refused";
    case ChangeLog::Kind::Skipped: return "skipped";
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new kind is not handled.
    return "";
}

} // namespace

void writeHeader(QIODevice &out)
{
    // The byte order mark lets spreadsheets recognize UTF-8. The columns named here are filled by
    // position in writeRows, so both must change together.
    if (out.write("\xEF\xBB\xBF" "workbook,sheet,cell,before,after,status\r\n") < 0)
        throw wb::Error(out.errorString());
}

void writeRows(QIODevice &out, const Workbook &workbook, bool dryRun)
{
    CsvWriter csv(out);
    const QByteArray path = QDir::toNativeSeparators(workbook.path).toUtf8();
    const std::string_view pathText(path.constData(), std::size_t(path.size()));
    // The reason goes into the after column, as it does for refused and skipped cells; sheet, cell
    // and before stay empty.
    if (workbook.outcome.status == RepOutcome::Status::Failed) {
        csv.field(pathText);
        csv.field(std::string_view());
        csv.field(std::string_view());
        csv.field(std::string_view());
        csv.field(workbook.outcome.error);
        // A bare literal could convert to QString as well, so the type picks the overload.
        csv.field(std::string_view("failed"));
        csv.endRow();
        csv.flush();
        return;
    }
    const ChangeLog *log = workbook.outcome.changes.get();
    // Without a change log the workbook adds no rows.
    if (!log)
        return;
    // Each sheet name is converted once here and not again for every change, of which there may be
    // millions.
    QVector<QByteArray> sheets;
    for (const QString &name : log->sheetNames())
        sheets << name.toUtf8();
    for (int i = 0; i < log->size(); ++i) {
        // Needs a valid sheet index, so entries must have been logged after a setSheet.
        const QByteArray &sheet = sheets.at(log->sheet(i));
        const std::string cell = log->cellReferenceUtf8(i); // a reference as given may name a sheet
        csv.field(pathText);
        csv.field(std::string_view(sheet.constData(), std::size_t(sheet.size())));
        csv.field(std::string_view(cell));
        csv.field(log->beforeUtf8(i));
        csv.field(log->afterUtf8(i));
        csv.field(statusText(log->kind(i), dryRun));
        csv.endRow();
    }
    csv.flush(); // here, not in a destructor: a failed write throws
}

QString write(const QString &path, const QVector<Workbook> &workbooks, bool dryRun)
{
    try {
        wb::platform::writeAtomically(path, path, [&](QIODevice &out) {
            writeHeader(out);
            for (const Workbook &workbook : workbooks)
                writeRows(out, workbook, dryRun);
        });
    } catch (const wb::Error &e) {
        // Only wb::Error becomes a reason; other exceptions pass through to the caller.
        return e.message();
    }
    return QString();
}

} // namespace changereport
