#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace wb::biff {

// The defined names (Lbl records) a sheet's deletion removes with it, and the new number of
// every other: formulas name a defined name by its place in the list (PtgName, and PtgNameX
// through a reference to the workbook's own sheets), so every formula of the workbook is
// renumbered, and one naming a removed name reads #REF! (a token of the same size).
class NameRemoval
{
public:
    // newIndex[i]: the new number (from 1) of name i + 1, 0 when it goes; selfXti[i]: whether
    // EXTERNSHEET entry i is of the workbook's own sheets.
    NameRemoval(std::vector<uint16_t> newIndex, std::vector<bool> selfXti)
        : m_new(std::move(newIndex)), m_selfXti(std::move(selfXti)) {}

    // Patches the tokens rgce (cce bytes) in place; false when a token is not understood.
    bool patch(char *rgce, std::size_t cce) const;
    // An Lbl record's body: its formula patched; false when it cannot be read.
    bool patchName(char *data, std::size_t size) const;
    // The formulas of the substream starting at bof in stream (cells, shared and array
    // formulas, conditional formats, validations, charts' series), in place. Returns why it
    // cannot be done, empty when done.
    QString patchSheet(std::string &stream, std::size_t bof, const QString &path) const;

private:
    std::vector<uint16_t> m_new;
    std::vector<bool> m_selfXti;
};

} // namespace wb::biff
