// Workbook-level sheet operations of .xlsx: which sheet is active.
#include "ooxml_workbook.h"

#include "sheet_views.h"
#include "xml_scan.h"
#include "../file_error.h"

namespace wb::ooxml {

namespace {

std::string prefixOf(const pugi::xml_node &n)
{
    const std::string_view name = n.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}

} // namespace

void OoxmlWorkbook::setActiveSheet(int sheet)
{
    ensureOpen();
    const SheetInfo &s = info(sheet);
    if (s.state != SheetState::Visible)
        throwRefusal(path(), Message::tr("%1 cannot make sheet \"%2\" active: it is hidden."), s.name);
    m_activeSheet = sheet;
    m_activationPending = true;
}

void OoxmlWorkbook::applyActivation()
{
    // Pending until the save succeeds: applying twice changes nothing more.
    pugi::xml_document doc;
    loadXml(doc, m_package->read(m_workbookPart), path(), m_workbookPart);
    pugi::xml_node root = doc.document_element();
    const std::string p = prefixOf(root);
    bool changed = false;
    pugi::xml_node views = child(root, "bookViews");
    if (!views) {
        const pugi::xml_node sheets = child(root, "sheets");
        views = root.insert_child_before((p + "bookViews").c_str(), sheets);
        changed = true;
    }
    pugi::xml_node view = child(views, "workbookView");
    if (!view) {
        view = views.append_child((p + "workbookView").c_str());
        changed = true;
    }
    if (view.attribute("activeTab").as_int(0) != m_activeSheet) {
        if (!view.attribute("activeTab"))
            view.append_attribute("activeTab");
        view.attribute("activeTab") = m_activeSheet;
        changed = true;
    }
    // The tab bar starts at or before the active tab.
    if (view.attribute("firstSheet").as_int(0) > m_activeSheet) {
        view.attribute("firstSheet") = m_activeSheet;
        changed = true;
    }
    if (changed)
        m_package->write(m_workbookPart, saveXml(doc));

    for (std::size_t i = 0; i < m_sheets.size(); ++i) {
        SheetInfo &s = m_sheets[i];
        if (s.kind == SheetKind::Other || !m_package->has(s.part))
            continue;
        std::string xml = m_package->read(s.part);
        if (!setTabSelected(xml, int(i) == m_activeSheet))
            continue;
        m_package->write(s.part, std::move(xml));
        // A parsed copy of the old bytes must not be spliced over the new ones later.
        s.worksheet.reset();
        s.arrays.reset();
        s.shared.reset();
    }
}

} // namespace wb::ooxml
