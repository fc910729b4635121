/*
 * Converts between A1 text and row and column numbers counted from 1. The range parser splits at
 * the colon, has the cell parser read both sides, and sorts the corners so that first is never
 * below or right of last. Bad text gives an empty optional, never a partial result.
 */
#include "cellreference.h"

#include <algorithm>

namespace {
constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;
} // namespace

QString CellReference::columnName(int column)
{
    QString name;
    // There is no zero digit, hence the n - 1: 28 gives B, then 27 / 26 = 1 gives A, so AB.
    for (int n = column; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

std::optional<CellReference> CellReference::parse(const QString &text)
{
    int i = 0;
    const int size = text.size();
    if (i < size && text.at(i) == u'$')
        ++i;
    int column = 0;
    int letters = 0;
    for (; i < size; ++i, ++letters) {
        const QChar ch = text.at(i).toUpper();
        if (ch < u'A' || ch > u'Z')
            break;
        if (letters == 3)
            return std::nullopt;
        column = column * 26 + (ch.unicode() - u'A' + 1);
    }
    if (letters == 0 || column > kMaxColumn)
        return std::nullopt;
    if (i < size && text.at(i) == u'$')
        ++i;
    if (i >= size || text.at(i) == u'0')
        return std::nullopt;
    qint64 row = 0;
    for (; i < size; ++i) {
        const QChar ch = text.at(i);
        // Testing row before it grows keeps it at 10485769 or less, so a long run of digits cannot
        // overflow.
        if (ch < u'0' || ch > u'9' || row > kMaxRow)
            return std::nullopt;
        row = row * 10 + (ch.unicode() - u'0');
    }
    if (row < 1 || row > kMaxRow)
        return std::nullopt;
    return CellReference{int(row), column};
}

std::optional<RangeReference> RangeReference::parse(const QString &text)
{
    const int colon = text.indexOf(u':');
    if (colon < 0) {
        const auto cell = CellReference::parse(text);
        if (!cell)
            return std::nullopt;
        return RangeReference{*cell, *cell};
    }
    const auto a = CellReference::parse(text.left(colon));
    const auto b = CellReference::parse(text.mid(colon + 1));
    if (!a || !b)
        return std::nullopt;
    return RangeReference{{std::min(a->row, b->row), std::min(a->column, b->column)},
                          {std::max(a->row, b->row), std::max(a->column, b->column)}};
}
