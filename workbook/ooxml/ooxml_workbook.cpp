#include "ooxml_workbook.h"

#include "xml_scan.h"
#include "../file_error.h"
#include "../platform/atomic_file.h"

namespace wb::ooxml {

namespace {
const char kSharedStringsType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
}

OoxmlWorkbook::OoxmlWorkbook(const QString &path, std::string fileBytes) : Workbook(path)
{
    m_package = std::make_unique<Package>(path, std::move(fileBytes));
    load();
}

void OoxmlWorkbook::load()
{
    m_sheets.clear();
    m_sharedStrings.reset();
    m_lastString = WrittenString();
    m_styles.reset();
    m_dropCalcChain = m_fullCalcOnLoad = m_activationPending = false;
    m_columnRenames.clear();
    m_renamesApplied.clear();
    m_workbookPart.clear();
    m_sharedStringsPart.clear();
    m_stylesPart.clear();
    m_calcChainPart.clear();
    m_calcChainRelId.clear();
    m_sharedStringsRelated = false;
    for (const Relationship &rel : m_package->relationships(std::string())) {
        if (!rel.external && rel.isOfType("officeDocument")) {
            m_workbookPart = rel.target;
            m_package->setStrict(rel.type.rfind("http://purl.oclc.org/ooxml/", 0) == 0);
        }
    }
    if (m_workbookPart.empty() || !m_package->has(m_workbookPart))
        throwFileFailure(path(), Message::tr("%1 is not an Excel workbook (the package has no workbook part)."));
    loadWorkbookPart();
}

void OoxmlWorkbook::loadWorkbookPart()
{
    pugi::xml_document doc;
    loadXml(doc, m_package->read(m_workbookPart), path(), m_workbookPart);
    const pugi::xml_node root = doc.document_element();
    if (!isNamed(root, "workbook") || !ns::isSpreadsheetMl(namespaceOf(root)))
        throwFileFailure(path(), Message::tr("%1 is not an Excel workbook (its main part is no spreadsheet)."));

    std::map<std::string, Relationship> rels;
    for (Relationship &rel : m_package->relationships(m_workbookPart)) {
        if (rel.external)
            continue;
        if (rel.isOfType("sharedStrings")) {
            // Two tables leave it open which one a reader takes: refused rather than half edited.
            if (m_sharedStringsRelated && zip::partKey(rel.target) != zip::partKey(m_sharedStringsPart))
                throwFileFailure(path(), Message::tr("%1 cannot be edited: its workbook names two shared string tables, %2 and %3, and readers differ in which one they take."),
                                 QString::fromStdString(m_sharedStringsPart), QString::fromStdString(rel.target));
            m_sharedStringsPart = rel.target;
            m_sharedStringsRelated = true;
        }
        else if (rel.isOfType("styles"))
            m_stylesPart = rel.target;
        else if (rel.isOfType("calcChain")) {
            m_calcChainPart = rel.target;
            m_calcChainRelId = rel.id;
        }
        rels[rel.id] = std::move(rel);
    }
    if (m_sharedStringsPart.empty()) {
        // No relationship names a table. One part the package declares a string table is the
        // table (related when strings are added), so the package never declares two; any other
        // part merely lies in the package, and a new table goes under a name no part has.
        std::vector<std::string> declared;
        for (const std::string &part : m_package->overridesOf(kSharedStringsType))
            if (m_package->has(part))
                declared.push_back(part);
        if (declared.size() == 1) {
            m_sharedStringsPart = declared.front();
        } else {
            m_sharedStringsPart = resolveTarget(m_workbookPart, "sharedStrings.xml");
            for (int n = 1; m_package->has(m_sharedStringsPart); ++n)
                m_sharedStringsPart = resolveTarget(m_workbookPart, "sharedStrings" + std::to_string(n) + ".xml");
        }
    }

    m_date1904 = attribute(child(root, "workbookPr"), "date1904").as_bool(false);
    for (pugi::xml_node s = child(child(root, "sheets"), "sheet"); s; s = s.next_sibling()) {
        if (s.type() != pugi::node_element || !isNamed(s, "sheet"))
            continue;
        SheetInfo info;
        info.name = QString::fromUtf8(s.attribute("name").value());
        const std::string_view state = s.attribute("state").value();
        info.state = state == "hidden" ? SheetState::Hidden : state == "veryHidden" ? SheetState::VeryHidden : SheetState::Visible;
        const auto rel = rels.find(relationshipId(s).value());
        if (rel == rels.end())
            throwFileFailure(path(), Message::tr("%1 is damaged: sheet \"%2\" has no part."), info.name);
        info.part = rel->second.target;
        info.kind = rel->second.isOfType("worksheet") ? SheetKind::Worksheet
                  : rel->second.isOfType("chartsheet") ? SheetKind::Chartsheet
                                                       : SheetKind::Other;
        m_sheets.push_back(std::move(info));
    }
    if (m_sheets.empty())
        throwFileFailure(path(), Message::tr("%1 is damaged: the workbook lists no sheets."));
    const int active = attribute(child(child(root, "bookViews"), "workbookView"), "activeTab").as_int(0);
    m_activeSheet = active >= 0 && active < int(m_sheets.size()) ? active : 0;
}

const OoxmlWorkbook::SheetInfo &OoxmlWorkbook::info(int sheet) const
{
    if (sheet < 0 || sheet >= int(m_sheets.size()))
        throw Error(fileSentence(path(), Message::tr("%1 has no sheet number %2."), sheet + 1));
    return m_sheets[std::size_t(sheet)];
}

QString OoxmlWorkbook::sheetName(int sheet) const { return info(sheet).name; }
SheetKind OoxmlWorkbook::sheetKind(int sheet) const { return info(sheet).kind; }
SheetState OoxmlWorkbook::sheetState(int sheet) const { return info(sheet).state; }

Worksheet *OoxmlWorkbook::worksheet(int sheet)
{
    SheetInfo &s = const_cast<SheetInfo &>(info(sheet));
    if (s.kind != SheetKind::Worksheet)
        return nullptr;
    if (!s.worksheet) { // parsed on first use only
        applyColumnRenames(s.part, FormulaPart::Sheet);
        s.worksheet = std::make_unique<Worksheet>(s.part, m_package->read(s.part), path());
    }
    return s.worksheet.get();
}

SharedStrings &OoxmlWorkbook::sharedStrings()
{
    if (!m_sharedStrings) {
        // Kept only once loaded: a table that failed to load must fail every later use too,
        // never pass for an empty one that a write would then save over the real strings.
        auto strings = std::make_unique<SharedStrings>();
        if (m_package->has(m_sharedStringsPart))
            strings->load(m_package->read(m_sharedStringsPart), path(), m_sharedStringsPart);
        m_sharedStrings = std::move(strings);
    }
    return *m_sharedStrings;
}

const Styles &OoxmlWorkbook::styles()
{
    if (!m_styles) {
        auto styles = std::make_unique<Styles>(); // kept only once loaded, as above
        if (!m_stylesPart.empty() && m_package->has(m_stylesPart))
            styles->load(m_package->read(m_stylesPart), path(), m_stylesPart);
        m_styles = std::move(styles);
    }
    return *m_styles;
}

bool OoxmlWorkbook::isModified() const
{
    if (!m_package)
        return false; // just saved
    if (m_package->isModified() || m_dropCalcChain || m_fullCalcOnLoad || m_activationPending)
        return true;
    if (m_sharedStrings && m_sharedStrings->isModified())
        return true;
    for (const SheetInfo &s : m_sheets)
        if (s.worksheet && s.worksheet->isModified())
            return true;
    return false;
}

void OoxmlWorkbook::applyWorkbookEdits()
{
    // Every pending edit moves into the package, and the parsed models are dropped: from here
    // the package alone holds the edits, so a failed save can simply be retried, and a sheet
    // used again is parsed afresh from its new bytes.
    applyColumnRenames();
    for (SheetInfo &s : m_sheets) {
        if (s.worksheet && s.worksheet->isModified()) {
            m_package->write(s.part, s.worksheet->takeSpliced());
            s.worksheet.reset();
            s.arrays.reset();
            s.shared.reset();
        }
    }
    if (m_sharedStrings && m_sharedStrings->isModified()) {
        const bool existed = m_package->has(m_sharedStringsPart);
        m_package->write(m_sharedStringsPart, m_sharedStrings->takeSerialized(m_package->strict()));
        if (!m_sharedStringsRelated)
            m_package->addRelationship(m_workbookPart, "sharedStrings", m_sharedStringsPart);
        m_sharedStringsRelated = true;
        if (!existed)
            m_package->setOverride(m_sharedStringsPart, kSharedStringsType);
        m_sharedStrings.reset();
    }
    // Excel rebuilds a missing calculation chain; a stale one makes it repair the file.
    if (m_dropCalcChain && !m_calcChainPart.empty() && m_package->has(m_calcChainPart)) {
        m_package->remove(m_calcChainPart);
        m_package->removeRelationship(m_workbookPart, m_calcChainRelId);
        m_package->removeOverride(m_calcChainPart);
    }
    m_dropCalcChain = false;
    if (m_activationPending)
        applyActivation();
    if (m_fullCalcOnLoad) {
        pugi::xml_document doc;
        loadXml(doc, m_package->read(m_workbookPart), path(), m_workbookPart);
        pugi::xml_node root = doc.document_element();
        pugi::xml_node calcPr = child(root, "calcPr");
        if (!calcPr) {
            // calcPr follows sheets, functionGroups, externalReferences and definedNames.
            pugi::xml_node after;
            for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling())
                if (n.type() == pugi::node_element
                    && (isNamed(n, "sheets") || isNamed(n, "functionGroups") || isNamed(n, "externalReferences")
                        || isNamed(n, "definedNames")))
                    after = n;
            const std::string name = qualifiedLike(root, "calcPr");
            calcPr = after ? root.insert_child_after(name.c_str(), after) : root.append_child(name.c_str());
        }
        if (!calcPr.attribute("fullCalcOnLoad"))
            calcPr.append_attribute("fullCalcOnLoad");
        calcPr.attribute("fullCalcOnLoad") = "1";
        m_package->write(m_workbookPart, saveXml(doc));
        m_fullCalcOnLoad = false;
    }
}

