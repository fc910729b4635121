#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

class QTextCodec;

namespace wb::biff {

// The code page of an Excel 95 (BIFF5) workbook's texts (its CodePage record; 1252 when it
// has none). CJK code pages (932, 936, 949, 950) store one or two bytes a character.
class CodePage
{
public:
    explicit CodePage(uint16_t id = 1252);

    uint16_t id() const { return m_id; }
    QString decode(const char *bytes, std::size_t size) const;
    // The text in this code page; nullopt when a character has no place in it.
    std::optional<std::string> encode(const QString &text) const;

private:
    uint16_t m_id;
    QTextCodec *m_codec; // owned by Qt
};

} // namespace wb::biff
