#pragma once

// How content mode matches cells, and which sheets a run covers. The defaults are the plain
// replace: the active sheet, the whole cell text, exact comparison.
struct ReplaceOptions
{
    enum class Scope {
        ActiveSheet, // the sheet that is active on opening
        Workbook     // every worksheet, hidden ones included, in workbook order
    };

    Scope scope = Scope::ActiveSheet;
    bool partOfCell = false;  // replace every occurrence inside a cell's text
    bool ignoreCase = false;  // full Unicode case folding
    bool ignoreWidth = false; // full-width ASCII forms and U+3000 equal their ASCII forms
    bool regex = false;       // find texts are Perl-compatible regular expressions

    bool allSheets() const { return scope == Scope::Workbook; }
    // Whether any option that only content mode knows is set.
    bool hasContentOptions() const { return partOfCell || ignoreCase || ignoreWidth || regex; }
    bool operator==(const ReplaceOptions &o) const
    {
        return scope == o.scope && partOfCell == o.partOfCell && ignoreCase == o.ignoreCase
            && ignoreWidth == o.ignoreWidth && regex == o.regex;
    }
};
