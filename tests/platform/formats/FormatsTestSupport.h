// Helpers of the exchange-driver tests: building arrays, writing a table through a driver, comparing cells.
#pragma once
#include "platform/formats/ExchangeDriver.h"
#include "platform/value/Variant.h"
#include <QString>
#include <functional>
#include <vector>

namespace formatstest {

using vb::Variant;
using vb::VArray;

VArray table(const std::vector<std::vector<Variant>> &rows);

// Creates the table from row 0 (names) and the types of the rows below, then appends those rows.
void writeTable(vorn::formats::Kind kind, const QString &location, const QString &table, const VArray &rows);
VArray readTable(vorn::formats::Kind kind, const QString &location, const QString &table);

// Runs fn and returns the VbError number it threw (0 when it threw none).
int errorNumber(const std::function<void()> &fn);
QString errorText(const std::function<void()> &fn);

QByteArray fileBytes(const QString &path);

} // namespace formatstest
