#pragma once

#include "tests/support/Utf16.h"
#include "tests/support/WidgetDriver.h"
#include "tests/ui/MainFormFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// Answers the file dialogs in place of the user, noting the name each one offered when it opened.
class TDialogAnswers {
public:
    struct TAsked {
        TFileDialog* Dialog;
        std::string Offered;
    };
    std::vector<TAsked> Asked;
    /// The names chosen, in UTF-8 as the user types them; none for a cancel.
    std::vector<std::optional<std::string>> Answers;

private:
    TScopedOverride<decltype(TFileDialog::Interaction)> FInteraction{
        TFileDialog::Interaction, [this](TFileDialog& dialog) -> std::optional<std::u16string> {
            Asked.push_back({&dialog, Utf16ToUtf8(dialog.OfferedName())});
            if (Answers.empty())
                return std::nullopt;
            std::optional<std::string> answer = Answers.front();
            Answers.erase(Answers.begin());
            if (!answer)
                return std::nullopt;
            return Utf8ToUtf16(*answer);
        }};
};

class MenuCommandsTest : public TMainFormFixture {
protected:
    void SetUp() override { WriteHosts("127.0.0.1 localhost\r\n"); }

    static void Choose(TMenuItem* item) { ChooseMenuItem(*item); }

    /// Presses Alt with a letter in the editor, as a user reaching the menu bar does.
    static void PressAlt(TMainForm& form, const char* letter) { PressLetter(*form.HostsMemo, letter, ssAlt); }

    TDialogAnswers Dialogs;
};

/// Every file and folder under folder, by full name in UTF-8.
inline std::vector<std::string> FilesUnder(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::u8string(folder.begin(), folder.end()))) {
        const std::u8string name = entry.path().u8string();
        files.emplace_back(name.begin(), name.end());
    }
    return files;
}
