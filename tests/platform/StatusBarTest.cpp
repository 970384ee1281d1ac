#include "platform/widgets/StatusBar.h"
#include "platform/widgets/qt/StatusBar.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

TEST(StatusBarTest, ShowsTheLastTextSetThroughTheCodePage) {
    auto bar = std::make_unique<TStatusBar>(nullptr);
    bar->SetSimpleText(AnsiText(u8"[9:05:07] Файл hosts успешно открыт"));
    bar->SetSimpleText(AnsiText(u8"[9:05:08] Ошибка отрытия файла!"));
    EXPECT_EQ(bar->SimpleText(), AnsiText(u8"[9:05:08] Ошибка отрытия файла!"));
    EXPECT_EQ(bar->Peer().Label()->text(), QString::fromUtf8("[9:05:08] Ошибка отрытия файла!"));
    EXPECT_EQ(bar->Peer().Label()->textFormat(), Qt::PlainText);
}
