/*
 * Builds the four number-field filters from one template instance per character list. Each
 * instance holds a static validator that accepts only the listed characters.
 */
#include "ui/gui/Validators.h"

namespace {
constexpr char UnsignedFloatChars[] = "0123456789.,e";
constexpr char DigitChars[] = "0123456789";
constexpr char FloatChars[] = "0123456789.,e-";
constexpr char IntegerChars[] = "0123456789-";

// One validator per character list, its list reset on every call.
template <const char* Characters>
wxTextValidator& SharedValidator() {
    static wxTextValidator validator(wxFILTER_INCLUDE_CHAR_LIST);
    // Resetting the list on every call undoes any change a caller made to the shared object.
    validator.SetCharIncludes(wxString::FromAscii(Characters));
    return validator;
}
}  // namespace

wxTextValidator& GetUnsignedFloatValidator() { return SharedValidator<UnsignedFloatChars>(); }
wxTextValidator& GetDigitsValidator() { return SharedValidator<DigitChars>(); }
wxTextValidator& GetFloatValidator() { return SharedValidator<FloatChars>(); }
wxTextValidator& GetIntegerValidator() { return SharedValidator<IntegerChars>(); }
