/*
 * Reads the cell formats of a style sheet into one small record each, which the class then looks
 * up by index. Custom number formats are gathered first, because each xf names its format only by
 * id.
 */
#include "styles.h"

#include "xml_scan.h"
#include "../file_error.h"

#include <map>

namespace wb::ooxml {

void Styles::load(const std::string &bytes, const QString &path, const std::string &part)
{
    pugi::xml_document doc;
    loadXml(doc, bytes, path, part);
    const pugi::xml_node root = doc.document_element();
    if (!isNamed(root, "styleSheet"))
        throwFileFailure(path, Message::tr("%1 is damaged: its part %2 is not a style sheet."), part);
    std::map<int, QString> custom;
    for (pugi::xml_node f = child(child(root, "numFmts"), "numFmt"); f; f = f.next_sibling()) {
        if (f.type() == pugi::node_element && isNamed(f, "numFmt"))
            custom[f.attribute("numFmtId").as_int(-1)] = QString::fromUtf8(f.attribute("formatCode").value());
    }
    for (pugi::xml_node x = child(child(root, "cellXfs"), "xf"); x; x = x.next_sibling()) {
        if (x.type() != pugi::node_element || !isNamed(x, "xf"))
            continue;
        Xf xf;
        const int id = x.attribute("numFmtId").as_int(0);
        const auto it = custom.find(id);
        // A format code declared in the part is handed over with its id; for other ids a null
        // pointer leaves the id alone to decide.
        const text::NumberFormatKind kind = text::numberFormatKind(id, it != custom.end() ? &it->second : nullptr);
        xf.text = kind == text::NumberFormatKind::Text;
        xf.date = kind == text::NumberFormatKind::Date;
        if (const pugi::xml_node p = child(x, "protection"))
            xf.locked = p.attribute("locked").as_bool(true);
        // The position in m_xfs is the index callers pass in, so each xf element must add exactly
        // one entry, in document order.
        m_xfs.push_back(xf);
    }
}

} // namespace wb::ooxml
