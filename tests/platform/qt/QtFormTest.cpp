// The framework's colours and font on Qt: the system's colours are those of Qt's palette.
#include "platform/widgets/Form.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/qt/Fonts.h"
#include "platform/widgets/qt/Form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>

TEST(QtFormTest, ColoursAreTheirPartsOrThePalettesSystemColour) {
    struct TCase {
        const char* Name;
        TColor Color;
        QColor Expected;
    } cases[] = {
        {"black", clBlack, QColor(0, 0, 0)},
        {"lime", clLime, QColor(0, 255, 0)},
        {"parts", ColorFromRgb(1, 2, 3), QColor(1, 2, 3)},
        {"button face", clBtnFace, QApplication::palette().color(QPalette::Button)},
        {"window", clWindow, QApplication::palette().color(QPalette::Base)},
        {"window text", clWindowText, QApplication::palette().color(QPalette::WindowText)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm form(nullptr);
        form.SetColor(c.Color);
        EXPECT_EQ(WindowOf(form).palette().color(QPalette::Window), c.Expected);
        EXPECT_TRUE(WindowOf(form).autoFillBackground());
        form.SetFont({"MS Sans Serif", 11, c.Color});
        EXPECT_EQ(WindowOf(form).palette().color(QPalette::WindowText), c.Expected);
        EXPECT_EQ(WindowOf(form).font().pixelSize(), form.Scaled(11));
        // The designed face where it is installed; elsewhere the application's own, asked for by a name that is
        // there, as matching a missing one costs sorts of the font list for every font made from it.
        EXPECT_EQ(WindowOf(form).font().family(), IsInstalledFamily(QStringLiteral("MS Sans Serif"))
                                                      ? QStringLiteral("MS Sans Serif")
                                                      : QFontInfo(QApplication::font()).family());
        EXPECT_TRUE(QFontDatabase::hasFamily(WindowOf(form).font().family()));
    }
}

// A family in Qt's list of installed ones, by its name in any case (the list names a family of several foundries once
// for each, with the foundry in brackets), and no name that is not there.
TEST(QtFormTest, AFamilyIsInstalledWhereQtListsItUnderThatName) {
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    const QString installed = families.back().section(QStringLiteral(" ["), 0, 0);
    const struct {
        QString Name;
        bool Installed;
    } cases[] = {
        {installed, true},
        {installed.toUpper(), true},
        {installed + QStringLiteral(" Extra"), false},
        {QStringLiteral("No Such Face"), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        EXPECT_EQ(IsInstalledFamily(c.Name), c.Installed);
    }
}

// The menu bar and the status bar show the application's font, not the form's, named by the family that it is drawn
// in: under a name that no face carries, text of each other script would search the whole font list first.
TEST(QtFormTest, TheBarsShowTheApplicationsFontUnderTheNameOfItsFace) {
    TForm form(nullptr);
    form.SetFont({"MS Sans Serif", 11, clWindowText});
    TMainMenu menu(&form);
    form.SetMenu(&menu);
    TStatusBar bar(&form);
    const QFontInfo application(QApplication::font());
    for (const QWidget* widget :
         {static_cast<const QWidget*>(WindowOf(form).menuBar()), static_cast<const QWidget*>(bar.Handle())}) {
        SCOPED_TRACE(widget->metaObject()->className());
        const QFontInfo shown(widget->font());
        EXPECT_EQ(shown.family(), application.family());
        EXPECT_EQ(shown.pixelSize(), application.pixelSize());
        EXPECT_EQ(widget->font().family(), shown.family());
    }
}
