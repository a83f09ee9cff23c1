#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The platform's reading of text as a 32-bit integer: leading blanks, an
// optional sign, then decimal digits, or hexadecimal digits after "$", "x" or
// "0x". Anything else, trailing text included, or a value beyond 32 bits,
// gives nothing.
std::optional<int32_t> ReadInteger(const QString& text);

// Sets TargetWindowTitle, TargetOffsetX and TargetOffsetY from the arguments
// after the program name; with no arguments nothing changes.
void ReadCommandLine(const QStringList& arguments);
