// Files saved as "Microsoft Excel 97 & 5.0/95" hold the workbook twice: a Workbook stream
// (BIFF8), which Excel 97 and later read, and a Book stream (BIFF5), which Excel 95 and the
// readers that prefer it read. Every write goes into both, the Book side in its code page.
#include "biff_workbook.h"

#include "../file_error.h"

namespace wb::biff {

BiffWorkbook::BiffWorkbook(const QString &path, std::shared_ptr<cfb::CompoundFile> file, const QString &streamName)
    : Workbook(path)
{
    load(std::move(file), streamName);
}

void BiffWorkbook::loadBook95()
{
    m_book95.reset();
    m_book95Problem.clear();
    try {
        auto book95 = std::unique_ptr<BiffWorkbook>(new BiffWorkbook(path(), m_file, QStringLiteral("Book")));
        // Kept in step cell by cell: the copy must hold the same sheets in the same order.
        bool same = book95->m_globals.biff5 && book95->sheetCount() == sheetCount();
        for (int i = 0; same && i < sheetCount(); ++i)
            same = book95->sheetName(i) == sheetName(i) && book95->sheetKind(i) == sheetKind(i);
        if (same)
            m_book95 = std::move(book95);
        else
            m_book95Problem = Message::tr("it does not hold the same sheets");
    } catch (const Error &) {
        // Readable from the Workbook stream; writes refuse, so that the copies never differ.
        m_book95Problem = Message::tr("it cannot be read");
    }
}

void BiffWorkbook::checkBook95() const
{
    if (!m_book95Problem.isEmpty())
        throwRefusal(path(), Message::tr("%1 cannot be changed: its Excel 5.0/95 copy (the Book stream) cannot be kept in step: %2."),
                     m_book95Problem);
}

} // namespace wb::biff
