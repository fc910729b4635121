#pragma once

#include "pairmatcher.h"
#include "richtext.h"

// The text with the edits of one pair applied (ascending, not overlapping).
QString applyEdits(const QString &text, const std::vector<TextEdit> &edits);

// Applies the edits of one pair to a text with runs: text outside the matches keeps its run,
// a replacement takes the run in which its match begins, runs left empty disappear and
// neighbours of one format merge. A plain text stays plain.
wb::RichText applyEdits(const wb::RichText &text, const std::vector<TextEdit> &edits);
