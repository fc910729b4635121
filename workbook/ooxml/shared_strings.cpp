/*
 * Keeps a workbook's shared strings as one UTF-8 arena with an end offset per entry, and adds to
 * them without renumbering. load streams the table into the arena and keeps the part's bytes, with
 * the spans of items that are more than a single plain text. indexFor finds or appends plain text
 * through a hash table over the arena, while appendRich appends formatted items. takeSerialized
 * writes just the entries added since load into the kept bytes and gives that buffer away, so it
 * comes last.
 */
#include "shared_strings.h"

#include "xml_scan.h"
#include "../file_error.h"
#include "../text/xml_text.h"

#include <cstring>
#include <functional>

namespace wb::ooxml {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A streaming pass over <sst>: the table can be as big as a sheet, so no DOM.
struct SstScanner
{
    // A view and two references into load's arguments: the scanner must not be used once load has
    // moved the bytes into m_bytes.
    std::string_view doc;
    const QString &path;
    const std::string &part;

    [[noreturn]] void fail() const
    {
        throwFileFailure(path, Message::tr("%1 is damaged: its part %2 is not well-formed XML."), QString::fromStdString(part));
    }
    // Failing here on an unclosed tag lets callers use the position without checking for npos.
    std::size_t tagEnd(std::size_t lt) const
    {
        const std::size_t gt = startTagEnd(doc, lt);
        if (gt == std::string_view::npos)
            fail();
        return gt;
    }
    // The position after the end tag of the element whose start tag ends at gt.
    std::size_t skipElement(std::string_view qname, std::size_t gt, std::size_t &contentEnd) const
    {
        const std::size_t c = findEndTag(doc, gt + 1, qname);
        if (c == std::string_view::npos)
            fail();
        // contentEnd is the '<' of the end tag, so the element's content runs from gt + 1 up to
        // it.
        contentEnd = c;
        return tagEnd(c) + 1;
    }
};

std::size_t hashOf(std::string_view s) { return std::hash<std::string_view>()(s); }

} // namespace

