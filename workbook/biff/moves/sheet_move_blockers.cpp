// What blocks carrying inserted cells through a worksheet: records the engine does not move.
#include "sheet_mover.h"

#include "drawing_moves.h"

namespace wb::biff::sheet_mover {

// Records of a worksheet that hold no cell position: copied as they are on the moved sheet.
bool positionFree(uint16_t t)
{
    switch (t) {
    case rt::BOF: case rt::Eof: case rt::Index: case rt::DefColWidth: case rt::Window2: case rt::Protect:
    case rt::Continue: case rt2::Uncalced: case rt2::DVal:
    case 0x000C: case 0x000D: case 0x000F: case 0x0010: case 0x0011: case 0x005F: // calculation settings
    case 0x002A: case 0x002B: case 0x0082: case 0x0080: case 0x0225: case 0x0081: // print and row settings
    case 0x0014: case 0x0015: case 0x0083: case 0x0084: case 0x0026: case 0x0027: case 0x0028: case 0x0029:
    case 0x004D: case 0x00A1: case 0x089C: case 0x0033: // page setup, printer settings
    case 0x00DD: case 0x0063: case 0x0013: case 0x0019: // protection
    case 0x0099: case 0x088B: case 0x00A0: case 0x0041: // standard width, page layout view, zoom, panes
    case 0x0867: case 0x0862: case 0x01BA: // shared feature header, tab colour, code name
    case rt2::Txo: case rt2::MsoDrawingSelection: // a shape's text, the shapes selected
        return true;
    default:
        return false;
    }
}

// Why a record the engine does not move blocks the insertion.
QString blockerOf(uint16_t t)
{
    switch (t) {
    case 0x009B: case 0x009D: case 0x009E:
        return Message::tr("an autofilter moves with entire rows only");
    case 0x087E:
        return Message::tr("an autofilter on the sheet is not moved");
    case 0x00B0: case 0x00B1: case 0x00B2: case 0x00B4: case 0x00C5: case 0x0100: case 0x0050: case 0x0051: case 0x0052:
        return Message::tr("a pivot table or data consolidation on the sheet is not moved");
    case 0x0868: case 0x0871: case 0x0872: case 0x0877:
        return Message::tr("a table on the sheet is not moved");
    case 0x0879: case 0x087A: case 0x087B:
        return Message::tr("conditional formats of Excel 2007 and later are not moved");
    case 0x00AE: case 0x00AF:
        return Message::tr("scenarios on the sheet are not moved");
    case rt::BOF:
        return Message::tr("a linked or embedded object on the sheet is not moved");
    case rt::Table:
        return Message::tr("a data table (what-if analysis) is not moved");
    default:
        return Message::tr("a record of type 0x%1 on the sheet is not moved").arg(t, 4, 16, QLatin1Char('0'));
    }
}

void Mover::scanBlockers()
{
    {
        RecordReader reader(m_s, m_bof, m_c.path);
        Record r;
        for (int depth = 0; reader.next(r) && !m_autofilter;) {
            depth += r.type == rt::BOF ? 1 : r.type == rt::Eof ? -1 : 0;
            if (depth == 0)
                break;
            m_autofilter = depth == 1 && r.type == rt2::AutoFilterInfo;
        }
    }
    RecordReader reader(m_s, m_bof, m_c.path);
    Record r;
    int depth = 0;
    bool afterFormula = false;
    while (reader.next(r)) {
        if (r.type == rt::BOF && ++depth > 1 && (r.size < 4 || le16(r.data + 2) != 0x0020))
            m_c.refuse(blockerOf(rt::BOF)); // only charts are embedded in a sheet
        if (r.type == rt::Eof && --depth == 0)
            return;
        if (depth > 1)
            continue; // an embedded chart's own records
        if (r.type == rt2::Obj) {
            const QString blocker = objectBlocker(r.data, r.size, m_autofilter);
            if (!blocker.isEmpty())
                m_c.refuse(blocker);
            continue;
        }
        const bool follower = afterFormula && isFormulaFollower(r.type);
        afterFormula = r.type == rt::Formula || follower;
        if (follower) {
            if (r.type == rt::Table)
                m_c.refuse(blockerOf(r.type));
            continue;
        }
        switch (r.type) {
        case rt::Row: case rt::DBCell: case rt::Dimensions: case rt::ColInfo: case rt2::MergeCells: case rt2::Selection:
        case rt2::CondFmt: case rt2::CF: case rt2::DV: case rt2::HLink: case rt2::HLinkTooltip: case rt2::HPageBreaks:
        case rt2::VPageBreaks: case rt2::PhoneticInfo: case rt2::MsoDrawing: case rt2::Note:
            continue;
        case rt2::AutoFilterInfo: case rt2::AutoFilter: case rt2::FilterMode:
            // Its range is a name, moved with the others; its buttons and criteria count
            // columns, which only entire rows leave as they are.
            if (!m_move.down || !m_move.entire())
                m_c.refuse(blockerOf(r.type));
            continue;
        default:
            if (!isCellRecord(r.type) && !positionFree(r.type))
                m_c.refuse(blockerOf(r.type));
        }
    }
}

void Mover::checkArrays()
{
    for (const FormulaRange &a : m_ix.arrays) {
        const CellRange box = rangeOf(a.top, a.bottom, a.left, a.right);
        if (le16(m_s.data() + a.recordAt) == rt::Table)
            m_c.refuse(blockerOf(rt::Table));
        if (!a.isSingleCell() && splitsRange(box, m_move))
            m_c.refuse(Message::tr("the array formula in %1 would be split").arg(rangeText(box)));
    }
}

} // namespace wb::biff::sheet_mover
