/*
 * Holds edits to a zipped package in memory on top of the archive it was opened from and merges
 * the two on save. Reads prefer written bytes to the archive's entry, and a removed name hides
 * both. The relationship and content type edits parse their part, change it and write it back
 * whole through the same store, so a later edit sees the earlier ones. The pending maps are keyed
 * by zip::partKey, so a name must be turned into its key before it is looked up there. Save
 * deflates the written parts first, then puts out the archive's entries in order and new parts
 * after them.
 */
#include "package.h"

#include "xml_scan.h"
#include "../file_error.h"
#include "../platform/os.h"
#include "../side_thread.h"
#include "../zip/deflate_codec.h"
#include "../zip/zip_writer.h"

#include <QUrl>
#include <exception>

namespace wb::ooxml {

namespace {
// The stems end in a slash because addRelationship appends the bare kind to one of them, chosen by
// m_strict.
const char kTransitionalRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char kStrictRel[] = "http://purl.oclc.org/ooxml/officeDocument/relationships/";
const char kContentTypes[] = "[Content_Types].xml";
} // namespace

bool Relationship::isOfType(std::string_view kind) const
{
    // A type without any slash is compared whole.
    const auto slash = type.rfind('/');
    return std::string_view(type).substr(slash == std::string::npos ? 0 : slash + 1) == kind;
}

// Gives a target the form of a part name, without a leading slash. From the source
// "xl/drawings/drawing1.xml", "../media/a.png" first becomes "xl/drawings/../media/a.png", then
// ".." drops "drawings" and leaves "xl/media/a.png".
std::string resolveTarget(const std::string &source, const std::string &rawTarget)
{
    // Decoded before the split into segments, so "sheet%201.xml" finds the part "sheet 1.xml".
    const std::string target = QUrl::fromPercentEncoding(QByteArray::fromStdString(rawTarget)).toStdString();
    std::vector<std::string> parts;
    std::string base;
    if (!target.empty() && target[0] == '/') {
        base = target.substr(1);
    } else {
        const auto slash = source.rfind('/');
        base = (slash == std::string::npos ? std::string() : source.substr(0, slash + 1)) + target;
    }
    std::size_t i = 0;
    // The last segment sets j to the size and i to one past it, which ends the loop; an empty base
    // makes one pass with an empty segment and yields an empty name.
    while (i <= base.size()) {
        std::size_t j = base.find('/', i);
        if (j == std::string::npos)
            j = base.size();
        const std::string seg = base.substr(i, j - i);
        if (seg == "..") {
            // A ".." above the package root is dropped, so the result cannot climb out of the
            // package.
            if (!parts.empty())
                parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        i = j + 1;
    }
    std::string out;
    for (const auto &p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and "workbook.xml" at the root gives
// "_rels/workbook.xml.rels".
std::string Package::relsPartOf(const std::string &part)
{
    const auto slash = part.rfind('/');
    if (slash == std::string::npos)
        return "_rels/" + part + ".rels";
    return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

// The archive gets m_path, as path has already been moved from; this relies on m_path being
// declared before m_zip.
Package::Package(QString path, std::string fileBytes)
    : m_path(std::move(path)), m_zip(std::make_unique<zip::Archive>(m_path, std::move(fileBytes)))
{
}

bool Package::has(const std::string &part) const
{
    // The removed mark is tested first because the archive still holds the entry of a removed
    // part.
    const std::string key = zip::partKey(part);
    if (m_removed.count(key))
        return false;
    return m_written.count(key) || m_zip->find(part);
}

std::string Package::read(const std::string &part) const
{
    const std::string key = zip::partKey(part);
    if (!m_removed.count(key)) {
        if (const auto it = m_written.find(key); it != m_written.end())
            return it->second;
        if (const zip::Entry *e = m_zip->find(part))
            return m_zip->read(*e);
    }
    // Reached both for a removed part and for one that never existed, so callers for whom a part
    // is optional ask has() first.
    throwFileFailure(m_path, Message::tr("%1 is damaged: its part %2 is missing."), QString::fromStdString(part));
}

void Package::write(const std::string &part, std::string bytes)
{
    const std::string key = zip::partKey(part);
    // Writing a removed part brings it back, with the new bytes.
    m_removed.erase(key);
    // This test has to come before the bytes are stored: afterwards the key would be found in
    // m_written and a new part would never reach m_added, from which save takes it.
    if (!m_zip->find(part) && !m_written.count(key))
        m_added.push_back(key);
    m_written[key] = std::move(bytes);
    // The key has lost the spelling of the name, which save needs for a part the archive does not
    // hold.
    m_writtenName[key] = part;
}

void Package::remove(const std::string &part)
{
    const std::string key = zip::partKey(part);
    // The pending bytes go as well, so a part that was new is left with nothing for save to write.
    m_written.erase(key);
    m_removed[key] = true;
}

// An empty source stands for the package itself. A source without a relationships part has none,
// which is no failure.
std::vector<Relationship> Package::relationships(const std::string &source) const
{
    std::vector<Relationship> out;
    const std::string relsPart = source.empty() ? "_rels/.rels" : relsPartOf(source);
    if (!has(relsPart))
        return out;
    pugi::xml_document doc;
    loadXml(doc, read(relsPart), m_path, relsPart);
    const pugi::xml_node root = doc.document_element();
    if (!isNamed(root, "Relationships"))
        throwFileFailure(m_path, Message::tr("%1 is damaged: its part %2 holds no relationships."), relsPart);
    for (pugi::xml_node r = root.first_child(); r; r = r.next_sibling()) {
        if (r.type() != pugi::node_element || !isNamed(r, "Relationship"))
            continue;
        Relationship rel;
        rel.id = r.attribute("Id").value();
        rel.type = r.attribute("Type").value();
        rel.external = std::string_view(r.attribute("TargetMode").value()) == "External";
        // An external target is not a part name, so it stays as written instead of being resolved
        // against the source's folder.
        rel.target = rel.external ? r.attribute("Target").value() : resolveTarget(source, r.attribute("Target").value());
        out.push_back(std::move(rel));
    }
    return out;
}

// Creates the relationships part if the source has none, and returns the id the caller must put in
// the source's XML to refer to the target.
std::string Package::addRelationship(const std::string &source, const std::string &kind, const std::string &target)
{
    const std::string relsPart = relsPartOf(source);
    pugi::xml_document doc;
    if (has(relsPart)) {
        loadXml(doc, read(relsPart), m_path, relsPart);
    } else {
        doc.append_child(pugi::node_declaration).append_attribute("version") = "1.0";
        doc.first_child().append_attribute("encoding") = "UTF-8";
        doc.first_child().append_attribute("standalone") = "yes";
        doc.append_child("Relationships").append_attribute("xmlns") = std::string(ns::kRelationships).c_str();
    }
    pugi::xml_node root = doc.document_element();
    int n = 1;
    std::string id;
    // Takes the lowest free number: with rId1 and rId3 in use, the first pass clashes and the
    // second settles on rId2.
    for (bool clash = true; clash; ++n) {
        id = "rId" + std::to_string(n);
        clash = false;
        for (pugi::xml_node r = root.first_child(); r; r = r.next_sibling())
            clash = clash || (isNamed(r, "Relationship") && id == r.attribute("Id").value());
    }
    // The relationship target is relative to the source's folder.
    const auto slash = source.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : source.substr(0, slash + 1);
    // From "xl/workbook.xml", "xl/worksheets/sheet2.xml" becomes "worksheets/sheet2.xml", while
    // "docProps/app.xml" lies outside "xl/" and becomes "/docProps/app.xml", which resolveTarget
    // reads from the root.
    const std::string rel = target.compare(0, folder.size(), folder) == 0 ? target.substr(folder.size()) : "/" + target;
    pugi::xml_node r = root.append_child(qualifiedLike(root, "Relationship").c_str());
    r.append_attribute("Id") = id.c_str();
    r.append_attribute("Type") = ((m_strict ? kStrictRel : kTransitionalRel) + kind).c_str();
    r.append_attribute("Target") = rel.c_str();
    write(relsPart, saveXml(doc));
    return id;
}

// The source must have a relationships part, or the read fails. An unknown id removes nothing, but
// the part is still written and counts as modified.
void Package::removeRelationship(const std::string &source, const std::string &id)
{
    const std::string relsPart = relsPartOf(source);
    pugi::xml_document doc;
    loadXml(doc, read(relsPart), m_path, relsPart);
    pugi::xml_node root = doc.document_element();
    for (pugi::xml_node r = root.first_child(); r; r = r.next_sibling()) {
        if (isNamed(r, "Relationship") && id == r.attribute("Id").value()) {
            root.remove_child(r);
            break;
        }
    }
    write(relsPart, saveXml(doc));
}

void Package::loadContentTypes(pugi::xml_document &doc) const
{
    loadXml(doc, read(kContentTypes), m_path, kContentTypes);
    const pugi::xml_node root = doc.document_element();
    if (!isNamed(root, "Types"))
        throwFileFailure(m_path, Message::tr("%1 is damaged: its part %2 lists no content types."), std::string(kContentTypes));
}

// Part names in the content types start with a slash, unlike those used here. An override that is
// already there gets the new type in place, so the part is not declared twice.
void Package::setOverride(const std::string &part, const std::string &contentType)
{
    pugi::xml_document doc;
    loadContentTypes(doc);
    pugi::xml_node root = doc.document_element();
    const std::string name = "/" + part;
    for (pugi::xml_node o = root.first_child(); o; o = o.next_sibling()) {
        if (isNamed(o, "Override") && zip::partKey(o.attribute("PartName").value()) == zip::partKey(name)) {
            o.attribute("ContentType") = contentType.c_str();
            write(kContentTypes, saveXml(doc));
            return;
        }
    }
    pugi::xml_node o = root.append_child(qualifiedLike(root, "Override").c_str());
    o.append_attribute("PartName") = name.c_str();
    o.append_attribute("ContentType") = contentType.c_str();
    write(kContentTypes, saveXml(doc));
}

std::vector<std::string> Package::overridesOf(const std::string &contentType) const
{
    std::vector<std::string> out;
    if (!has(kContentTypes))
        return out;
    pugi::xml_document doc;
    loadContentTypes(doc);
    for (pugi::xml_node o = doc.document_element().first_child(); o; o = o.next_sibling())
        if (isNamed(o, "Override") && contentType == o.attribute("ContentType").value()) {
            const std::string_view name = o.attribute("PartName").value();
            // Copies the name into a string of its own, since the view points into doc, which dies
            // on return. The test for an empty name comes before the look at its first character.
            out.emplace_back(name.substr(name.empty() || name[0] != '/' ? 0 : 1));
        }
    return out;
}

// Without a matching override nothing is written, so the content types part stays as it was.
void Package::removeOverride(const std::string &part)
{
    pugi::xml_document doc;
    loadContentTypes(doc);
    pugi::xml_node root = doc.document_element();
    const std::string name = zip::partKey("/" + part);
    for (pugi::xml_node o = root.first_child(); o; o = o.next_sibling()) {
        if (isNamed(o, "Override") && zip::partKey(o.attribute("PartName").value()) == name) {
            root.remove_child(o);
            write(kContentTypes, saveXml(doc));
            return;
        }
    }
}

// Leaves the pending edits in place, so isModified() gives the same answer after it as before.
void Package::save(QIODevice &out, const QString &displayPath) const
{
    // Every written part is deflated before the archive is written: the biggest in pieces on
    // all cores, the others meanwhile on a thread of their own, so that a new string table of
    // some size does not wait for the sheet's last piece.
    struct Packed
    {
        std::vector<std::string> pieces;
        uint32_t crc = 0;
        // Set once the pieces have been moved into the writer, after which they can't be used
        // again.
        bool taken = false;
    };
    std::map<std::string, Packed> packed;
    const std::string *biggest = nullptr;
    std::size_t others = 0;
    for (const auto &[key, bytes] : m_written) {
        // Creates every slot before a thread starts: the two threads then only look up existing
        // slots and fill different ones, so the map itself is not changed while they share it.
        packed[key];
        if (!biggest || bytes.size() > m_written.at(*biggest).size())
            biggest = &key;
        others += bytes.size();
    }
    const auto deflate = [&](const std::string &key) {
        Packed &p = packed.at(key);
        const std::string &bytes = m_written.at(key);
        p.pieces = zip::deflatePartPieces(bytes.data(), bytes.size(), p.crc);
    };
    const auto deflateOthers = [&] {
        // The biggest part is recognised by the address of its key in m_written, so the loop must
        // go by reference; a copied pair would have another address.
        for (const auto &kv : m_written)
            if (&kv.first != biggest)
                deflate(kv.first);
    };
    if (biggest) {
        // Until here the sum includes the biggest part. Parts of 900000, 50000 and 20000 bytes
        // leave 970000 - 900000 = 70000, above the limit of 65536, so a second core would get the
        // two smaller ones.
        others -= m_written.at(*biggest).size();
        std::exception_ptr helperFailure;
        // An exception must not leave a thread's function, so it is kept and thrown again on the
        // calling thread.
        const auto deflateOthersAside = [&] {
            try {
                deflateOthers();
            } catch (...) {
                helperFailure = std::current_exception();
            }
        };
        // A few kilobytes deflate in less time than a thread takes to start.
        const bool aside = others >= (64u << 10) && platform::usableCores() > 1;
        SideThread helper = aside ? SideThread(deflateOthersAside) : SideThread();
        deflate(*biggest);
        if (!helper.started())
            deflateOthers();
        // Both helperFailure and the helper's slots may be read only after the join.
        helper.join();
        if (helperFailure)
            std::rethrow_exception(helperFailure);
    }

    // Nothing has gone to out so far, so a failure while deflating leaves it untouched.
    zip::Writer w(out, displayPath);
    const auto add = [&](const std::string &name, const std::string &key, const zip::Entry *like) {
        Packed &p = packed.at(key);
        if (p.taken)
            deflate(key); // a name the archive holds twice: packed once more
        p.taken = true;
        w.addPacked(name, std::move(p.pieces), p.crc, m_written.at(key).size(), like);
    };
    // An edited part keeps its place in the archive and the entry's own spelling of the name.
    for (const zip::Entry &e : m_zip->entries()) {
        const std::string key = zip::partKey(e.name);
        if (m_removed.count(key))
            continue;
        if (m_written.count(key))
            add(e.name, key, &e);
        else
            w.copyRaw(*m_zip, e);
    }
    for (const std::string &key : m_added) {
        // m_added still lists a new part that was removed later, so parts without pending bytes
        // are passed over.
        if (m_removed.count(key) || !m_written.count(key))
            continue;
        add(m_writtenName.at(key), key, nullptr);
    }
    w.finish(m_zip->comment());
}

} // namespace wb::ooxml
