/*
 * Loads the tables related to a worksheet and renames their columns, keeping each table's part and
 * its in-memory column list in step. Both functions walk the tableColumn elements in the same way,
 * so an index into Table::columns also finds the element in the part.
 */
#include "tables.h"

#include "package.h"
#include "xml_scan.h"
#include "../file_error.h"

namespace wb::ooxml {

std::vector<Table> loadTables(const Package &package, const std::string &sheetPart)
{
    std::vector<Table> tables;
    for (const Relationship &rel : package.relationships(sheetPart)) {
        if (rel.external || !rel.isOfType("table") || !package.has(rel.target))
            continue;
        pugi::xml_document doc;
        loadXml(doc, package.read(rel.target), package.path(), rel.target);
        const pugi::xml_node root = doc.document_element();
        if (!isNamed(root, "table"))
            throwFileFailure(package.path(), Message::tr("%1 is damaged: its part %2 is not a table."), rel.target);
        Table t;
        t.part = rel.target;
        // A table whose range cannot be read is left out, not reported as damage.
        if (!parseRangeRef(root.attribute("ref").value(), t.ref))
            continue;
        t.headerRows = root.attribute("headerRowCount").as_int(1);
        for (pugi::xml_node c = child(child(root, "tableColumns"), "tableColumn"); c; c = c.next_sibling())
            if (c.type() == pugi::node_element && isNamed(c, "tableColumn"))
                t.columns.push_back(QString::fromUtf8(c.attribute("name").value()));
        tables.push_back(std::move(t));
    }
    return tables;
}

QString renameTableColumn(Package &package, Table &table, int column, const QString &text)
{
    // The sheet column becomes a position within the table: with ref.left 3, column 5 gives index
    // 2.
    const int index = column - table.ref.left;
    if (index < 0 || index >= int(table.columns.size()))
        return text;
    // The column itself is left out of the comparison, so changing only the case of its name, "q1"
    // to "Q1", is no clash.
    auto taken = [&](const QString &name) {
        for (int i = 0; i < int(table.columns.size()); ++i)
            if (i != index && table.columns[std::size_t(i)].compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QString name = text.isEmpty() ? QStringLiteral("Column%1").arg(index + 1) : text;
    // If "Sales" and "Sales2" are both taken, the loop stops at n = 3 and the name becomes
    // "Sales3".
    if (taken(name)) {
        int n = 2;
        while (taken(name + QString::number(n)))
            ++n;
        name += QString::number(n);
    }
    // This comparison is case-sensitive, so a change of case is still written.
    if (name == table.columns[std::size_t(index)])
        return name;

    pugi::xml_document doc;
    loadXml(doc, package.read(table.part), package.path(), table.part);
    int i = 0;
    for (pugi::xml_node c = child(child(doc.document_element(), "tableColumns"), "tableColumn"); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || !isNamed(c, "tableColumn"))
            continue;
        if (i++ == index) {
            c.attribute("name") = name.toUtf8().constData();
            break;
        }
    }
    package.write(table.part, saveXml(doc));
    // The list changes only after the part is written; if a step before this throws, the table
    // keeps its old name.
    table.columns[std::size_t(index)] = name;
    return name;
}

} // namespace wb::ooxml
