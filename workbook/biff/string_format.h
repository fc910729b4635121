#pragma once

#include "../richtext.h"

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace wb::biff {

// From character ich on, the text takes font ifnt (a FormatRun of the file).
struct FormatRun
{
    uint16_t ich = 0;
    uint16_t font = 0;
};

// What a string holds beside its characters: its formatting runs, and its phonetic
// properties (the Phs of its ExtRst: the phonetic text's font and kind; empty when the
// string has none). The phonetic text itself is not kept: it belongs to the old characters.
struct StringFormat
{
    std::vector<FormatRun> runs;
    std::string phonetic;

    bool empty() const { return runs.empty() && phonetic.empty(); }
};

// A string with its format as the model carries it: a run's format is its font number in
// decimal; characters before the first run have the cell's own font (format ""). Runs out of
// order or past the text are left out, as readers ignore them.
RichText toRichText(const QString &text, const StringFormat &format);
// The runs and phonetic properties to store for a text; a run with no font of its own
// ("" or not a font number) takes cellFont, the font of the cell's format. Neighbours of one
// font merge, and a first run of the cell's font is left implicit.
StringFormat fromRichText(const RichText &text, uint16_t cellFont);

// The runs stored after the text of a BIFF8 RString record (pos just past the text);
// none when the record is cut short.
std::vector<FormatRun> rstringRuns(const char *data, std::size_t size, std::size_t pos);

} // namespace wb::biff
