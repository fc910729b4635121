#pragma once

#include <QString>
#include <optional>

// A position that may name its sheet: "B3", "Sheet2!B3", "'My Sheet'!B3" (inside quotes a
// quote is doubled, as spreadsheets write it).
struct SheetQualifiedReference
{
    std::optional<QString> sheet; // absent: the reference names no sheet
    QString reference;            // the part after the "!", or the whole text

    static SheetQualifiedReference parse(const QString &text);
};
