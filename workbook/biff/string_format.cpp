/*
 * Converts string formatting between the file's numeric font runs and the model's rich text, where
 * a font number travels as decimal text. Both directions walk the runs once and keep only those
 * that start inside the text and after the last one kept, so the output is strictly ascending.
 */
#include "string_format.h"

#include "records.h"

#include <algorithm>

namespace wb::biff {

RichText toRichText(const QString &text, const StringFormat &format)
{
    RichText out;
    out.text = text;
    out.phoneticProperties = format.phonetic;
    for (const FormatRun &r : format.runs) {
        if (r.ich >= text.size() || (!out.runs.empty() && r.ich <= out.runs.back().start))
            continue;
        // The model needs a run for the leading characters: a lone run {3, 6} becomes {0, ""}, {3,
        // "6"}.
        if (out.runs.empty() && r.ich > 0)
            out.runs.push_back({0, std::string()});
        out.runs.push_back({r.ich, std::to_string(r.font)});
    }
    return out;
}

StringFormat fromRichText(const RichText &text, uint16_t cellFont)
{
    StringFormat out;
    out.phonetic = text.phoneticProperties;
    for (const TextRun &r : text.runs) {
        const int start = std::max(r.start, 0);
        if (start >= text.text.size() || (!out.runs.empty() && start <= out.runs.back().ich))
            continue;
        // Five digits at most keep stoul from overflowing; "70000" passes here but fails the
        // 16-bit check and falls back to cellFont.
        const bool digits = !r.format.empty() && r.format.size() <= 5
                            && r.format.find_first_not_of("0123456789") == std::string::npos;
        const unsigned long font = digits ? std::stoul(r.format) : 0;
        const bool own = digits && font <= 0xFFFF;
        const uint16_t f = own ? uint16_t(font) : cellFont;
        // With cellFont 5, runs {0, ""}, {3, "6"}, {7, ""} are stored as {3, 6}, {7, 5}: going
        // back to the cell's font needs an explicit run.
        if (out.runs.empty() ? start == 0 && !own : out.runs.back().font == f)
            continue; // the cell's own font from the start, or the font of the run before
        out.runs.push_back({uint16_t(start), f});
    }
    return out;
}

std::vector<FormatRun> rstringRuns(const char *data, std::size_t size, std::size_t pos)
{
    std::vector<FormatRun> runs;
    if (size < pos + 2)
        return runs;
    const std::size_t count = le16(data + pos);
    pos += 2;
    if (size - pos < count * 4)
        return runs;
    runs.reserve(count);
    for (std::size_t i = 0; i < count; ++i, pos += 4)
        runs.push_back({le16(data + pos), le16(data + pos + 2)});
    return runs;
}

} // namespace wb::biff
