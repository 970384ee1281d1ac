// The standard error box: what it says, and an error that escapes a menu command's handler, as a user meets it.
#include "platform/widgets/Application.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/Menus.h"
#include "tests/support/WidgetDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

TEST(ErrorBoxTextTest, AddsAFullStopAfterALastByteAboveTheFullStop) {
    struct TCase {
        String Message;
        String Text;
    } cases[] = {
        {"Latin", "Latin."},
        {"\xCA\xE8\xF0\xE8\xEB\xEB\xE8\xF6\xE0", "\xCA\xE8\xF0\xE8\xEB\xEB\xE8\xF6\xE0."},
        {"digit 7", "digit 7."},
        {"what?", "what?."},
        {"a/", "a/."},
        {"done.", "done."},
        {"stop!", "stop!"},
        {"comma,", "comma,"},
        {"dash-", "dash-"},
        {"paren(", "paren("},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TApplication::ErrorBoxText(c.Message), c.Text) << c.Message;
}

TEST(TopLevelErrorTest, EveryErrorIsAnExceptionAndAnAbortIsNoLongerSilent) {
    auto text = [](auto thrown) { return TApplication::AsException(std::make_exception_ptr(thrown)).Message(); };
    EXPECT_EQ(text(EAbort("aborted")), "aborted");
    EXPECT_EQ(text(Exception("plain")), "plain");
    EXPECT_EQ(text(std::bad_alloc()), AnsiText(u8"Недостаточно памяти"));
    EXPECT_EQ(text(std::runtime_error("hidden")), "");
}

namespace {

/// A form with one command on its menu bar, whose click runs Handler.
class EventHandlerTest : public testing::Test {
protected:
    EventHandlerTest() {
        Form.SetMenu(Menu);
        Menu->Add(Item);
        Item->OnClick = [this](TObject* sender) {
            ++Clicks;
            EXPECT_EQ(sender, Item);
            if (Handler)
                Handler();
        };
    }

    TForm Form{nullptr};
    TMainMenu* Menu = new TMainMenu(&Form);
    TMenuItem* Item = new TMenuItem(Menu);
    std::function<void()> Handler;
    int Clicks = 0;
};

} // namespace

TEST_F(EventHandlerTest, AnErrorThatEscapesAHandlerIsShownAndTheLoopGoesOn) {
    struct TCase {
        const char* Name;
        std::function<void()> Throw;
        std::string Text;
    } cases[] = {
        {"the toolkit's error", [] { throw Exception("Disk not ready"); }, "Disk not ready."},
        {"exhausted memory", [] { throw std::bad_alloc(); }, "Недостаточно памяти."},
        {"a standard error", [] { throw std::runtime_error("hidden"); }, ""},
        {"anything else", [] { throw 42; }, ""},
    };
    ASSERT_TRUE(ShowAndActivate(Form));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Handler = c.Throw;
        const std::optional<TShownMessageBox> box = ChooseMenuItemAndCloseBox(*Item);
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->Caption, "Plomrik");
        EXPECT_EQ(box->Text, c.Text);
        EXPECT_TRUE(box->HasIcon);
        EXPECT_EQ(box->Buttons, 1);
        // Modal to the application: the program's windows take no input while the box is up.
        EXPECT_TRUE(box->DisablesOtherWindows);
        EXPECT_FALSE(FindMessageBox().has_value());
    }
    // The loop goes on: the next click runs the handler again, and a handler that succeeds shows nothing.
    Handler = nullptr;
    EXPECT_FALSE(ChooseMenuItemAndCloseBox(*Item).has_value());
    EXPECT_EQ(Clicks, 5);
}

TEST_F(EventHandlerTest, AnAbortIsDroppedWithoutABox) {
    Handler = [] { throw EAbort("quiet"); };
    EXPECT_FALSE(ChooseMenuItemAndCloseBox(*Item).has_value());
    EXPECT_EQ(Clicks, 1);
}
