// Merged ranges of an .xlsx worksheet: the <mergeCells> element after the cell table.
#include "ooxml_workbook.h"

#include "xml_scan.h"
#include "../file_error.h"

namespace wb::ooxml {

namespace {

// The elements a worksheet may hold after <mergeCells>, in their order: a new <mergeCells>
// goes before the first of them.
const char *const kAfterMergeCells[] = {
    "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins",
    "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors",
    "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls",
    "webPublishItems", "tableParts", "extLst"};

// Tells a whole element name from the start of a longer one: after "<mergeCell" an 's' means
// mergeCells, so the match is rejected. Text that stops right after the name is no match either.
bool endsName(std::string_view xml, std::size_t at)
{
    return at < xml.size() && (xml[at] == ' ' || xml[at] == '\t' || xml[at] == '\r' || xml[at] == '\n' || xml[at] == '/' || xml[at] == '>');
}

// The first start tag of qname in xml at or after from; npos when none.
std::size_t findTag(std::string_view xml, const std::string &qname, std::size_t from = 0)
{
    const std::string open = "<" + qname;
    // A longer name that merely begins with qname doesn't end the search; it resumes one character
    // further on. Looking for "drawing" thus passes over "drawingHF".
    for (std::size_t at = xml.find(open, from); at != std::string_view::npos; at = xml.find(open, at + 1))
        if (endsName(xml, at + open.size()))
            return at;
    return std::string_view::npos;
}

// Where the <mergeCells> element sits in a worksheet's tail: [begin, end); begin npos when absent.
struct Span
{
    std::size_t begin = std::string_view::npos, end = std::string_view::npos;
};

// An element whose start tag never closes, or whose end tag is missing, is reported as absent, so
// callers need to test begin only.
Span mergeCellsSpan(std::string_view tail, const std::string &p)
{
    Span span;
    span.begin = findTag(tail, p + "mergeCells");
    if (span.begin == std::string_view::npos)
        return span;
    const std::size_t gt = startTagEnd(tail, span.begin);
    if (gt == std::string_view::npos) {
        span.begin = std::string_view::npos;
    } else if (tail[gt - 1] == '/') {
        // gt is the index of '>', and end is exclusive: for "<mergeCells/>" at 0, gt is 12 and end
        // 13.
        span.end = gt + 1;
    } else {
        const std::string close = "</" + p + "mergeCells>";
        const std::size_t at = tail.find(close, gt);
        span.end = at == std::string_view::npos ? at : at + close.size();
        if (at == std::string_view::npos)
            span.begin = at;
    }
    return span;
}

} // namespace

// Ranges come back in file order. A chart sheet or a sheet without the element gives an empty
// list, and an entry whose ref does not parse is skipped.
std::vector<CellRange> OoxmlWorkbook::mergedRanges(int sheet)
{
    ensureOpen();
    std::vector<CellRange> out;
    const Worksheet *ws = worksheet(sheet);
    if (!ws)
        return out;
    const std::string_view tail = ws->tail();
    const Span span = mergeCellsSpan(tail, ws->prefix());
    if (span.begin == std::string_view::npos)
        return out;
    const std::string_view element = tail.substr(span.begin, span.end - span.begin);
    const std::string tag = ws->prefix() + "mergeCell";
    // Starts at 1, past the '<' of the container itself.
    for (std::size_t at = findTag(element, tag, 1); at != std::string_view::npos; at = findTag(element, tag, at + 1)) {
        const std::size_t gt = startTagEnd(element, at);
        if (gt == std::string_view::npos)
            break;
        RefBox box;
        if (parseRangeRef(attributeValueOf(element.substr(at, gt + 1 - at), "ref"), box))
            out.push_back(CellRange{box.top, box.left, box.bottom, box.right});
    }
    return out;
}

// Throws at the first obstacle, in the order protection, array formulas, tables, and returns
// silently when there is none. No cell or merged range is changed here.
void OoxmlWorkbook::checkMergeable(int sheet, const CellRange &range)
{
    ensureOpen();
    Worksheet *ws = worksheet(sheet);
    const auto refused = [&](const QString &message, const QString &blocker) {
        throwRefusal(path(), message, info(sheet).name, rangeText(range), blocker);
    };
    if (ws->index().protectedSheet)
        throwRefusal(path(), Message::tr("%1 cannot merge %2!%3: the sheet is protected."), info(sheet).name, rangeText(range));
    // Edges are inclusive, so sharing one cell is enough: A1:B2 meets B2:C3, but not C1:D2, whose
    // left column 3 lies beyond right column 2.
    const auto meets = [&](const RefBox &b) {
        return b.top <= range.bottom && range.top <= b.bottom && b.left <= range.right && range.left <= b.right;
    };
    for (const RefBox &box : arrayRanges(sheet))
        if (meets(box))
            refused(Message::tr("%1 cannot merge %2!%3: it meets the array formula in %4."), QString::fromStdString(box.toRef()));
    SheetInfo &s = m_sheets[std::size_t(sheet)];
    // Loaded on first need and kept with the sheet; writeCell fills and reads the same list.
    if (!s.tables)
        s.tables = loadTables(*m_package, s.part);
    for (const Table &t : *s.tables)
        if (meets(t.ref))
            refused(Message::tr("%1 cannot merge %2!%3: it meets the table in %4."), QString::fromStdString(t.ref.toRef()));
}

// The list replaces the sheet's whole set, so adding one range means passing the existing ones
// too. The edit stays in the worksheet's tail until a save moves it into the package.
void OoxmlWorkbook::setMergedRanges(int sheet, const std::vector<CellRange> &ranges)
{
    ensureOpen();
    Worksheet *ws = worksheet(sheet);
    const std::string &p = ws->prefix();
    std::string element;
    if (!ranges.empty()) {
        element = "<" + p + "mergeCells count=\"" + std::to_string(ranges.size()) + "\">";
        for (const CellRange &r : ranges)
            element += "<" + p + "mergeCell ref=\"" + rangeText(r).toStdString() + "\"/>";
        element += "</" + p + "mergeCells>";
    }
    ws->rewriteTail([&](std::string_view tail) -> std::optional<std::string> {
        std::string out(tail);
        const Span span = mergeCellsSpan(tail, p);
        // For an empty list, element is empty and this deletes the old one, leaving no mergeCells
        // with a count of 0.
        if (span.begin != std::string_view::npos) {
            out.replace(span.begin, span.end - span.begin, element);
            return out;
        }
        std::size_t at = tail.rfind("</"); // the root's end tag
        // The earliest follower wins. An absent name yields npos, the largest value, which min
        // ignores: with the root's end tag at 120, drawing at 90 and pageMargins at 40, the
        // insertion point is 40.
        for (const char *name : kAfterMergeCells)
            at = std::min(at, findTag(tail, p + name));
        if (at == std::string_view::npos)
            throwFileFailure(path(), Message::tr("%1 is damaged: its part %2 is not well-formed XML."), ws->part());
        // Positions found in tail hold for out, which is still an unchanged copy. An empty element
        // inserts nothing.
        out.insert(at, element);
        return out;
    });
}

} // namespace wb::ooxml