void SharedStrings::load(std::string bytes, const QString &path, const std::string &part)
{
    if (hasDoctype(bytes))
        throwFileFailure(path, Message::tr("%1 is refused: its part %2 has a document type declaration."), QString::fromStdString(part));
    const SstScanner s{bytes, path, part};
    RootSpans root;
    if (!findRoot(bytes, root))
        s.fail();
    const std::string_view rootTag = std::string_view(bytes).substr(root.startBegin, root.startEnd - root.startBegin);
    if (localName(tagName(rootTag)) != "sst")
        s.fail();
    const std::vector<std::string> prefixes = rootPrefixes(rootTag); // the table's own namespace
    const auto isMain = [&](std::string_view prefix) {
        for (const std::string &p : prefixes)
            if (p == prefix)
                return true;
        return false;
    };
    std::vector<Attribute> attrs;
    parseAttributes(rootTag, attrs);
    // The count read here is the base to which takeSerialized adds m_countDelta.
    for (const Attribute &a : attrs)
        if (a.name == "count")
            m_count = std::atol(std::string(a.value).c_str());
    m_arena.reserve(bytes.size() / 2);

    std::size_t entryStart = 0; // the item's text is appended to the arena as it is read
    std::size_t itemBegin = 0;  // where the item's content starts in the part
    bool inItem = false, plain = true;
    int texts = 0;
    // For a self-closing root, stop equals the starting position, so the loop below never runs.
    const std::size_t stop = root.selfClosing ? root.startEnd : root.closeBegin;
    // The common item, <si><t>text</t></si>, is taken in one step.
    const std::string plainOpen = "<" + root.prefix + "si><" + root.prefix + "t>";
    const std::string plainClose = "</" + root.prefix + "t></" + root.prefix + "si>";
    for (std::size_t pos = root.startEnd; pos < stop;) {
        const std::size_t lt = bytes.find('<', pos);
        if (lt == std::string::npos || lt >= stop)
            break;
        // Tags with attributes, such as <t xml:space="preserve">, do not match and take the
        // general way below. So does an item whose text is not directly followed by both end tags;
        // nothing has been appended by then.
        if (!inItem && bytes.compare(lt, plainOpen.size(), plainOpen) == 0) {
            const std::size_t textBegin = lt + plainOpen.size();
            const std::size_t textEnd = bytes.find('<', textBegin);
            if (textEnd != std::string::npos && bytes.compare(textEnd, plainClose.size(), plainClose) == 0) {
                const std::string_view raw = std::string_view(bytes).substr(textBegin, textEnd - textBegin);
                const std::size_t start = m_arena.size();
                // Without '&' or a carriage return, decoding would change nothing and the bytes
                // are copied straight. No '<' can occur, as the text was cut at the first one.
                if (raw.find_first_of("&\r") == std::string_view::npos)
                    m_arena.append(raw);
                else
                    m_arena += text::decodeXml(raw);
                finishEntry(start, true);
                pos = textEnd + plainClose.size();
                continue;
            }
        }
        // Skipped whole, as a '<' inside a comment would otherwise be taken for a tag.
        if (bytes.compare(lt, 4, "<!--") == 0) {
            const std::size_t end = bytes.find("-->", lt);
            if (end == std::string::npos)
                s.fail();
            pos = end + 3;
            continue;
        }
        const std::size_t gt = s.tagEnd(lt);
        const bool closing = bytes[lt + 1] == '/';
        const bool selfClosing = bytes[gt - 1] == '/';
        const std::string_view qname = tagName(std::string_view(bytes).substr(closing ? lt + 1 : lt, gt + 1 - lt));
        const std::string_view name = localName(qname);
        pos = gt + 1;
        if (!isMain(prefixOf(qname))) {
            // An element of another namespace (an extension): no part of any text.
            plain = plain && !inItem;
            // Skipping to the end tag keeps elements inside the extension from being read as items
            // or texts. A self-closing one has nothing to skip.
            if (!closing && !selfClosing) {
                std::size_t contentEnd = 0;
                pos = s.skipElement(qname, gt, contentEnd);
            }
        } else if (name == "si") {
            if (closing || selfClosing) {
                // An empty <si/> has had no start tag to set entryStart. It still gets an entry
                // with empty text, since cells refer to items by position and a dropped one would
                // shift all that follow.
                if (!inItem)
                    entryStart = m_arena.size();
                // Must come before finishEntry: until then size() is the index this item is about
                // to get.
                if (inItem && !(plain && texts == 1))
                    m_itemSpans.emplace(size(), std::make_pair(uint32_t(itemBegin), uint32_t(lt)));
                finishEntry(entryStart, plain && texts == 1);
                inItem = false;
            } else {
                inItem = true;
                itemBegin = gt + 1;
                entryStart = m_arena.size();
                plain = true;
                texts = 0;
            }
        } else if (!inItem || closing) {
            continue;
        } else if (name == "t") {
            ++texts;
            if (!selfClosing) {
                std::size_t contentEnd = 0;
                pos = s.skipElement(qname, gt, contentEnd);
                const std::string_view raw = std::string_view(bytes).substr(gt + 1, contentEnd - gt - 1);
                // Here '<' matters too: the content was taken up to the end tag, so it may hold a
                // comment or CDATA section.
                if (raw.find_first_of("&<\r") == std::string_view::npos)
                    m_arena.append(raw);
                else
                    m_arena += text::decodeXml(raw);
            }
        } else if (name == "rPh" || name == "rPr") {
            // Phonetic runs are not part of the text; run properties hold none.
            plain = false;
            // A phonetic run has a <t> of its own; skipping the element whole keeps that out of
            // the item's text.
            if (!selfClosing) {
                std::size_t contentEnd = 0;
                pos = s.skipElement(qname, gt, contentEnd);
            }
        } else {
            // Not skipped: the loop goes on into <r>, so the <t> of each run is appended in turn
            // to the same entry.
            plain = false; // <r>, <phoneticPr>, anything else
        }
    }
    // An item still open where the table's content ends means its end tag is missing.
    if (inItem)
        s.fail();
    // Entries below m_loaded are already in the part's bytes; takeSerialized writes only those
    // from here on. m_itemSpans holds offsets into these bytes, so they must stay unchanged until
    // then.
    m_loaded = size();
    m_bytes = std::move(bytes);
}

