#include "document/StatusMessages.h"
#include "platform/CodePage.h"
#include "tests/document/FakeViews.h"

#include <gtest/gtest.h>

TEST(StatusMessagesTest, MessagesAreTheProgramsOwnTextsInTheAnsiCodePage) {
    // The first in bytes, so that its typo cannot be mended by accident; the others from their Unicode text, so that
    // a change of wording shows here.
    EXPECT_EQ(MsgOpenFailed(), "\xCE\xF8\xE8\xE1\xEA\xE0 \xEE\xF2\xF0\xFB\xF2\xE8\xFF \xF4\xE0\xE9\xEB\xE0!");
    EXPECT_EQ(MsgFileOpened(), AnsiText(u8"Файл hosts успешно открыт"));
    EXPECT_EQ(MsgChangesSaved(), AnsiText(u8"Изменения успешно сохранены"));
    EXPECT_EQ(MsgSaveFailed(), AnsiText(u8"Ошибка сохранения, проверьте атрибуты файла"));
    EXPECT_EQ(MsgBackupOpened(), AnsiText(u8"Файл резервной копии hosts успешно открыт"));
    EXPECT_EQ(MsgBackupCreated(), AnsiText(u8"Резервная копия успешно создана"));
}

TEST(StatusMessagesTest, ShowStatusStampsTheMessageWithTheTimeOfDay) {
    TFakeViews views;
    ShowStatus(MsgFileOpened());
    EXPECT_EQ(views.Status.Text, "[9:05:07] " + MsgFileOpened());
}

TEST(StatusMessagesTest, TheLastMessageReplacesTheOneBefore) {
    TFakeViews views;
    ShowStatus(MsgFileOpened());
    TScopedOverride clock(ClockInUse(), [] { return TTimeOfDay{21, 5, 8}; });
    ShowStatus(MsgBackupOpened());
    EXPECT_EQ(views.Status.Text, "[21:05:08] " + MsgBackupOpened());
}

TEST(StatusMessagesTest, AnEmptyMessageEndsInASpace) {
    TFakeViews views;
    ShowStatus("");
    EXPECT_EQ(views.Status.Text, "[9:05:07] ");
}

TEST(StatusMessagesTest, UsesTheRegionalSettingsReadLast) {
    TFakeViews views;
    ShowStatus("a");
    TScopedOverride reader(TimeSettingsReader(), [] {
        TRawTimeSettings settings;
        settings.TwelveHour = true;
        settings.Separator = ":";
        settings.AmMarker = "AM";
        settings.PmMarker = "PM";
        return settings;
    });
    EXPECT_EQ(views.Status.Text, "[9:05:07] a");
    ReadRegionalSettings();
    TScopedOverride clock(ClockInUse(), [] { return TTimeOfDay{21, 5, 7}; });
    ShowStatus("b");
    EXPECT_EQ(views.Status.Text, "[9:05:07 PM] b");
}

TEST(StatusMessagesTest, ShowStatusWithoutAStatusLineDoesNothing) {
    TFakeViews views;
    TScopedOverride noStatusLine(DocumentViews(), {&views.Editor, nullptr});
    EXPECT_NO_THROW(ShowStatus(MsgFileOpened()));
}
