/*
 * Checks the number validators: each getter returns one shared character-list validator, and a
 * text control made with it keeps a separate copy that later changes to the shared one do not
 * touch.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textctrl.h>

#include "gui/GuiTest.h"
#include "ui/gui/Validators.h"

TEST(NumberValidators, EachAcceptsOnlyItsCharacters) {
    struct Case {
        const char* name;
        wxTextValidator& (*get)();
        const char* accepted;
        const char* refused;
    };
    const Case cases[] = {
        {"unsigned float", GetUnsignedFloatValidator, "0123456789.,e", "-+E x"},
        {"digits", GetDigitsValidator, "0123456789", ".,e-+ x"},
        {"float", GetFloatValidator, "0123456789.,e-", "+E x"},
        {"integer", GetIntegerValidator, "0123456789-", ".,e+E x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxTextValidator& validator = c.get();
        // Only the include-list filter makes IsValid check each character against the list.
        EXPECT_EQ(validator.GetStyle() & wxFILTER_INCLUDE_CHAR_LIST, long(wxFILTER_INCLUDE_CHAR_LIST));
        // An empty error string means the whole accepted set passed as one value.
        EXPECT_TRUE(validator.IsValid(c.accepted).empty());
        // Each refused character is tested alone and printed on failure.
        for (const char* r = c.refused; *r; ++r) EXPECT_FALSE(validator.IsValid(wxString(*r)).empty()) << *r;
        EXPECT_EQ(&c.get(), &validator);  // one validator per function
    }
}

TEST(NumberValidators, AControlKeepsItsOwnCopyAndACallResetsTheList) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "validators");
    auto* field = new wxTextCtrl(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, GetFloatValidator());
    // Someone narrows the shared validator after the field was made.
    GetFloatValidator().SetCharIncludes("x");
    // wxWidgets clones the validator a window receives, so this one still holds the full float
    // list despite the narrowing to "x".
    auto* own = dynamic_cast<wxTextValidator*>(field->GetValidator());
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &GetFloatValidator());
    EXPECT_TRUE(own->IsValid("-1.5e,3").empty());
    // The next call restores the list.
    EXPECT_TRUE(GetFloatValidator().IsValid("-1.5").empty());
    frame->Destroy();
    Pump(20);
}
