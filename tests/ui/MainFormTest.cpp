// The main window as every back end shows it.
#include "document/StatusMessages.h"
#include "document/TextFiles.h"
#include "platform/CodePage.h"
#include "platform/Environment.h"
#include "tests/support/FixedTime.h"
#include "tests/support/System.h"
#include "tests/support/TempDir.h"
#include "tests/support/WidgetDriver.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/Main.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

String HighBytes() {
    String bytes;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

} // namespace

TEST_F(MainFormTest, OpensWithTheHostsFileAndTheOutcomeOfTheLoad) {
    WriteHosts("127.0.0.1 localhost\n::1 localhost");
    TMainForm& form = CreateWindow();
    EXPECT_EQ(HostsPath, OnWindows ? Drive.Path() + "\\Windows\\System32\\drivers\\etc\\hosts" : HostsFile());
    EXPECT_EQ(form.HostsMemo->Text(), "127.0.0.1 localhost\r\n::1 localhost");
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgFileOpened()));
    EXPECT_EQ(ShownStatusText(*form.StatusBar), AnsiToUtf8(Stamped(MsgFileOpened())));
    EXPECT_EQ(form.Caption(), "Plomrik");
    EXPECT_EQ(ShownCaption(form), "Plomrik");
}

TEST_F(MainFormTest, OpensEmptyWithTheFailureWhenTheHostsFileIsMissing) {
    TMainForm& form = CreateWindow();
    EXPECT_EQ(form.HostsMemo->Text(), "");
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgOpenFailed()));
}

TEST_F(MainFormTest, EveryHighByteGoesFromFileThroughEditorBackToFile) {
    const String bytes = HighBytes() + "\r\n" + HighBytes();
    WriteHosts(bytes);
    TMainForm& form = CreateWindow();
    EXPECT_EQ(form.HostsMemo->Text(), bytes);
    ASSERT_TRUE(SaveMemoToFile(HostsPath));
    EXPECT_EQ(ReadBytes(HostsFile()), bytes);
}

TEST_F(MainFormTest, ALoadAboveTheEditorsCapacityFailsAndKeepsTheText) {
    WriteHosts("short\r\n");
    TMainForm& form = CreateWindow();
    WriteBytes(Drive.File("big"), Lines(10));
    {
        TScopedOverride capacity(TMemo::Capacity, 20);
        EXPECT_FALSE(LoadFileToMemo(Drive.File("big")));
    }
    EXPECT_EQ(form.HostsMemo->Text(), "short\r\n");
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgOpenFailed()));
}

TEST_F(MainFormTest, LayoutFollowsTheDesignAndKeepsItsDistancesOnResizing) {
    TMainForm& form = ShowWindow();
    auto scaled = [&](int x, int y, int w, int h) {
        return Bounds(form.Scaled(x), form.Scaled(y), form.Scaled(w), form.Scaled(h));
    };
    EXPECT_EQ(form.ClientRect(), Bounds(0, 0, form.Scaled(570), form.Scaled(440)));
    EXPECT_EQ(form.HostsMemo->BoundsRect(), scaled(0, 0, 570, 417));
    EXPECT_EQ(form.StatusBar->BoundsRect(), scaled(0, 421, 570, 19));

    form.SetSize(form.Width() + 130, form.Height() + 60);
    const TRect grown = Bounds(0, 0, form.Scaled(570) + 130, form.Scaled(440) + 60);
    EXPECT_TRUE(WaitFor([&] { return form.ClientRect() == grown; }));
    const TRect client = form.ClientRect();
    EXPECT_EQ(client, grown);
    EXPECT_EQ(form.HostsMemo->BoundsRect(), Bounds(0, 0, client.Width(), client.Height() - form.Scaled(23)));
    EXPECT_EQ(form.StatusBar->BoundsRect(),
              Bounds(0, client.Height() - form.Scaled(19), client.Width(), form.Scaled(19)));
}

TEST_F(MainFormTest, TheEditorHasTheFocusWhenTheWindowOpens) {
    TMainForm& form = ShowWindow();
    EXPECT_TRUE(HasTheFocus(*form.HostsMemo));
    EXPECT_TRUE(form.HostsMemo->Focused());
}

TEST_F(MainFormTest, TheEditorDrawsLimeTextOnBlack) {
    TMainForm& form = CreateWindow();
    const TShownColors colors = ShownColors(*form.HostsMemo);
    EXPECT_EQ(colors.Text, clLime);
    EXPECT_EQ(colors.Background, clBlack);
}
