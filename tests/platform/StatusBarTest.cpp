#include "platform/widgets/StatusBar.h"

#include "platform/CodePage.h"
#include "tests/support/WidgetDriver.h"

#include <gtest/gtest.h>

#include <memory>

TEST(StatusBarTest, ShowsTheLastTextSetThroughTheCodePage) {
    auto bar = std::make_unique<TStatusBar>(nullptr);
    bar->SetSimpleText(AnsiText(u8"[9:05:07] Файл hosts успешно открыт"));
    bar->SetSimpleText(AnsiText(u8"[9:05:08] Ошибка отрытия файла!"));
    EXPECT_EQ(bar->SimpleText(), AnsiText(u8"[9:05:08] Ошибка отрытия файла!"));
    EXPECT_EQ(ShownStatusText(*bar), "[9:05:08] Ошибка отрытия файла!");
}
