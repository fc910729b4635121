#include "formula_elements.h"

#include "xml_scan.h"
#include "../text/xml_text.h"

#include <algorithm>

namespace wb::ooxml {

namespace {

// Text as an element holds it; CR too, which XML would otherwise read back as LF.
std::string encodeText(std::string_view text)
{
    std::string out = text::escapeXml(text);
    for (std::size_t p = 0; (p = out.find('\r', p)) != std::string::npos;)
        out.replace(p, 1, "&#13;");
    return out;
}

} // namespace

std::optional<std::string> rewriteElementTexts(std::string_view xml, std::initializer_list<std::string_view> localNames,
                                               const std::function<std::string(const std::string &)> &rewrite)
{
    std::optional<std::string> out;
    std::size_t copied = 0;
    for (std::size_t lt = xml.find('<'); lt != std::string_view::npos; lt = xml.find('<', lt)) {
        if (const std::size_t next = pastMarkup(xml, lt); next != lt) {
            lt = next;
            continue;
        }
        const std::size_t gt = startTagEnd(xml, lt);
        if (gt == std::string_view::npos)
            break;
        const std::string_view qname = tagName(xml.substr(lt, gt + 1 - lt));
        const bool wanted = std::find(localNames.begin(), localNames.end(), localName(qname)) != localNames.end();
        if (!wanted || xml[gt - 1] == '/') {
            lt = gt + 1;
            continue;
        }
        std::string close = "</";
        close.append(qname);
        const std::size_t end = xml.find(close, gt + 1);
        const std::size_t after = end + close.size();
        if (end == std::string_view::npos || after >= xml.size())
            break;
        if (xml[after] != '>' && xml[after] != ' ' && xml[after] != '\t' && xml[after] != '\r' && xml[after] != '\n') {
            lt = gt + 1; // not a text-only element: left alone
            continue;
        }
        const std::string_view content = xml.substr(gt + 1, end - gt - 1);
        if (content.find('<') != std::string_view::npos && content.find("<![CDATA[") == std::string_view::npos) {
            lt = gt + 1; // elements inside (x14's <formula1><xm:f>…</xm:f>): their own texts are looked at
            continue;
        }
        const std::string decoded = text::decodeXml(content);
        const std::string changed = rewrite(decoded);
        if (changed != decoded) {
            if (!out) {
                out.emplace();
                out->reserve(xml.size() + 64);
            }
            out->append(xml.substr(copied, gt + 1 - copied)).append(encodeText(changed));
            copied = end;
        }
        lt = end;
    }
    if (out)
        out->append(xml.substr(copied));
    return out;
}

} // namespace wb::ooxml
