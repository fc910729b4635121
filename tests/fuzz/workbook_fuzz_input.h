#pragma once

#include <QByteArray>

// Runs one input through the engine (see workbook_fuzzer.cpp).
void fuzzWorkbook(const QByteArray &input);
