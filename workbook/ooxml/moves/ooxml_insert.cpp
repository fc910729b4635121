// Inserting rows, columns and cells on an .xlsx worksheet: the cells move, and with them
// everything in the workbook that points at them. Every check and every rewritten part is
// worked out first; only then is anything written, so a refusal leaves the workbook as it was.
#include "../ooxml_workbook.h"

#include "../cell_xml.h"
#include "../formula_elements.h"
#include "formula_move.h"
#include "part_moves.h"
#include "sheet_data_move.h"
#include "sheet_formulas_move.h"
#include "sheet_markup_move.h"
#include "../xml_scan.h"
#include "../../file_error.h"

#include <QRegularExpression>

namespace wb::ooxml {

namespace {

// Relationships of a worksheet that place nothing on its cells.
bool placesNothing(const Relationship &rel)
{
    // Two sorts of kinds pass here: those moveCells rewrites itself further on, such as table,
    // drawing and comments, and those it leaves untouched, such as image. A kind not listed makes
    // moveCells refuse the insert.
    for (const char *kind : {"printerSettings", "hyperlink", "image", "oleObject", "package", "ctrlProp", "customProperty",
                             "control", "table", "drawing", "vmlDrawing", "comments", "threadedComment", "pivotTable"})
        if (rel.isOfType(kind))
            return true;
    return false;
}

// Whether a pivot cache takes its data from a range of the sheet.
bool cacheReadsSheet(const std::string &xml, const std::string &sheet)
{
    // A match only lets the part through to movedPivotCacheSource, which parses it properly and
    // still leaves alone a source given by name or by relationship id.
    static const QRegularExpression source(QStringLiteral("<(?:\\w+:)?worksheetSource\\b[^>]*\\bsheet=\"([^\"]*)\""));
    const QString text = QString::fromUtf8(xml.data(), int(xml.size()));
    for (auto it = source.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        if (sameSheetName(name.toStdString(), sheet))
            return true;
    }
    return false;
}

// Walks the cells of a worksheet that may hold a formula (any <f>, whatever its prefix).
std::function<void(const SheetFormulasMove::CellVisitor &)> formulaCellsOf(const Worksheet &ws)
{
    // The returned function holds the worksheet by reference, so it must not be called once that
    // worksheet is gone.
    return [&ws](const SheetFormulasMove::CellVisitor &visit) {
        ws.forEachStored(ws.usedBox(), [&](int row, int column, std::string_view xml) {
            // This is a cheap text test that can let through cells without a formula, since "<f"
            // also begins longer element names. The ":f" form catches a prefixed tag such as
            // <x:f>.
            if (xml.find("<f") != std::string_view::npos || xml.find(":f") != std::string_view::npos)
                visit(row, column, xml);
        });
    };
}

// Elements of a table part whose text is a formula. They are rewritten for tables on the target
// sheet and on the other worksheets alike.
const std::initializer_list<std::string_view> kTableFormulas{"calculatedColumnFormula", "totalsRowFormula"};

} // namespace

// The three public inserts differ only in the CellMove they build; range checks, refusals and
// rewriting are all left to moveCells.
void OoxmlWorkbook::insertRows(int sheet, int row, int count)
{
    moveCells(sheet, CellMove::rows(row, count));
}

void OoxmlWorkbook::insertColumns(int sheet, int column, int count)
{
    moveCells(sheet, CellMove::columns(column, count));
}

void OoxmlWorkbook::insertCells(int sheet, const CellRange &range, InsertShift shift)
{
    moveCells(sheet, CellMove::cells(range, shift));
}

// Results pile up in head, tail, partRewrites, cellRewrites and tailRewrites while the workbook is
// still being read. A new check or a step that may throw belongs before the point where
// takeSpliced is called.
void OoxmlWorkbook::moveCells(int sheet, const CellMove &move)
{
    ensureOpen();
    const SheetInfo &s = info(sheet);
    const std::string target = s.name.toStdString();
    const auto refuse = [&](const QString &message, const QString &blocker) { throwRefusal(path(), message, s.name, blocker); };
    Worksheet *ws = worksheet(sheet);
    if (!ws)
        throwRefusal(path(), Message::tr("%1 cannot insert cells on sheet \"%2\": it is not a worksheet."), s.name);
    // Positions count from 1. "Along" is the direction in which cells shift, and the band is the
    // stretch across it: for a downward move, at is a row and bandFirst to bandLast are columns.
    if (move.count < 1 || move.at < 1 || move.at > move.maxAlong() || move.bandFirst < 1 || move.bandLast > move.maxAcross())
        throwRefusal(path(), Message::tr("%1 cannot insert cells on sheet \"%2\": the place is outside the sheet."), s.name);
    if (ws->index().protectedSheet)
        throwRefusal(path(), Message::tr("%1 cannot insert cells on sheet \"%2\": the sheet is protected."), s.name);

    // Cells the move would push off the sheet, formulas it cannot carry, arrays it would split.
    CellXml c;
    // The box holds the last cells of the band, which have no room to shift. If lastRow is 1048576
    // and lastKept() gives 1048573, a downward move checks rows 1048574 to 1048576.
    const RefBox offSheet = move.down ? RefBox{move.lastKept() + 1, move.bandFirst, move.lastRow, move.bandLast}
                                      : RefBox{move.bandFirst, move.lastKept() + 1, move.bandLast, move.lastColumn};
    ws->forEachStored(offSheet, [&](int row, int column, std::string_view xml) {
        // A stored cell with no value, formula or inline content, for example one that only
        // carries a style, does not block the insert.
        if (parseCellXml(xml, c) && (c.hasValue || c.hasFormula || c.hasInline))
            refuse(Message::tr("%1 cannot insert cells on sheet \"%2\": %3 is not empty and would be pushed off the sheet."),
                   QString::fromStdString(cellRef(row, column)));
    });
    for (const RefBox &box : arrayRanges(sheet))
        if (splitsRange(CellRange{box.top, box.left, box.bottom, box.right}, move))
            refuse(Message::tr("%1 cannot insert cells on sheet \"%2\": that would change part of the array formula in %3."),
                   QString::fromStdString(box.toRef()));
    // The whole used area is searched, not just the cells that shift, so a data table anywhere on
    // the sheet blocks the insert.
    ws->forEachStored(ws->usedBox(), [&](int row, int column, std::string_view xml) {
        if (parseCellXml(xml, c) && c.hasFormula && attributeValueOf(c.formulaTag, "t") == "dataTable")
            refuse(Message::tr("%1 cannot insert cells on sheet \"%2\": moving the data table in %3 is not supported."),
                   QString::fromStdString(cellRef(row, column)));
    });

    // The sheet's own markup, tables and the parts beside it.
    const std::string head = movedSheetMarkup(ws->head(), move, target, path());
    // Head and tail are the sheet's markup on either side of its cells. They are taken while ws
    // still exists and are put around the moved cells at the end.
    const std::string tail = movedSheetMarkup(ws->tail(), move, target, path());
    std::vector<std::pair<std::string, std::string>> partRewrites;
    // A nullopt means nothing in the part changed; it is then not listed, and its stored bytes are
    // not written again.
    const auto rewritePart = [&](const std::string &part, std::optional<std::string> changed) {
        if (changed)
            partRewrites.emplace_back(part, std::move(*changed));
    };
    for (const Relationship &rel : m_package->relationships(s.part)) {
        // An external target is an address outside the package, and a target the package lacks has
        // no bytes to read.
        if (rel.external || !m_package->has(rel.target))
            continue;
        if (!placesNothing(rel))
            refuse(Message::tr("%1 cannot insert cells on sheet \"%2\": moving what %3 refers to is not supported."),
                   QString::fromStdString(rel.target));
        const std::string xml = m_package->read(rel.target);
        if (rel.isOfType("table")) {
            RefBox box;
            pugi::xml_document doc;
            loadXml(doc, xml, path(), rel.target);
            parseRangeRef(doc.document_element().attribute("ref").value(), box);
            const CellRange range{box.top, box.left, box.bottom, box.right};
            // Whole columns may not open inside a table. For a table over B to D (2 to 4), an
            // insert at 3 or 4 is refused, while one at 2 shifts the table as a whole. Whole rows
            // pass this test, and partial shifts are refused only when they split the table.
            const bool columnsInside = !move.down && move.entire() && move.at > box.left && move.at <= box.right;
            if (columnsInside || (!move.entire() && splitsRange(range, move)))
                refuse(Message::tr("%1 cannot insert cells on sheet \"%2\": that would change part of the table in %3."),
                       QString::fromStdString(box.toRef()));
            std::string moved = movedSheetMarkup(xml, move, target, path());
            // The table stands on the target sheet, so its unqualified references move as well.
            // The input is the already moved markup, so both changes end up in one rewrite.
            if (auto formulas = rewriteElementTexts(moved, kTableFormulas, [&](const std::string &f) { return moveReferences(f, move, target, target); }))
                moved = std::move(*formulas);
            rewritePart(rel.target, moved == xml ? std::nullopt : std::optional<std::string>(std::move(moved)));
        } else if (rel.isOfType("drawing")) {
            rewritePart(rel.target, movedDrawing(xml, move, path(), rel.target));
        } else if (rel.isOfType("vmlDrawing")) {
            rewritePart(rel.target, movedVmlDrawing(xml, move, path(), rel.target));
        } else if (rel.isOfType("ctrlProp")) {
            rewritePart(rel.target, movedControlProperties(xml, move, path(), rel.target));
        } else if (rel.isOfType("comments") || rel.isOfType("threadedComment")) {
            rewritePart(rel.target, movedComments(xml, move, path(), rel.target));
        } else if (rel.isOfType("pivotTable")) {
            rewritePart(rel.target, movedPivotTable(xml, move, path(), rel.target));
        }
    }

    // Parts anywhere that read the sheet: charts' series, pivot caches' sources, other tables.
    const auto moveFormula = [&](const std::string &home) {
        // The returned function outlives the call, and home may refer to a temporary, so home is
        // copied; move and target live as long as moveCells runs and are captured by reference.
        return [&, home](const std::string &f) { return moveReferences(f, move, target, home); };
    };
    // Charts on other sheets and pivot caches can read the target sheet too, so the target's own
    // relationships are not enough here.
    for (const auto &[part, kind] : reachableParts(std::string(), std::string())) {
        if (kind == "chart" || kind == "chartEx") {
            const std::string xml = m_package->read(part);
            rewritePart(part, rewriteElementTexts(xml, {"f"}, moveFormula(std::string())));
        } else if (kind == "pivotCacheDefinition") {
            const std::string xml = m_package->read(part);
            if (cacheReadsSheet(xml, target))
                rewritePart(part, movedPivotCacheSource(xml, target, move, path(), part));
        }
    }

    // The other worksheets' formulas, and their tables'.
    struct CellRewrite
    {
        // The sheet is kept as an index into m_sheets, and xml replaces the whole cell through
        // setCellXml.
        int sheet, row, column;
        std::string xml;
    };
    std::vector<CellRewrite> cellRewrites;
    std::vector<std::pair<int, std::string>> tailRewrites;
    for (int i = 0; i < int(m_sheets.size()); ++i) {
        // The target is skipped because its cells are rebuilt as a whole below; a sheet that is
        // not a worksheet gives null and is skipped too.
        Worksheet *other = i == sheet ? nullptr : worksheet(i);
        if (!other)
            continue;
        const std::string home = m_sheets[std::size_t(i)].name.toStdString();
        const auto formulaCells = formulaCellsOf(*other);
        // The formulas are read in a first walk; the second walk runs only if something changes,
        // and movedCell gives nullopt for a cell that stays as it is.
        const SheetFormulasMove formulas(formulaCells, move, target, home);
        if (formulas.changes())
            formulaCells([&](int row, int column, std::string_view xml) {
                if (auto moved = formulas.movedCell(row, column, xml))
                    cellRewrites.push_back({i, row, column, std::move(*moved)});
            });
        const std::string otherTail(other->tail());
        std::string movedTail = movedMarkupFormulas(otherTail, move, target, home);
        if (movedTail != otherTail)
            tailRewrites.emplace_back(i, std::move(movedTail));
        // Tables on other sheets keep their ref because their cells do not move; only the formulas
        // inside them can point at the target.
        for (const Relationship &rel : m_package->relationships(m_sheets[std::size_t(i)].part))
            if (!rel.external && rel.isOfType("table") && m_package->has(rel.target))
                rewritePart(rel.target, rewriteElementTexts(m_package->read(rel.target), kTableFormulas, moveFormula(home)));
    }

    // Defined names (print areas and titles among them) name their sheet.
    const std::string workbookXml = m_package->read(m_workbookPart);
    rewritePart(m_workbookPart, rewriteElementTexts(workbookXml, {"definedName"}, moveFormula(std::string())));

    // Nothing can fail from here on: the sheet's cells, then everything else.
    SheetInfo &moved = m_sheets[std::size_t(sheet)];
    // This must come before takeSpliced and the reset below, because it reads the formulas through
    // ws, which dangles after the reset.
    const SheetFormulasMove ownFormulas(formulaCellsOf(*ws), move, target, target);
    const std::string xml = ws->takeSpliced();
    moved.worksheet.reset();
    // The index holds byte positions, so it is built on this very string, the one movedSheetData
    // and the copying below read from.
    SheetIndex index;
    index.build(xml, path(), moved.part);
    std::string sheetXml = head;
    // A self-closing sheetData has no cells and no end tag, so head and tail alone make up the
    // sheet.
    if (!index.sheetDataSelfClosing) {
        sheetXml += movedSheetData(xml, index, move, ownFormulas);
        // The end tag is copied as it stands, with any prefix. If "</sheetData>" begins at 500,
        // its ">" is at 511, tailBegin is 512 and 12 bytes are copied.
        const std::size_t tailBegin = xml.find('>', index.sheetDataClose) + 1;
        sheetXml.append(xml, index.sheetDataClose, tailBegin - index.sheetDataClose);
    }
    sheetXml += tail;
    m_package->write(moved.part, std::move(sheetXml));
    // These were worked out from the cells at their old places, so they are dropped together with
    // the old worksheet.
    moved.tables.reset();
    moved.arrays.reset();
    moved.shared.reset();

    for (auto &[part, bytes] : partRewrites)
        m_package->write(part, std::move(bytes));
    for (CellRewrite &r : cellRewrites) {
        SheetInfo &other = m_sheets[std::size_t(r.sheet)];
        // The worksheet pointer is set here, since a rewrite is recorded only for a sheet whose
        // worksheet was found.
        other.worksheet->setCellXml(r.row, r.column, std::move(r.xml));
        other.shared.reset();
    }
    // A structured binding cannot be captured in C++17 (clang refuses it): the pair is.
    for (auto &rewrite : tailRewrites)
        m_sheets[std::size_t(rewrite.first)].worksheet->rewriteTail(
            [&](std::string_view) { return std::optional<std::string>(std::move(rewrite.second)); });
    m_dropCalcChain = true; // it lists cells by place
    // Results stored beside formulas may no longer match after the move, so the application is
    // told to recalculate when it opens the workbook.
    m_fullCalcOnLoad = true;
}

} // namespace wb::ooxml
