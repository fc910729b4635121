/*
 * Keeps one parsed Container and looks up its root-level streams by name, leaving parsing and
 * rewriting to readContainer and rewriteStream.
 */
#include "compound_file.h"

#include "cfb_layout.h"

#include "../file_error.h"

namespace wb::cfb {

// m_c is declared before m_path, so parsing still sees the intact path before it is moved.
CompoundFile::CompoundFile(std::string bytes, QString path)
    : m_c(std::make_unique<Container>(readContainer(std::move(bytes), path))), m_path(std::move(path))
{
}

// Defaulted here because deleting the Container needs its complete type, which the header only
// forward-declares.
CompoundFile::~CompoundFile() = default;
CompoundFile::CompoundFile(CompoundFile &&) noexcept = default;
CompoundFile &CompoundFile::operator=(CompoundFile &&) noexcept = default;

QStringList CompoundFile::rootNames() const
{
    QStringList names;
    for (uint32_t i : m_c->rootChildren)
        names.append(m_c->entries[i].name);
    return names;
}

bool CompoundFile::hasStream(const QString &name) const
{
    return m_c->findRootChild(name, kStream) != kNoEntry;
}

std::string CompoundFile::stream(const QString &name) const
{
    const uint32_t i = m_c->findRootChild(name, kStream);
    if (i == kNoEntry)
        throwFileFailure(m_path, Message::tr("%1 has no %2 stream."), name);
    return m_c->streamContent(m_c->entries[i]);
}

std::string CompoundFile::withStream(const QString &name, std::string_view content) const
{
    const uint32_t i = m_c->findRootChild(name, kStream);
    if (i == kNoEntry)
        throwFileFailure(m_path, Message::tr("%1 has no %2 stream."), name);
    // This object keeps the old content; reading the new one takes a CompoundFile built from the
    // result.
    return rewriteStream(*m_c, i, content, m_path);
}

const QString &CompoundFile::path() const { return m_path; }

} // namespace wb::cfb