void OoxmlWorkbook::writePackage(const QString &target)
{
    applyWorkbookEdits();
    writeFile(target, [&](QIODevice &out) { m_package->save(out, target); });
}

void OoxmlWorkbook::save()
{
    if (!isModified())
        return;
    writePackage(path());
    forgetLoaded();
}

void OoxmlWorkbook::forgetLoaded()
{
    // The file on disk is the new truth. It is read again only when the workbook is used
    // again (ensureOpen), so a save before closing costs no second read.
    m_package.reset();
    m_lastString = WrittenString();
    for (SheetInfo &sheet : m_sheets) {
        sheet.worksheet.reset();
        sheet.tables.reset();
        sheet.arrays.reset();
        sheet.shared.reset();
    }
    m_sharedStrings.reset();
    m_styles.reset();
    m_dropCalcChain = m_fullCalcOnLoad = m_activationPending = false;
}

void OoxmlWorkbook::ensureOpen()
{
    if (m_package)
        return;
    m_package = std::make_unique<Package>(path(), rereadFile(path()));
    load();
}

void OoxmlWorkbook::saveAs(const QString &target)
{
    if (isOwnFile(target))
        return save();
    ensureOpen();
    writePackage(target);
    // As a spreadsheet application's Save As: the workbook now belongs to target, so the
    // edits just written are not saved a second time over the file it came from.
    rebind(target);
    forgetLoaded();
}

} // namespace wb::ooxml