void SharedStrings::finishEntry(std::size_t start, bool plain)
{
    // The search for "_x" spares most entries the trip through QString. An escape such as _x000D_
    // shrinks from seven bytes to one, so the end offset is taken only after the arena has been
    // cut back and refilled.
    if (std::string_view(m_arena).substr(start).find("_x") != std::string_view::npos) {
        const QByteArray unescaped =
            text::unescapeCellText(QString::fromUtf8(m_arena.data() + start, int(m_arena.size() - start))).toUtf8();
        m_arena.resize(start);
        m_arena.append(unescaped.constData(), std::size_t(unescaped.size()));
    }
    m_offsets.push_back(uint32_t(m_arena.size()));
    m_plain.push_back(plain);
}

QString SharedStrings::text(std::size_t index) const
{
    if (index >= size())
        return QString();
    const std::string_view s = utf8(index);
    return QString::fromUtf8(s.data(), int(s.size()));
}

// The capacity must be a power of two, because insertSlot and indexFor use size - 1 as a mask.
// Only plain entries go in, so plain text never resolves to a formatted item with the same
// characters.
void SharedStrings::rehash(std::size_t capacity)
{
    m_slots.assign(capacity, 0);
    m_used = 0;
    for (std::size_t i = 0; i < size(); ++i)
        if (m_plain[i])
            insertSlot(i);
}

void SharedStrings::insertSlot(std::size_t index)
{
    const std::size_t mask = m_slots.size() - 1;
    const std::string_view s = utf8(index);
    const std::size_t h = hashOf(s);
    // A slot holds the upper half of the hash above index + 1, so that 0 can mean free. With 64
    // slots, hash 0x1234567800000045 and index 4, probing starts at slot 5 (0x45 & 63) and stores
    // 0x1234567800000005.
    const uint64_t tag = uint64_t(uint32_t(h >> 32)) << 32;
    // Ends because the table always has free slots: indexFor doubles it before more than half are
    // used.
    for (std::size_t k = h & mask;; k = (k + 1) & mask) {
        if (m_slots[k] == 0) {
            m_slots[k] = tag | uint64_t(index + 1);
            ++m_used;
            return;
        }
        if ((m_slots[k] & ~0xffffffffull) == tag && utf8((m_slots[k] & 0xffffffffu) - 1) == s)
            return; // keep the first of identical entries
    }
}

std::size_t SharedStrings::indexFor(const QString &text)
{
    if (m_slots.empty()) { // built on the first write only: reading never pays for it
        std::size_t capacity = 64;
        // For 1000 entries the bound is 2 * 1250 + 2 = 2502, so the capacity doubles from 64 up to
        // 4096.
        while (capacity < 2 * (size() + size() / 4) + 2) // room for appended texts too
            capacity *= 2;
        rehash(capacity);
    }
    const QByteArray bytes = text.toUtf8();
    const std::string_view s(bytes.constData(), std::size_t(bytes.size()));
    const std::size_t mask = m_slots.size() - 1;
    const std::size_t h = hashOf(s);
    const uint64_t tag = uint64_t(uint32_t(h >> 32)) << 32;
    // Follows the same probe order as insertSlot. Slots are never freed one by one, so the first
    // free one proves the text absent. The tag is compared first, which avoids most reads of the
    // arena.
    for (std::size_t k = h & mask; m_slots[k] != 0; k = (k + 1) & mask)
        if ((m_slots[k] & ~0xffffffffull) == tag && utf8((m_slots[k] & 0xffffffffu) - 1) == s)
            return std::size_t(m_slots[k] & 0xffffffffu) - 1;
    const std::size_t index = size();
    m_arena.append(s);
    m_offsets.push_back(uint32_t(m_arena.size()));
    m_plain.push_back(true);
    // The entry is already appended, so rehash picks it up itself and insertSlot is needed only in
    // the other branch. With 64 slots and 32 used, 2 * 33 exceeds 64 and the table grows to 128.
    if (2 * (m_used + 1) > m_slots.size())
        rehash(m_slots.size() * 2);
    else
        insertSlot(index);
    return index;
}

