#pragma once

#include <QPair>
#include <QString>

// First: the find text (content mode) or an A1 reference (position mode); second: the
// replacement text.
typedef QPair<QString, QString> ReplacePair;
