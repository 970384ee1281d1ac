#include "platform/widgets/StatusBar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <memory>

namespace {

/// Counts the paint events of a widget.
class TPaintCounter : public QObject {
public:
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

} // namespace

TEST(StatusBarTest, RedrawsOnlyWhenTheTextChanges) {
    auto bar = std::make_unique<TStatusBar>(nullptr);
    bar->resize(400, 19);
    bar->SetSimpleText("[9:05:07] first");
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    // Let the first paints settle before counting.
    QTest::qWait(200);
    TPaintCounter counter;
    bar->Label()->installEventFilter(&counter);

    bar->SetSimpleText("[9:05:07] first");
    QTest::qWait(50);
    EXPECT_EQ(counter.Paints, 0);

    bar->SetSimpleText("[9:05:08] first");
    QTest::qWait(50);
    EXPECT_GT(counter.Paints, 0);
    EXPECT_EQ(bar->Label()->text(), "[9:05:08] first");
}
