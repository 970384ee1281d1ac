#include "document/StatusMessages.h"
#include "document/TextFiles.h"
#include "platform/Environment.h"
#include "platform/widgets/qt/AnsiQt.h"
#include "platform/widgets/qt/Form.h"
#include "platform/widgets/qt/Memo.h"
#include "platform/widgets/qt/Menus.h"
#include "platform/widgets/qt/StatusBar.h"
#include "tests/support/FixedTime.h"
#include "tests/support/Locales.h"
#include "tests/support/TempDir.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/Main.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

#include <filesystem>
#include <memory>

namespace {

class MainFormTest : public TMainFormFixture {};

String HighBytes() {
    String bytes;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

String Lines(int count) {
    String text;
    for (int i = 0; i < count; ++i)
        text += "10.0.0." + std::to_string(i % 250) + " host" + std::to_string(i) + "\r\n";
    return text;
}

} // namespace

TEST_F(MainFormTest, OpensWithTheHostsFileAndTheOutcomeOfTheLoad) {
    WriteHosts("127.0.0.1 localhost\n::1 localhost");
    TMainForm& form = CreateWindow();
    EXPECT_EQ(HostsPath, Drive.Path() + "\\Windows\\System32\\drivers\\etc\\hosts");
    EXPECT_EQ(form.HostsMemo->Text(), "127.0.0.1 localhost\r\n::1 localhost");
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgFileOpened()));
    EXPECT_EQ(form.StatusBar->Peer().Label()->text(), AnsiToQString(Stamped(MsgFileOpened())));
    EXPECT_EQ(form.Caption(), "Plomrik");
    EXPECT_EQ(form.Peer().windowTitle(), "Plomrik");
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

TEST_F(MainFormTest, LoadOfEqualTextKeepsCaretAndScroll) {
    WriteHosts(Lines(300));
    TMainForm& form = ShowWindow();
    form.HostsMemo->Peer().setCursorPosition(250, 3);
    form.HostsMemo->Peer().setFirstVisibleLine(200);
    ASSERT_TRUE(LoadFileToMemo(HostsPath));
    int line = 0, index = 0;
    form.HostsMemo->Peer().getCursorPosition(&line, &index);
    EXPECT_EQ(line, 250);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(form.HostsMemo->Peer().firstVisibleLine(), 200);

    WriteHosts(Lines(301));
    ASSERT_TRUE(LoadFileToMemo(HostsPath));
    form.HostsMemo->Peer().getCursorPosition(&line, &index);
    EXPECT_EQ(line, 0);
}

TEST_F(MainFormTest, ALoadAboveTheEditorsCapacityFailsAndKeepsTheText) {
    WriteHosts("short\r\n");
    TMainForm& form = CreateWindow();
    WriteBytes(Drive.File("big"), Lines(10));
    {
        TMemo::TScopedCapacity capacity(20);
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

TEST_F(MainFormTest, APointerOverTheMenuLeavesTheStatusLine) {
    WriteHosts("x");
    TMainForm& form = ShowWindow();
    const String before = form.StatusBar->SimpleText();
    QMenuBar* bar = form.Peer().menuBar();
    for (TMenuItem* item : {form.N2, form.N3, form.N1}) {
        QAction* action = item->Peer().Action();
        SCOPED_TRACE(action->text().toStdString());
        bool hovered = false;
        QObject::connect(action, &QAction::hovered, bar, [&] { hovered = true; });
        // Through the window, as the system delivers a move: the bar then lights the item and shows its tip.
        QTest::mouseMove(form.Peer().windowHandle(), bar->mapTo(&form.Peer(), bar->actionGeometry(action).center()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return hovered; }));
        EXPECT_EQ(bar->activeAction(), action);
        QObject::disconnect(action, &QAction::hovered, bar, nullptr);
    }
    EXPECT_EQ(form.StatusBar->SimpleText(), before);
    EXPECT_EQ(form.StatusBar->Peer().Label()->text(), AnsiToQString(before));
    EXPECT_EQ(form.Peer().findChildren<QStatusBar*>().size(), 1);
}

TEST_F(MainFormTest, TheEditorHasTheFocusWhenTheWindowOpens) {
    TMainForm& form = ShowWindow();
    EXPECT_TRUE(form.HostsMemo->Focused());
}

TEST_F(MainFormTest, ALocaleChangeSetsTheFormatOfTheNextStatusLine) {
    TTestLocales locales({{"en_US", "UTF-8", "en_US.UTF-8"}});
    ASSERT_TRUE(locales.Problem().empty()) << locales.Problem();
    TVariableRestorer lcAll("LC_ALL");
    lcAll.Set("C");
    SetTimeSettingsReaderForTesting({});
    ReadRegionalSettings();
    TMainForm& form = CreateWindow();
    EXPECT_EQ(form.StatusBar->SimpleText(), "[09:05:07] " + MsgOpenFailed());

    lcAll.Set("en_US.UTF-8");
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(&form.Peer(), &change);
    EXPECT_EQ(form.StatusBar->SimpleText(), "[09:05:07] " + MsgOpenFailed());
    ShowStatus(MsgFileOpened());
    EXPECT_EQ(form.StatusBar->SimpleText(), "[09:05:07 AM] " + MsgFileOpened());
}
