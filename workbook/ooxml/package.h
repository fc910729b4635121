#pragma once

#include "../zip/zip_archive.h"

#include <pugixml.hpp>

#include <QIODevice>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wb::ooxml {

struct Relationship
{
    std::string id;
    std::string type;   // full type URI
    std::string target; // resolved part name (no leading '/') unless external
    bool external = false;

    // Transitional and Strict type URIs differ in their stem only: compare the last segment.
    bool isOfType(std::string_view kind) const;
};

// The package: a zip of parts, its content types and relationships, and the edits waiting for
// the next save (replaced, added and removed parts). Part names have no leading '/'.
class Package
{
public:
    Package(QString path, std::string fileBytes);

    const QString &path() const { return m_path; }
    bool strict() const { return m_strict; }
    void setStrict(bool s) { m_strict = s; }

    bool has(const std::string &part) const;
    // The part's current content: an edited one if there is, else inflated from the zip.
    std::string read(const std::string &part) const;
    void write(const std::string &part, std::string bytes);
    void remove(const std::string &part);
    bool isModified() const { return !m_written.empty() || !m_removed.empty(); }

    std::vector<Relationship> relationships(const std::string &source) const;
    std::string addRelationship(const std::string &source, const std::string &kind, const std::string &target);
    void removeRelationship(const std::string &source, const std::string &id);
    void setOverride(const std::string &part, const std::string &contentType);
    // The parts [Content_Types].xml declares of this type by an override, as named there.
    std::vector<std::string> overridesOf(const std::string &contentType) const;
    void removeOverride(const std::string &part);

    // Writes the package with its edits: untouched entries copied raw, in their order.
    void save(QIODevice &out, const QString &displayPath) const;

    static std::string relsPartOf(const std::string &part);

private:
    std::string editRels(const std::string &source) const;
    void loadContentTypes(pugi::xml_document &doc) const;

    QString m_path;
    std::unique_ptr<zip::Archive> m_zip;
    std::map<std::string, std::string> m_written; // lower-cased name -> bytes
    std::map<std::string, std::string> m_writtenName;
    std::vector<std::string> m_added;              // new parts, in creation order
    std::map<std::string, bool> m_removed;
    bool m_strict = false;
};

std::string resolveTarget(const std::string &sourcePart, const std::string &target);

} // namespace wb::ooxml
