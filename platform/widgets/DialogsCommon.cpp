#include "platform/widgets/Dialogs.h"

#include "platform/CodePage.h"

std::function<std::optional<std::u16string>(TFileDialog&)> TFileDialog::Interaction = TFileDialog::SystemInteraction;

void TFileDialog::SetFileName(const String& fileName) {
    FFileName = fileName;
    FOffered = AnsiToUtf16(fileName);
}

bool TFileDialog::Execute() {
    const std::optional<std::u16string> chosen = Interaction(*this);
    if (!chosen || chosen->empty())
        return false;
    String fileName = Utf16ToAnsiName(*chosen);
    // The system's dialog refuses a name longer than it can hand back.
    if (fileName.size() > MaxPath)
        return false;
    FFileName = std::move(fileName);
    FOffered = *chosen;
    return true;
}
