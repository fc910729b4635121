/*
 * Turns the inside of a string item into one text with formatted runs, and back. Parsing goes
 * through the tags once, appending each decoded piece to a single string, so a run is only the
 * offset where it starts and its properties as raw XML. Writing cuts the text at those offsets
 * again and puts the raw XML back uninterpreted. The tags written here have no prefix;
 * SharedStrings::takeSerialized adds one where its table uses it.
 */
#include "rich_text_xml.h"

#include "xml_scan.h"
#include "../text/xml_text.h"

namespace wb::ooxml {

namespace {

// XML entities are decoded first, since the cell-text escapes are part of the character data and
// not of the markup.
QString decodeText(std::string_view raw)
{
    const std::string decoded = text::decodeXml(raw);
    return text::unescapeCellText(QString::fromUtf8(decoded.data(), int(decoded.size())));
}

} // namespace

RichText parseRichItem(std::string_view doc)
{
    RichText out;
    bool inRun = false;
    std::string runFormat;
    int runStart = 0;
    for (std::size_t pos = 0; pos < doc.size();) {
        const std::size_t lt = doc.find('<', pos);
        if (lt == std::string_view::npos)
            break;
        const std::size_t gt = startTagEnd(doc, lt);
        // A tag that never ends stops the parse without an error; the text and runs read so far
        // are returned.
        if (gt == std::string_view::npos)
            break;
        const bool closing = doc[lt + 1] == '/';
        const bool selfClosing = doc[gt - 1] == '/';
        const std::string_view qname = tagName(doc.substr(closing ? lt + 1 : lt, gt + 1 - lt));
        const std::string_view name = localName(qname);
        pos = gt + 1;
        // The end of this element (after its end tag), for elements taken whole.
        const auto elementEnd = [&] {
            if (selfClosing)
                return gt + 1;
            const std::size_t c = doc.find("</" + std::string(qname), gt + 1);
            if (c == std::string_view::npos)
                return doc.size();
            const std::size_t e = startTagEnd(doc, c);
            return e == std::string_view::npos ? doc.size() : e + 1;
        };
        if (name == "r") {
            if (closing) {
                inRun = false;
                // A run is recorded at its end tag, when its format is known, with the start noted
                // at its start tag. Offsets count QString's UTF-16 units, not bytes of the part.
                out.runs.push_back({runStart, runFormat});
            } else if (!selfClosing) {
                inRun = true;
                runFormat.clear();
                runStart = out.text.size();
            }
        } else if (closing) {
            continue;
        } else if (name == "rPr") {
            const std::size_t end = elementEnd();
            runFormat.assign(doc.substr(lt, end - lt));
            pos = end;
        } else if (name == "t") {
            const std::size_t end = elementEnd();
            if (!selfClosing) {
                // end - 1 is the '>' of the end tag, so the search back finds that tag's '<'. In
                // "<t>ab</t>" gt is 2 and end is 9, close is 5, and two characters from 3 are
                // taken.
                const std::size_t close = doc.rfind('<', end - 1);
                out.text += decodeText(doc.substr(gt + 1, close - gt - 1));
            }
            pos = end;
        } else if (name == "rPh") {
            pos = elementEnd(); // phonetic runs: their offsets are for the old text
        } else if (name == "phoneticPr") {
            const std::size_t end = elementEnd();
            out.phoneticProperties.assign(doc.substr(lt, end - lt));
            pos = end;
        }
    }
    (void)inRun;
    // Runs cover the whole text: text before the first run (outside any <r>) has no format.
    if (!out.runs.empty()) {
        // For <t>ab</t><r><t>cd</t></r> the first run starts at 2, so one without format is put in
        // at 0. richItemXml relies on this: it writes nothing that lies before the first run.
        if (out.runs.front().start > 0)
            out.runs.insert(out.runs.begin(), TextRun{0, std::string()});
        // Text between runs outside <r> is rare; it joins the run before it.
    }
    return out;
}

std::string richItemXml(const RichText &rich)
{
    std::string out;
    const auto textElement = [&](const QString &t) {
        out += text::needsSpacePreserve(t) ? "<t xml:space=\"preserve\">" : "<t>";
        out += text::escapeCellText(t);
        out += "</t>";
    };
    if (rich.runs.empty()) {
        textElement(rich.text);
    } else {
        for (std::size_t r = 0; r < rich.runs.size(); ++r) {
            const int start = rich.runs[r].start;
            // A run reaches to the start of the next, the last one to the end of the text. Runs at
            // 0 and 2 over "abcd" give "ab" and "cd".
            const int end = r + 1 < rich.runs.size() ? rich.runs[r + 1].start : rich.text.size();
            out += "<r>";
            out += rich.runs[r].format;
            textElement(rich.text.mid(start, end - start));
            out += "</r>";
        }
    }
    out += rich.phoneticProperties;
    return out;
}

} // namespace wb::ooxml
