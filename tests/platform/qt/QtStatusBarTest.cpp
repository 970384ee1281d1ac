#include "platform/widgets/StatusBar.h"
#include "platform/widgets/qt/StatusBar.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

TEST(QtStatusBarTest, ATextThatLooksLikeMarkupIsShownAsItIs) {
    auto bar = std::make_unique<TStatusBar>(nullptr);
    bar->SetSimpleText("[9:05:07] <b>bold</b>");
    EXPECT_EQ(LabelOf(*bar)->text(), "[9:05:07] <b>bold</b>");
    EXPECT_EQ(LabelOf(*bar)->textFormat(), Qt::PlainText);
}
