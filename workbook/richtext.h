#pragma once

#include <QString>
#include <string>
#include <vector>

namespace wb {

// A run of formatted text from `start` to the next run's start. Its format is the file's own
// description of it (the run properties' XML in .xlsx), carried as it is.
struct TextRun
{
    int start = 0;
    std::string format; // empty: the cell's own format
};

// A string with formatting runs. Without runs it is plain text.
struct RichText
{
    QString text;
    std::vector<TextRun> runs;   // ascending starts, the first at 0
    std::string phoneticProperties; // kept when the text changes (its phonetic runs are not)

    bool isPlain() const { return runs.empty(); }
};

} // namespace wb
