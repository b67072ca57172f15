#pragma once
// The shared character filters of the number-entry fields. Each function
// owns one validator, made on its first call and destroyed at exit; every
// call resets its character list and returns it. A control copies the
// validator when it is created, so later calls never change earlier fields.
#include <wx/valtext.h>

// "0" to "9", ".", ",", "e"
wxTextValidator& GetUnsignedFloatValidator();
// "0" to "9"
wxTextValidator& GetDigitsValidator();
// "0" to "9", ".", ",", "e", "-"
wxTextValidator& GetFloatValidator();
// "0" to "9", "-"
wxTextValidator& GetIntegerValidator();
