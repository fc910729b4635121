#pragma once

#include "globals.h"
#include "shared_strings.h"
#include "sheet_index.h"

namespace wb::biff {

// A value written by the engine, kept beside the index until the sheet is rewritten.
struct NewCell
{
    enum class Type : uint8_t { Blank, Number, Sst, Bool, Label };
    Type type = Type::Blank;
    bool boolean = false;
    uint16_t xf = 15; // the default cell format
    uint32_t sst = 0;
    double number = 0;
    std::string label; // Label: the text in the workbook's code page (BIFF5)
};

// Everything reading a value needs.
struct ValueContext
{
    std::string_view stream;
    const Globals &globals;
    const SharedStrings &strings;
    const QString &path;
};

double rkValue(uint32_t rk);
// The text form of a stored cell (the same rules as .xlsx: shortest numbers, dates by the
// cell format, true/false, errors as shown, formulas by their cached value).
QString cellText(const ValueContext &ctx, const CellEntry &cell);
QString cellText(const ValueContext &ctx, const NewCell &cell);
// Whether a stored cell holds a boolean (not a formula's).
bool isBoolean(const ValueContext &ctx, const CellEntry &cell);

// The record of a new value (RK when the number fits exactly, else Number).
void putCellRecord(std::string &out, int row, int col, const NewCell &cell);

} // namespace wb::biff
