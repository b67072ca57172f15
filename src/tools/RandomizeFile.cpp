/*
 * Builds the shuffled copy's name and progress texts and runs one shuffle. A binary ray file goes
 * through the shuffler straight into the output. LightTools text is converted into a first ASAP
 * temporary, shuffled into a second one and converted back into a ".txt" output. The shuffler must
 * be idle, and both temporaries are removed when RandomizeRayFile returns, whichever way it
 * returns.
 */
#include "tools/RandomizeFile.h"

#include <unistd.h>

#include <cctype>

#include "rayfile/Conversion.h"
#include "core/FileCommit.h"
#include "core/PathParts.h"
#include "rayfile/RayDetection.h"
#include "rayfile/RayFileTarget.h"

const char* const FileShuffledText = "File shuffled";
const char* const ShuffleDialogTitle = "Randomize ray file";
const char* const ShuffleDoneTitle = "Shuffle ray files";
const char* const NoRayFileToShuffleText = "The current data set is not a ray file and can not be shuffled.";

namespace {
// A temporary file removed on every way out.
struct TemporaryFile {
    // Stays empty until CreateUniqueFile fills it, so a temporary that was never created is not
    // unlinked.
    std::string path;
    ~TemporaryFile() {
        if (!path.empty()) ::unlink(path.c_str());
    }
};
}  // namespace

// A name with several dots splits at the last one: "run.v2.dat" gives "run.v2[RANDOM].dat".
std::string RandomOutputName(const std::string& path) {
    const size_t dot = ExtensionDot(path);
    if (dot == std::string::npos) return path + "[RANDOM]";
    return path.substr(0, dot) + "[RANDOM]" + path.substr(dot);
}

std::string ShufflingTitle(const std::string& path) {
    std::string name = FileNameOf(path);
    // The cast to unsigned char keeps bytes above 127 from reaching std::toupper as negative
    // values.
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return "SHUFFLING :  " + name;
}

const char* ShufflePhaseLabel(int phase) {
    switch (phase) {
        case RayShuffler::Idle: return "Progress";
        case RayShuffler::GeneratingTable: return "Generating random table.";
        case RayShuffler::ReadingData: return "Reading ray data.";
        case RayShuffler::ShufflingData: return "Shuffling data.";
        default: return nullptr;
    }
}

bool RandomizeRayFile(RayShuffler& shuffler, const std::string& path, uint32_t seed, IProgress* progress,
                      std::string& produced) {
    // A run already in progress is refused without a message, and the shuffler's files are left as
    // they were.
    if (shuffler.Running()) return false;
    const std::string output = RandomOutputName(path);
    if (DetectRayFileType(path) != RayFileLightTools) {
        shuffler.SetFiles(path, output);
        if (!shuffler.Run(seed, progress)) return false;
        produced = output;
        return true;
    }
    // Text goes to ASAP and back. The two ASAP files get names of their own,
    // made exclusively beside the output, so that no file of the user's is
    // overwritten or deleted.
    const size_t dot = ExtensionDot(output);
    // The output's extension is swapped for ".txt", so "lamp.txt" gives "lamp[RANDOM].txt".
    const std::string textOutput = (dot == std::string::npos ? output : output.substr(0, dot)) + ".txt";
    // Keeps the final conversion from writing onto the text file it started from.
    if (IsSameFile(path, textOutput)) {
        ShowError(WriteOntoSourceText + textOutput);
        return false;
    }
    const std::string directory = DirectoryOf(output);
    TemporaryFile unshuffled, shuffled;
    int error = 0;
    // The second file is only created when the first succeeded, so `error` holds the code of the
    // call that failed.
    if (!CreateUniqueFile(directory, ".shuffle-", ".dis", unshuffled.path, &error) ||
        !CreateUniqueFile(directory, ".shuffle-", ".dis", shuffled.path, &error)) {
        ShowError(WithReason(CanNotCreateFileText + output, ReasonOf(error)));
        return false;
    }
    // Each failing step returns at once with `produced` unset, and the destructors unlink both
    // temporaries.
    if (!ConvertTo(RayFileLightTools, path, unshuffled.path, RayFileAsap, progress)) return false;
    shuffler.SetFiles(unshuffled.path, shuffled.path);
    if (!shuffler.Run(seed, progress)) return false;
    if (!ConvertTo(RayFileAsap, shuffled.path, textOutput, RayFileLightTools, progress)) return false;
    produced = textOutput;
    return true;
}
