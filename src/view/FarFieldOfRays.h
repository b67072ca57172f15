#pragma once
// The far field of a ray-file data set: made from the far field its rays
// gathered, replaced when they gather a new one, and gathered again at other
// angular steps ("Change resolution"). The data set owns the document; the
// windows that draw it take its pointer from the data set afterwards.
//
// Everything here runs on the GUI thread. A far field's solid goes into the
// view's GL context: the caller makes it current first.
#include <memory>

class DataSet;
class IFile;
class IFernInterface;
struct FarField;

// A new far-field document of the rays: the header from the ray file's
// extents and flux (of the step on show), the table from `field` at the
// field's own steps. Null when the field holds no grid a document takes.
std::unique_ptr<IFernInterface> FarFieldDocumentOfRays(const IFile& rays, const FarField& field);

// Replaces the data set's far field, exactly once, by the document of
// `field`. False, the data set unchanged, without a ray file, when the field
// makes no document, or while a far-field edit runs (the old document is in
// use: try again when it is over).
bool SetFarFieldOfRays(DataSet& dataSet, const FarField& field);

// Gathers the far field of the data set's rays (the step on show) anew at
// steps phi (C) and theta (gamma) and sets it on the data set's far field
// after an undo snapshot, so that one undo brings the previous grid back; a
// far field without rays changes its resolution by resampling its solid.
// The compared far field is dropped in any case. False, the far field as it
// was, when the steps are not valid, there is no far field, an edit runs, or
// the rays cannot be read again (told to the user).
bool ChangeFarFieldResolution(DataSet& dataSet, double phi, double theta);
