#include "shared_strings.h"

#include "xml_scan.h"
#include "../text/xml_text.h"

namespace wb::ooxml {

namespace {

void appendText(const pugi::xml_node &t, QString &out)
{
    for (pugi::xml_node d = t.first_child(); d; d = d.next_sibling())
        if (d.type() == pugi::node_pcdata || d.type() == pugi::node_cdata)
            out += QString::fromUtf8(d.value());
}

} // namespace

template <> QString stringItemText(const pugi::xml_node &si)
{
    QString out;
    for (pugi::xml_node n = si.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        if (isNamed(n, "t"))
            appendText(n, out);
        else if (isNamed(n, "r"))
            appendText(child(n, "t"), out);
        // rPh (phonetic reading) and phoneticPr are not part of the text
    }
    return text::unescapeCellText(out);
}

void SharedStrings::load(std::string bytes, const QString &path, const std::string &part)
{
    pugi::xml_document doc;
    loadXml(doc, bytes, path, part);
    const pugi::xml_node root = doc.document_element();
    if (const pugi::xml_attribute c = attribute(root, "count"))
        m_count = c.as_llong(-1);
    for (pugi::xml_node si = root.first_child(); si; si = si.next_sibling()) {
        if (si.type() != pugi::node_element || !isNamed(si, "si"))
            continue;
        m_texts.push_back(stringItemText(si));
        int elements = 0;
        for (pugi::xml_node n = si.first_child(); n; n = n.next_sibling())
            elements += n.type() == pugi::node_element;
        m_plain.push_back(elements == 1 && child(si, "t"));
    }
    m_bytes = std::move(bytes);
}

QString SharedStrings::text(std::size_t index) const
{
    if (index < m_texts.size())
        return m_texts[index];
    index -= m_texts.size();
    return index < m_added.size() ? m_added[index] : QString();
}

std::size_t SharedStrings::indexFor(const QString &text)
{
    if (!m_lookupBuilt) {
        // Built on the first write only: reading never pays for it.
        m_lookup.reserve(int(m_texts.size()));
        for (std::size_t i = m_texts.size(); i-- > 0;)
            if (m_plain[i])
                m_lookup.insert(m_texts[i], i);
        m_lookupBuilt = true;
    }
    if (const auto it = m_lookup.constFind(text); it != m_lookup.constEnd())
        return it.value();
    const std::size_t index = size();
    m_added.push_back(text);
    m_lookup.insert(text, index);
    return index;
}

std::string SharedStrings::serialize(bool strict) const
{
    std::string items;
    for (const QString &t : m_added) {
        items += text::needsSpacePreserve(t) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
        items += text::escapeCellText(t);
        items += "</t></si>";
    }
    const std::string unique = std::to_string(size());
    if (m_bytes.empty()) {
        const char *ns = strict ? "http://purl.oclc.org/ooxml/spreadsheetml/main"
                                : "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
        return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<sst xmlns=\"") + ns
            + "\" count=\"" + std::to_string(std::max(0L, m_countDelta)) + "\" uniqueCount=\"" + unique + "\">" + items
            + "</sst>";
    }
    RootSpans root;
    findRoot(m_bytes, root);
    const std::string_view startTag(m_bytes.data() + root.startBegin, root.startEnd - root.startBegin);
    std::vector<Attribute> attrs;
    parseAttributes(startTag, attrs);
    std::vector<std::pair<std::string, std::string>> set;
    for (const Attribute &a : attrs) {
        if (localName(a.name) == "uniqueCount")
            set.emplace_back(std::string(a.name), unique);
        else if (localName(a.name) == "count" && m_count >= 0)
            set.emplace_back(std::string(a.name), std::to_string(std::max(0L, m_count + m_countDelta)));
    }
    std::string out;
    out.reserve(m_bytes.size() + items.size() + 64);
    out.append(m_bytes, 0, root.startBegin);
    if (root.selfClosing) {
        std::string tag = rewriteStartTag(startTag, set);
        tag.replace(tag.size() - 2, 2, ">");
        const std::string name(tagName(startTag));
        out += tag + items + "</" + name + ">";
        out.append(m_bytes, root.startEnd, std::string::npos);
        return out;
    }
    out += rewriteStartTag(startTag, set);
    out.append(m_bytes, root.startEnd, root.closeBegin - root.startEnd);
    if (!root.prefix.empty()) {
        // Match the table's own prefix for the new items.
        std::string prefixed;
        for (std::size_t i = 0; i < items.size(); ++i) {
            prefixed += items[i];
            if (items[i] == '<') {
                if (i + 1 < items.size() && items[i + 1] == '/') {
                    prefixed += '/';
                    ++i;
                }
                prefixed += root.prefix;
            }
        }
        out += prefixed;
    } else {
        out += items;
    }
    out.append(m_bytes, root.closeBegin, std::string::npos);
    return out;
}

} // namespace wb::ooxml
