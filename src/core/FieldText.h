#pragma once
// How a number-entry field of any window reads: the number its text starts
// with, in the C locale whatever the process locale is.
#include <cstdint>
#include <string_view>

// The longest decimal number at the start of the text (blanks and one '+'
// or '-' may lead; '.' is the only decimal separator): "1,5" reads 1,
// "1.5.2" reads 1.5, "7mm" reads 7. 0 when there is none, and when the value
// is not finite in the field's type ("1e999999" as a double, "1e39" as a
// float).
double ReadFieldDouble(std::string_view text);
float ReadFieldFloat(std::string_view text);
// False when the text starts with a number beyond the double range either
// way ("1e400", "-1e999", "1e-400"), which ReadFieldDouble reads as 0 like
// no number: a field can refuse it instead of taking 0. True for any other
// text.
bool FieldNumberInRange(std::string_view text);
// Sign and decimal digits; a value beyond the int32 range saturates.
int32_t ReadFieldInt(std::string_view text);
