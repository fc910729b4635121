#pragma once

#include <QString>

// Where the window keeps the originals of its runs: one folder per run under the user's data
// folder, named by the time the run started, so that names sort by age.
namespace runbackups {

constexpr int kRunsKept = 20;

// <AppLocalDataLocation>/backups
QString root();
// A new, not yet existing folder for a run starting now (created when the first workbook is
// backed up).
QString newRunFolder();
// The newest run folder on disk; empty when there is none.
QString latest();
// Removes the oldest run folders beyond the newest kRunsKept.
void prune();

} // namespace runbackups
