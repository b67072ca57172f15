#pragma once
// Process-wide settings that the shell sets at start-up and the engine reads.
#include <atomic>
#include <string>

constexpr int kDefaultRenderedRayBudget = 250000;

// Rays a loaded ray file keeps for display. Written on the GUI thread only.
extern std::atomic<int> RenderedRayBudget;

// Grid steps (degrees) of the far field computed from rays. Only the change
// of far-field resolution moves them away from 5.0, and puts them back.
extern double FarFieldCStep;
extern double FarFieldGammaStep;

// The output directory, always ending in '/'. Export threads read it while a
// command may rewrite it, so it sits behind a lock; a job copies it at start.
std::string GetOutputDirectory();
void SetOutputDirectory(const std::string& directory);

// Directory of the program file, without a trailing '/', and the settings file.
extern std::string AppDirectory;
extern std::string ConfigFilePath;

// Joins two path parts with exactly one '/' between them.
std::string JoinPath(const std::string& directory, const std::string& name);
