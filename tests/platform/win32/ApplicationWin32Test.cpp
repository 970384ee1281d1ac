// The standard error box on Windows: an error that escapes a menu command's handler, as a user meets it.
#include "platform/Exception.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/Menus.h"
#include "tests/support/WidgetDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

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
        ChooseMenuItem(*Item);
        const std::optional<TShownMessageBox> box = FindMessageBox();
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->Caption, "Plomrik");
        EXPECT_EQ(box->Text, c.Text);
        EXPECT_TRUE(box->HasIcon);
        EXPECT_EQ(box->Buttons, 1);
        // Task-modal: the program's windows take no input while the box is up.
        EXPECT_TRUE(box->DisablesOtherWindows);
        CloseMessageBoxes();
        EXPECT_FALSE(FindMessageBox().has_value());
    }
    // The loop goes on: the next click runs the handler again, and a handler that succeeds shows nothing.
    Handler = nullptr;
    ChooseMenuItem(*Item);
    EXPECT_EQ(Clicks, 5);
    EXPECT_FALSE(FindMessageBox().has_value());
}

TEST_F(EventHandlerTest, AnAbortIsDroppedWithoutABox) {
    Handler = [] { throw EAbort("quiet"); };
    ChooseMenuItem(*Item);
    EXPECT_EQ(Clicks, 1);
    EXPECT_FALSE(FindMessageBox().has_value());
}