// Empty for a plain entry. A view of a loaded item points into m_bytes and must not be kept past
// takeSerialized.
std::string_view SharedStrings::itemXml(std::size_t index) const
{
    const auto loaded = m_itemSpans.find(index);
    if (loaded != m_itemSpans.end())
        return std::string_view(m_bytes).substr(loaded->second.first, loaded->second.second - loaded->second.first);
    const auto added = m_newItems.find(index);
    return added == m_newItems.end() ? std::string_view() : std::string_view(added->second);
}

// content is what goes inside <si>, without that tag. Nothing is looked up, so the same item
// appended twice gets two indexes, and the false in m_plain keeps it out of indexFor's table.
std::size_t SharedStrings::appendRich(const QString &text, std::string content)
{
    const std::size_t index = size();
    const QByteArray bytes = text.toUtf8();
    m_arena.append(bytes.constData(), std::size_t(bytes.size()));
    m_offsets.push_back(uint32_t(m_arena.size()));
    m_plain.push_back(false);
    m_newItems.emplace(index, std::move(content));
    return index;
}

std::string SharedStrings::takeSerialized(bool strict)
{
    std::string items;
    for (std::size_t i = m_loaded; i < size(); ++i) {
        const auto rich = m_newItems.find(i);
        if (rich != m_newItems.end()) {
            items += "<si>" + rich->second + "</si>";
            continue;
        }
        const QString t = text(i);
        items += text::needsSpacePreserve(t) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
        items += text::escapeCellText(t);
        items += "</t></si>";
    }
    const std::string unique = std::to_string(size());
    // Without a loaded part a whole new one is written, and the count is the delta alone.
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
    // Only attributes the start tag already has are updated; a table without counts does not gain
    // them.
    for (const Attribute &a : attrs) {
        if (a.name == "uniqueCount")
            set.emplace_back(std::string(a.name), unique);
        else if (a.name == "count" && m_count >= 0)
            set.emplace_back(std::string(a.name), std::to_string(std::max(0L, m_count + m_countDelta)));
    }
    if (!root.prefix.empty()) {
        // Match the table's own prefix for the new items.
        std::string prefixed;
        // With prefix "x:", <si><t>a</t></si> becomes <x:si><x:t>a</x:t></x:si>. Every '<' can be
        // taken for the start of a tag because those in text have been escaped.
        for (std::size_t i = 0; i < items.size(); ++i) {
            prefixed += items[i];
            if (items[i] == '<') {
                if (i + 1 < items.size() && items[i + 1] == '/') {
                    prefixed += '/';
                    ++i;
                }
                // Run properties copied from the table carry the prefix already.
                if (items.compare(i + 1, root.prefix.size(), root.prefix) != 0)
                    prefixed += root.prefix;
            }
        }
        items.swap(prefixed);
    }
    // Edited inside the original buffer (read with spare capacity): no second copy of a big
    // table. The items go in first, as they sit after the start tag.
    const std::string tag = rewriteStartTag(startTag, set);
    if (root.selfClosing) {
        // The self-closing tag ends in "/>"; those two characters give way to ">", the items and a
        // new end tag.
        const std::string name(tagName(startTag));
        m_bytes.replace(root.startBegin, root.startEnd - root.startBegin,
                        tag.substr(0, tag.size() - 2) + ">" + items + "</" + name + ">");
    } else {
        m_bytes.insert(root.closeBegin, items);
        m_bytes.replace(root.startBegin, root.startEnd - root.startBegin, tag);
    }
    // The buffer is moved out, so the spans in m_itemSpans have nothing to point into afterwards.
    return std::move(m_bytes);
}

} // namespace wb::ooxml
