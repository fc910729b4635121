/*
 * Rebuilds a string around a list of edits and, for text with runs, works out which run each
 * resulting character belongs to. Both overloads move the same cursor through the original text,
 * so the run indexes gathered by the second line up with the string built by the first.
 */
#include "richtextedit.h"

QString applyEdits(const QString &text, const std::vector<TextEdit> &edits)
{
    QString out;
    out.reserve(text.size());
    // First original position not yet copied. Edit positions refer to the original text: in
    // "abcd", replacing 2 characters at 1 by "X" gives "a" + "X" + "d".
    int at = 0;
    for (const TextEdit &e : edits) {
        out += text.midRef(at, e.start - at);
        out += e.replacement;
        at = e.start + e.length;
    }
    out += text.midRef(at);
    return out;
}

wb::RichText applyEdits(const wb::RichText &in, const std::vector<TextEdit> &edits)
{
    wb::RichText out;
    out.phoneticProperties = in.phoneticProperties;
    out.text = applyEdits(in.text, edits);
    if (in.isPlain())
        return out;

    // The run of each character, then of each character of the result.
    const int n = in.text.size();
    // Characters before the first run's start keep index 0 and so count as part of the first run.
    std::vector<int> runOf(std::size_t(n), 0);
    for (std::size_t r = 0; r < in.runs.size(); ++r) {
        const int end = r + 1 < in.runs.size() ? in.runs[r + 1].start : n;
        for (int i = std::max(0, in.runs[r].start); i < std::min(end, n); ++i)
            runOf[std::size_t(i)] = int(r);
    }
    // Clamped because an edit may start at the very end of the text; its replacement then takes
    // the last character's run.
    const auto runAt = [&](int i) { return n == 0 ? 0 : runOf[std::size_t(std::min(i, n - 1))]; };
    std::vector<int> result;
    result.reserve(std::size_t(out.text.size()));
    int at = 0;
    for (const TextEdit &e : edits) {
        for (int i = at; i < e.start; ++i)
            result.push_back(runOf[std::size_t(i)]);
        result.insert(result.end(), std::size_t(e.replacement.size()), runAt(e.start));
        at = e.start + e.length;
    }
    for (int i = at; i < n; ++i)
        result.push_back(runOf[std::size_t(i)]);

    // A run opens only where the format changes: with formats A, B, A and all of B's text deleted,
    // a single run A remains.
    for (int i = 0; i < int(result.size()); ++i) {
        const std::string &format = in.runs[std::size_t(result[std::size_t(i)])].format;
        if (out.runs.empty() || out.runs.back().format != format)
            out.runs.push_back({i, format});
    }
    if (out.runs.empty()) // every character gone: an empty string with the first run's format
        out.runs.push_back({0, in.runs.front().format});
    return out;
}
