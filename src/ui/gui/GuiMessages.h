#pragma once
#include "core/UserInterface.h"

// Message boxes for the engine. Calls from worker threads are posted to the
// GUI thread, since windows exist only there.
class CGuiMessages final : public IMessageSink {
public:
    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
};
