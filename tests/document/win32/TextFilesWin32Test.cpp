#include "document/StatusMessages.h"
#include "document/TextFiles.h"
#include "tests/document/FakeViews.h"
#include "tests/support/TempDir.h"
#include "tests/support/win32/FileHolder.h"

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace {

const std::string FileBytes = "127.0.0.1 localhost\r\n";
const String EditorText = "10.0.0.1 printer\r\n";

TEST(TextFilesWin32Test, ALoadFailsAndKeepsTheEditorWhileASecondProcessHoldsTheFileWithoutSharing) {
    const struct {
        const char* Holder;
        DWORD Access;
        DWORD Share;
        bool Loaded;
    } cases[] = {
        {"none", 0, 0, true},
        {"reading, sharing nothing", GENERIC_READ, 0, false},
        {"writing, sharing reading", GENERIC_WRITE, FILE_SHARE_READ, false},
        {"reading, sharing reading", GENERIC_READ, FILE_SHARE_READ, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Holder);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        WriteBytes(path, FileBytes);
        TFakeViews views;
        views.Editor.Text = EditorText;
        {
            std::unique_ptr<TFileHolder> holder;
            if (c.Access != 0)
                holder = std::make_unique<TFileHolder>(path, c.Access, c.Share);
            EXPECT_EQ(LoadFileToMemo(path), c.Loaded);
        }
        EXPECT_EQ(views.Editor.Text, c.Loaded ? FileBytes : EditorText);
        EXPECT_EQ(views.Status.Text, "[9:05:07] " + (c.Loaded ? MsgFileOpened() : MsgOpenFailed()));
    }
}

TEST(TextFilesWin32Test, ASaveOverAHiddenSystemOrReadOnlyFileFailsAndLeavesItsBytes) {
    for (const DWORD attributes :
         {DWORD(FILE_ATTRIBUTE_READONLY), DWORD(FILE_ATTRIBUTE_HIDDEN), DWORD(FILE_ATTRIBUTE_SYSTEM)}) {
        SCOPED_TRACE(attributes);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        WriteBytes(path, FileBytes);
        const std::wstring name(path.begin(), path.end());
        ASSERT_TRUE(SetFileAttributesW(name.c_str(), attributes));
        TFakeViews views;
        views.Editor.Text = EditorText;
        EXPECT_FALSE(SaveMemoToFile(path));
        EXPECT_EQ(views.Status.Text, "[9:05:07] " + MsgSaveFailed());
        EXPECT_EQ(ReadBytes(path), FileBytes);
        SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

} // namespace
