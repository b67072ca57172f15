#pragma once
// What the randomize dialog does, without the dialog: the name of the
// shuffled copy, the running title, and the run itself, which takes
// LightTools text through a temporary ASAP copy because only files of
// fixed-size records can be shuffled.
#include <cstdint>
#include <string>

#include "rayfile/RayShuffle.h"

extern const char* const FileShuffledText;    // "File shuffled"
extern const char* const ShuffleDialogTitle;  // "Randomize ray file"
extern const char* const ShuffleDoneTitle;    // "Shuffle ray files"
extern const char* const NoRayFileToShuffleText;

// lamp.dat -> lamp[RANDOM].dat, in the same directory. Only the file name is
// split at its last '.': a name without one gets "[RANDOM]" appended.
std::string RandomOutputName(const std::string& path);
// "SHUFFLING :  " and the file name (after the last '/') in upper case.
std::string ShufflingTitle(const std::string& path);
// The label of a shuffle phase: "Progress", "Generating random table.",
// "Reading ray data.", "Shuffling data."; null for any other value.
const char* ShufflePhaseLabel(int phase);

// Shuffles the ray file at `path` into RandomOutputName(path), or for
// LightTools text into the same name with ".txt" as its extension. True
// with `produced` set to the file written when the output is whole. Every
// failure is shown once (the shuffler's or conversion's message) and
// leaves no output and no temporary file.
bool RandomizeRayFile(RayShuffler& shuffler, const std::string& path, uint32_t seed, IProgress* progress,
                      std::string& produced);
