#pragma once
// Why an output failed, in the system's words, for the line a message adds
// under its own text; and the place where tests refuse new files as a
// read-only folder does, also to a process that runs as root.
#include <functional>
#include <string>

// The system's text for `error` (an errno value), e.g. "No space left on
// device"; for 0, a failure the system gave no reason for (a short write),
// "the file could not be written whole".
std::string ReasonOf(int error);

// `text`, then `reason` on a line of its own; `text` alone when `reason` is
// empty.
std::string WithReason(const std::string& text, const std::string& reason);

// Asked before a new output file is made in `directory` (the directory part
// of its path, as the writer has it): 0 lets it be made, an errno value
// refuses it with that error. Set before a pass starts and left alone
// while it runs: passes make files from helper threads too. Null: every
// file may be made. Returns the previous hook.
using NewFileHook = std::function<int(const std::string& directory)>;
NewFileHook SetNewFileHook(NewFileHook hook);
// 0, or the error the hook refuses a new file in `directory` with.
int NewFileRefusal(const std::string& directory);
