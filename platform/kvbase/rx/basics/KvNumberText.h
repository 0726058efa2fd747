// Conversions between numbers and their text that do not depend on the process's locale: the decimal point is
// always '.'.
#pragma once

#include "kvbase/rx/basics/KvString.h"

// The value as printf would write it with the conversion format ('f', 'e' or 'g') and the precision, for example
// kvDToStr(0.3f, 'f', 8) == "0.30000001". An unknown format character writes as 'g'.
KvAnsiString kvDToStr(double value, char format, int precision);
// The number that the text starts with (leading blanks skipped; decimal, exponent, "inf" and "nan" accepted), 0
// when it starts with none. When end is given it receives the position after the number.
double kvStrToD(const char* text, const char** end = nullptr);
