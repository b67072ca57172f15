#pragma once
// Recording fakes of the engine's user interfaces.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/UserInterface.h"

struct RecordedMessage {
    std::string text;
    std::string caption;
    MessageIcon icon;
};

// Records every message; answers questions from a script (default: no).
// Installs itself as the process-wide sink for its lifetime.
class RecordingMessages final : public IMessageSink {
public:
    RecordingMessages();
    ~RecordingMessages() override;

    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;

    std::vector<RecordedMessage> Messages() const;
    std::vector<std::string> Texts() const;
    std::vector<std::string> Questions() const;
    void AnswerYes(bool yes) { answer_ = yes; }

private:
    mutable std::mutex mutex_;
    std::vector<RecordedMessage> messages_;
    std::vector<std::string> questions_;
    bool answer_ = false;
    IMessageSink* previous_ = nullptr;
};

class RecordingProgress final : public IProgress {
public:
    void SetProgress(double fraction) override { fractions.push_back(fraction); }
    void Yield() override { ++yields; }
    std::vector<double> fractions;
    int yields = 0;
};

// Asks the pass to stop once it has seen `n` yields (they also come while a
// read is slow) or, counting reports, `n` progress reports (one per chunk),
// and keeps every fraction reported.
class CancelAfter final : public IProgress {
public:
    enum Counting { Yields, Reports };
    explicit CancelAfter(int n, Counting counting = Yields) : n_(n), counting_(counting) {}
    void SetProgress(double fraction) override { fractions.push_back(fraction); }
    void Yield() override { ++yields; }
    bool Cancelled() const override { return (counting_ == Yields ? yields : int(fractions.size())) >= n_; }
    std::vector<double> fractions;
    int yields = 0;

private:
    int n_;
    Counting counting_;
};

// Keeps each text the loading overlay showed (" [bar]" appended when it had
// a bar) and whether it is up now.
class RecordingOverlay final : public ILoadingOverlay {
public:
    void ShowLoadingOverlay(const std::string& text, bool withBar) override {
        shown.push_back(text + (withBar ? " [bar]" : ""));
        visible = true;
    }
    void HideLoadingOverlay() override { visible = false; }
    std::vector<std::string> shown;
    bool visible = false;
};

// Progress that runs `onYield` at every yield: what a click in the event
// loop would try while a pass runs.
class ReentrantProgress final : public IProgress {
public:
    void SetProgress(double) override {}
    void Yield() override {
        if (onYield) onYield();
    }
    std::function<void()> onYield;
};

// A file in a fresh temporary directory, removed with the directory.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void WriteBytes(const std::string& path, const std::string& bytes);

// Makes `directory` take no new file for its lifetime, as a read-only
// folder does: its permissions drop the write bits, and since root writes
// into any folder, the output step also refuses new files there with
// EACCES ("Permission denied").
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string directory);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    std::string directory_;
    std::function<int(const std::string&)> previous_;
};

// Runs `body` with files limited to `bytes` (writes beyond it fail, as on a
// full disk) and returns what it returned; the limit is lifted afterwards.
bool WithFileSizeLimit(long bytes, const std::function<bool()>& body);
std::string ReadBytes(const std::string& path);

// Switches the C locale to German (decimal comma) for its lifetime, so that
// a test proves numbers are written and read without the locale. Fails the
// test when the locale is not installed (scripts/deps.sh creates it).
class ScopedGermanLocale {
public:
    ScopedGermanLocale();
    ~ScopedGermanLocale();

private:
    std::string previous_;
};
