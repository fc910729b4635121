#include "compound_file.h"

#include "../file_error.h"

namespace wb::cfb {

struct Container
{
    std::string bytes;
};

CompoundFile::CompoundFile(std::string bytes, QString path)
    : m_c(std::make_unique<Container>()), m_path(std::move(path))
{
    m_c->bytes = std::move(bytes);
    throwFileError(m_path, QStringLiteral("cannot be read: compound files are not implemented yet"));
}

CompoundFile::~CompoundFile() = default;
CompoundFile::CompoundFile(CompoundFile &&) noexcept = default;
CompoundFile &CompoundFile::operator=(CompoundFile &&) noexcept = default;

QStringList CompoundFile::rootNames() const { return {}; }
bool CompoundFile::hasStream(const QString &) const { return false; }
std::string CompoundFile::stream(const QString &name) const
{
    throwFileError(m_path, QStringLiteral("has no stream %1").arg(name));
}
std::string CompoundFile::withStream(const QString &name, std::string_view) const
{
    throwFileError(m_path, QStringLiteral("has no stream %1").arg(name));
}
const QString &CompoundFile::path() const { return m_path; }

} // namespace wb::cfb
