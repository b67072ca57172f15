/*
 * Keeps the filter panel and histogram on the step on show by comparing snapshot keys. Follow
 * takes a key of the current data set and rewrites both views only when the key differs from the
 * last one. When the document's history view has just written them through WriteFilterState or
 * SetHistogram, Follow records the new key without writing. Shown records the key after "Filter"
 * has written the views itself.
 */
#include "tools/gui/FilterStepFollower.h"

#include "rayfile/RayFileDocument.h"
#include "tools/gui/Histogram.h"
#include "tools/gui/RayFilterPanel.h"
#include "view/DataSet.h"

CFilterStepFollower::Key CFilterStepFollower::KeyOf(DataSet* current) {
    Key key;
    // Null gives a default key, so repeated calls with no data set compare equal and write nothing
    // more.
    if (!current) return key;
    key.dataSet = current;
    key.id = current->Id;
    key.kind = current->Kind;
    key.histogram = current->GetCurrentHistogram();
    if (const IFile* file = current->RayFile.get()) {
        key.step = file->CurrentStep();
        key.historySize = file->History().size();
    }
    return key;
}

void CFilterStepFollower::Follow(DataSet* current) {
    // Undo and redo of every document shown here reach us directly.
    if (current && current->RayFile) current->RayFile->SetHistoryView(this);
    const Key key = KeyOf(current);
    const bool written = writtenByHistory_;
    // The flag is read and cleared on every call, so a history write covers only the next Follow.
    writtenByHistory_ = false;
    if (shown_ && *shown_ == key) return;
    shown_ = key;
    if (written) return;
    histogram_.SetData(current ? current->GetCurrentHistogram() : nullptr, current ? current->GetRayFileType() : -1);
    // Only near-field data sets with a ray file write the filter panel; the histogram is written
    // for any data set.
    if (current && current->RayFile && current->Kind == KindNearField)
        panel_.WriteFilterState(current->GetCurrentFilter(), false);
}

void CFilterStepFollower::Shown(DataSet* current) {
    shown_ = KeyOf(current);
    writtenByHistory_ = false;
}

void CFilterStepFollower::WriteFilterState(const FilterState& step) {
    panel_.WriteFilterState(step, false);
    writtenByHistory_ = true;
}

void CFilterStepFollower::SetHistogram(const FluxHistogram* histogram, int32_t fileType) {
    histogram_.SetData(histogram ? histogram->data() : nullptr, fileType);
    writtenByHistory_ = true;
}
