/*
 * Switches a sheet tab's selected mark on or off by editing the part's text in place, without
 * building a document tree. setTabSelected finds the root, bounds its search at the cell table,
 * then handles one of three cases: it rewrites an existing sheetView's start tag, adds a view to
 * an existing sheetViews, or inserts a whole sheetViews block. The helpers hand around byte
 * offsets into the string, which go stale once it is edited, so each path makes a single edit and
 * returns.
 */
#include "sheet_views.h"

#include "xml_scan.h"

#include <string_view>

namespace wb::ooxml {

namespace {

bool isNameEnd(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == '/'; }

// The first start tag of element name (qualified) at or after from, npos when none.
std::size_t findStartTag(std::string_view xml, std::string_view name, std::size_t from, std::size_t before)
{
    const std::string open = "<" + std::string(name);
    // A longer name that merely starts with this one is passed over: looking for "sheetView" meets
    // "<sheetViews>", sees 's' where the name should end, and searches on.
    for (std::size_t at = xml.find(open, from); at != std::string_view::npos && at < before; at = xml.find(open, at + 1))
        if (at + open.size() < xml.size() && isNameEnd(xml[at + open.size()]))
            return at;
    return std::string_view::npos;
}

// Past the element whose start tag begins at lt (its end tag, or the self-closing tag).
std::size_t elementEnd(std::string_view xml, std::size_t lt)
{
    const std::size_t gt = startTagEnd(xml, lt);
    if (gt == std::string_view::npos)
        return std::string_view::npos;
    if (xml[gt - 1] == '/')
        return gt + 1;
    const std::string close = "</" + std::string(tagName(xml.substr(lt, gt + 1 - lt))) + ">";
    const std::size_t end = xml.find(close, gt);
    return end == std::string_view::npos ? end : end + close.size();
}

// Where sheetViews belongs among the root's children: after sheetPr and dimension.
std::size_t viewsPlace(std::string_view xml, const RootSpans &root)
{
    std::size_t at = root.startEnd;
    for (;;) {
        std::size_t lt = xml.find('<', at);
        if (lt == std::string_view::npos || lt >= root.closeBegin)
            return root.closeBegin;
        if (xml.compare(lt, 4, "<!--") == 0 || xml.compare(lt, 2, "<?") == 0) {
            const std::size_t end = xml.find('>', lt);
            if (end == std::string_view::npos)
                return root.closeBegin;
            at = end + 1;
            continue;
        }
        const std::string_view name = localName(tagName(xml.substr(lt, 64)));
        if (name != "sheetPr" && name != "dimension")
            return lt;
        // An element is skipped together with its content, since sheetPr may hold children that
        // must not be taken for the root's own.
        at = elementEnd(xml, lt);
        if (at == std::string_view::npos)
            return root.closeBegin;
    }
}

} // namespace

bool setTabSelected(std::string &xml, bool selected)
{
    RootSpans root;
    if (!findRoot(xml, root) || root.selfClosing)
        return false;
    const std::string &p = root.prefix;
    // Views come before the cells: a search that stops at sheetData stays cheap on big sheets.
    std::size_t limit = findStartTag(xml, p + "sheetData", root.startEnd, root.closeBegin);
    // A part without sheetData is searched to the end of its root.
    if (limit == std::string_view::npos)
        limit = root.closeBegin;
    const std::size_t view = findStartTag(xml, p + "sheetView", root.startEnd, limit);
    if (view != std::string::npos) {
        const std::size_t gt = startTagEnd(xml, view);
        if (gt == std::string::npos)
            return false;
        const std::string_view tag(xml.data() + view, gt + 1 - view);
        const std::string_view current = attributeValueOf(tag, "tabSelected");
        // Any value but "1" or "true" counts as not selected, so deselecting leaves a
        // tabSelected="0" as it stands.
        if ((current == "1" || current == "true") == selected)
            return false;
        // Deselecting drops the attribute instead of writing "0". The new tag is built as a
        // separate string because tag points into xml, which the replace changes.
        const std::string rewritten = selected ? rewriteStartTag(tag, {{"tabSelected", "1"}})
                                               : rewriteStartTag(tag, {}, {"tabSelected"});
        xml.replace(view, tag.size(), rewritten);
        return true;
    }
    // Without a view there is no mark to clear.
    if (!selected)
        return false;
    const std::string newView = "<" + p + "sheetView tabSelected=\"1\" workbookViewId=\"0\"/>";
    const std::size_t views = findStartTag(xml, p + "sheetViews", root.startEnd, limit);
    if (views != std::string::npos) {
        const std::size_t gt = startTagEnd(xml, views);
        if (gt == std::string::npos)
            return false;
        if (xml[gt - 1] == '/') // <sheetViews/>
            xml.replace(views, gt + 1 - views, "<" + p + "sheetViews>" + newView + "</" + p + "sheetViews>");
        else
            xml.insert(gt + 1, newView);
        return true;
    }
    xml.insert(viewsPlace(xml, root), "<" + p + "sheetViews>" + newView + "</" + p + "sheetViews>");
    return true;
}

} // namespace wb::ooxml
