// Deleting a sheet of an .xlsx workbook: the sheet and every part that only it reached go,
// sheet-scoped names with it; formulas and names elsewhere that read it become #REF!. Every
// check comes first, so a refusal leaves the workbook as it was.
#include "ooxml_workbook.h"

#include "formula_elements.h"
#include "formula_sheets.h"
#include "xml_scan.h"
#include "../file_error.h"
#include "../text/xml_text.h"

#include <deque>
#include <set>

namespace wb::ooxml {

namespace {

std::string relKind(const std::string &type)
{
    const auto slash = type.rfind('/');
    return slash == std::string::npos ? type : type.substr(slash + 1);
}

// Parts whose formulas or references a removal could leave stale.
bool holdsReferences(const std::string &kind)
{
    return kind == "worksheet" || kind == "chart" || kind == "drawing" || kind == "table" || kind == "pivotTable"
        || kind == "pivotCacheDefinition" || kind == "queryTable" || kind == "chartsheet" || kind == "dialogsheet";
}

// A worksheet's tail without its hyperlinks, which keep their text (as in spreadsheet
// applications) and so may go on naming the sheet.
std::string withoutHyperlinks(std::string_view tail)
{
    std::string out(tail);
    const std::size_t name = out.find("hyperlinks");
    if (name == std::string::npos)
        return out;
    const std::size_t open = out.rfind('<', name);
    const std::size_t close = out.find("hyperlinks>", name + 10);
    if (open != std::string::npos && close != std::string::npos)
        out.erase(open, close + 11 - open);
    return out;
}

// Whether a pivot cache takes its data from the sheet or from one of its tables.
bool readsFrom(const std::string &cache, const std::string &sheet, const std::vector<std::string> &tables)
{
    const QString xml = QString::fromStdString(cache);
    const auto has = [&](const std::string &attribute, const std::string &value) {
        return !value.empty()
            && xml.contains(QString::fromStdString(attribute + "=\"" + text::escapeXml(value, true) + "\""), Qt::CaseInsensitive);
    };
    bool found = has("sheet", sheet);
    for (const std::string &t : tables)
        found = found || has("name", t);
    return found;
}

// Formulas of a worksheet outside its cells (conditional formats, data validations, also the
// x14 extensions' <xm:f>), and of a table's columns.
const std::initializer_list<std::string_view> kSheetFormulas{"f", "formula", "formula1", "formula2"};
const std::initializer_list<std::string_view> kTableFormulas{"calculatedColumnFormula", "totalsRowFormula"};

} // namespace

// Every part reached from the package root through internal relationships, with the kind of
// the relationship that first reached it; skip is one relationship left out (source, id).
std::map<std::string, std::string> OoxmlWorkbook::reachableParts(const std::string &skipSource, const std::string &skipId) const
{
    std::map<std::string, std::string> seen;
    std::deque<std::string> queue{std::string()};
    while (!queue.empty()) {
        const std::string source = queue.front();
        queue.pop_front();
        for (const Relationship &rel : m_package->relationships(source)) {
            if (rel.external || (source == skipSource && rel.id == skipId) || seen.count(rel.target) || !m_package->has(rel.target))
                continue;
            seen[rel.target] = relKind(rel.type);
            queue.push_back(rel.target);
        }
    }
    return seen;
}

void OoxmlWorkbook::deleteSheet(int sheet)
{
    ensureOpen();
    const SheetInfo &gone = info(sheet);
    bool otherVisible = false;
    for (std::size_t i = 0; i < m_sheets.size(); ++i)
        otherVisible = otherVisible || (int(i) != sheet && m_sheets[i].state == SheetState::Visible);
    if (!otherVisible)
        throwRefusal(path(), Message::tr("%1 cannot delete sheet \"%2\": a workbook must keep at least one visible sheet."), gone.name);

    SheetRemoval removal;
    for (const SheetInfo &s : m_sheets)
        removal.order.push_back(s.name.toStdString());
    removal.removed = std::size_t(sheet);
    const std::string goneName = gone.name.toStdString();

    // The workbook part: the sheet's entry and relationship, and its names.
    pugi::xml_document doc;
    loadXml(doc, m_package->read(m_workbookPart), path(), m_workbookPart);
    pugi::xml_node root = doc.document_element();
    pugi::xml_node entry;
    int n = 0;
    for (pugi::xml_node s = child(child(root, "sheets"), "sheet"); s; s = s.next_sibling()) {
        if (s.type() != pugi::node_element || !isNamed(s, "sheet"))
            continue;
        if (n++ == sheet)
            entry = s;
    }
    if (!entry)
        throwFileFailure(path(), Message::tr("%1 is damaged: sheet \"%2\" is not listed in the workbook."), gone.name);
    const std::string relId = attribute(entry, "id").value();

    const auto before = reachableParts(std::string(), std::string());
    const auto after = reachableParts(m_workbookPart, relId);
    for (const auto &[part, kind] : before)
        if (!after.count(part) && kind == "table") {
            pugi::xml_document table;
            loadXml(table, m_package->read(part), path(), part);
            removal.tables.push_back(table.document_element().attribute("name").value());
            removal.tables.push_back(table.document_element().attribute("displayName").value());
        }

    const auto dropSheet = [&](const std::string &f) { return withoutSheet(f, removal); };
    const auto blocked = [&](const std::string &part) {
        throwRefusal(path(), Message::tr("%1 cannot delete sheet \"%2\": %3 refers to it."), gone.name, part);
    };

    // Other parts: table formulas are rewritten; any other part that still names the sheet
    // (a chart's series, a pivot cache's source) cannot be carried through.
    std::vector<std::pair<std::string, std::string>> partRewrites;
    for (const auto &[part, kind] : after) {
        if (!holdsReferences(kind) || kind == "worksheet")
            continue;
        const std::string xml = m_package->read(part);
        auto changed = kind == "table" ? rewriteElementTexts(xml, kTableFormulas, dropSheet) : std::nullopt;
        if (mentionsSheet(changed ? *changed : xml, goneName) || (kind == "pivotCacheDefinition" && readsFrom(xml, goneName, removal.tables)))
            blocked(part);
        if (changed)
            partRewrites.emplace_back(part, std::move(*changed));
    }

    // Formulas of the other worksheets: their cells, and what follows the cells.
    struct Rewrite
    {
        int sheet, row, column;
        std::string xml;
    };
    std::vector<Rewrite> rewrites;
    std::vector<int> tails; // sheets whose formats or validations change
    for (int i = 0; i < int(m_sheets.size()); ++i) {
        if (i == sheet)
            continue;
        Worksheet *ws = worksheet(i);
        if (!ws)
            continue;
        ws->forEachStored(RefBox{1, 1, kMaxRows, kMaxColumns}, [&](int row, int column, std::string_view xml) {
            if (auto changed = rewriteElementTexts(xml, {"f"}, dropSheet))
                rewrites.push_back({i, row, column, std::move(*changed)});
        });
        bool tailChanges = false;
        ws->rewriteTail([&](std::string_view tail) -> std::optional<std::string> { // a dry run: checks only
            auto changed = rewriteElementTexts(tail, kSheetFormulas, dropSheet);
            if (mentionsSheet(withoutHyperlinks(changed ? *changed : std::string(tail)), goneName))
                blocked(m_sheets[std::size_t(i)].part);
            tailChanges = changed.has_value();
            return std::nullopt;
        });
        if (tailChanges)
            tails.push_back(i);
    }

    // Names: the sheet's own go, later sheets' move down one, the rest lose their references.
    bool namesChanged = false;
    pugi::xml_node names = child(root, "definedNames");
    for (pugi::xml_node d = names.first_child(); d;) {
        const pugi::xml_node next = d.next_sibling();
        if (d.type() == pugi::node_element && isNamed(d, "definedName")) {
            pugi::xml_attribute local = d.attribute("localSheetId");
            if (local && local.as_int() == sheet) {
                names.remove_child(d);
                namesChanged = true;
                d = next;
                continue;
            }
            if (local && local.as_int() > sheet)
                local = local.as_int() - 1;
            const std::string formula = d.text().get();
            const std::string changed = withoutSheet(formula, removal);
            if (changed != formula) {
                d.text().set(changed.c_str());
                namesChanged = true;
            }
        }
        d = next;
    }
    if (names && !child(names, "definedName"))
        root.remove_child(names);
    entry.parent().remove_child(entry);

    // Nothing can fail from here on but the package's own writes.
    m_package->write(m_workbookPart, saveXml(doc));
    m_package->removeRelationship(m_workbookPart, relId);
    for (const auto &[part, kind] : before) {
        if (after.count(part))
            continue;
        m_package->remove(part);
        const std::string rels = Package::relsPartOf(part);
        if (m_package->has(rels))
            m_package->remove(rels);
        m_package->removeOverride(part);
    }
    for (auto &[part, xml] : partRewrites)
        m_package->write(part, std::move(xml));
    for (Rewrite &r : rewrites) {
        SheetInfo &s = m_sheets[std::size_t(r.sheet)];
        s.worksheet->setCellXml(r.row, r.column, std::move(r.xml));
        s.shared.reset(); // a shared formula's master may have changed
    }
    for (int i : tails)
        m_sheets[std::size_t(i)].worksheet->rewriteTail([&](std::string_view tail) {
            return rewriteElementTexts(tail, kSheetFormulas, dropSheet);
        });
    m_sheets.erase(m_sheets.begin() + sheet);

    // The active tab: the same sheet when another one went; a visible neighbour when it went.
    int active = m_activeSheet;
    if (sheet < active) {
        --active;
    } else if (sheet == active) {
        active = -1;
        for (int i = sheet; i < int(m_sheets.size()) && active < 0; ++i)
            if (m_sheets[std::size_t(i)].state == SheetState::Visible)
                active = i;
        for (int i = sheet - 1; i >= 0 && active < 0; --i)
            if (m_sheets[std::size_t(i)].state == SheetState::Visible)
                active = i;
    }
    m_activeSheet = active;
    m_activationPending = true;
    m_dropCalcChain = true; // it lists cells by sheet
    m_fullCalcOnLoad = m_fullCalcOnLoad || namesChanged || !rewrites.empty() || !tails.empty() || !partRewrites.empty();
}

} // namespace wb::ooxml
