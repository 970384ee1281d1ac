#include "platform/widgets/StatusBar.h"
#include "platform/widgets/qt/StatusBar.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>

#include <memory>

TEST(QtStatusBarTest, ATextThatLooksLikeMarkupIsShownAsItIs) {
    auto bar = std::make_unique<TStatusBar>(nullptr);
    bar->SetSimpleText("[9:05:07] <b>bold</b>");
    EXPECT_EQ(LabelOf(*bar)->text(), "[9:05:07] <b>bold</b>");
    EXPECT_EQ(LabelOf(*bar)->textFormat(), Qt::PlainText);
}

namespace {

/// The names that the bar's notice showed with, one for each time it came to show.
class TShowings : public QObject {
public:
    explicit TShowings(QWidget* notice) : FNotice(notice) { notice->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FNotice && event->type() == QEvent::Show)
            Names.append(FNotice->accessibleName());
        return false;
    }
    QStringList Names;

private:
    QWidget* FNotice;
};

} // namespace

// A screen reader speaks the notice each time it comes to show: once for each new line, never for the same line
// set again, and not for a line replaced before the program takes its next event.
TEST(QtStatusBarTest, EachNewLineShowsTheNoticeOnceWithTheLineAsItsName) {
    auto bar = std::make_unique<TStatusBar>(nullptr);
    auto* widget = static_cast<QWidget*>(bar->Handle());
    widget->show();
    const TShowings showings(NoticeOf(*bar));
    bar->SetSimpleText("[9:05:07] first");
    QCoreApplication::processEvents();
    bar->SetSimpleText("[9:05:07] first");
    QCoreApplication::processEvents();
    bar->SetSimpleText("[9:05:08] replaced at once");
    bar->SetSimpleText("[9:05:08] second");
    QCoreApplication::processEvents();
    EXPECT_EQ(showings.Names, (QStringList{"[9:05:07] first", "[9:05:08] second"}));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(NoticeOf(*bar))->role(), QAccessible::Notification);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(NoticeOf(*bar))->parent()->role(), QAccessible::StatusBar);
}
