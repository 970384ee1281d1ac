// Alt with a letter on the Windows menu bar and in its drop-down, on a Russian and on an English layout: the Latin
// letter on the key of a caption's first Cyrillic letter reaches that item too.
#include "tests/ui/MainFormFixture.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/widgets/win32/Form.h"
#include "platform/widgets/win32/Menus.h"
#include "platform/widgets/win32/WidgetCalls.h"
// The fixture's own CreateWindow, not the system's macro.
#undef CreateWindow

namespace {

const HKL English = reinterpret_cast<HKL>(static_cast<UINT_PTR>(0x04090409));
const HKL Russian = reinterpret_cast<HKL>(static_cast<UINT_PTR>(0x04190419));

struct TLetterCase {
    const char* Name;
    HKL Active;
    wchar_t Letter;
    bool InDropDown;
    /// The item's place in its menu, or -1 for a letter that reaches none.
    int Place;
    /// Whether the layouts are mapped as Windows maps them: Dvorak's J on the key that carries C and С.
    bool MappedAsWindows = false;
};

} // namespace

// "VkKeyScanExW function (winuser.h)",
// https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-vkkeyscanexw, and "MapVirtualKeyExW function
// (winuser.h)", https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-mapvirtualkeyexw: the key of a
// character in one layout, and the character of a key in another. Wine maps by the X keyboard alone, so the row of a
// Dvorak layout is mapped as Windows maps it; the other rows take Wine's own answers and the standard Russian layout's
// table.
TEST_F(MainFormTest, AltWithTheLatinLetterOnTheKeyOfACaptionsCyrillicLetterReachesItsItem) {
    const TLetterCase cases[] = {
        {"Russian С on the bar: Сохранить", Russian, L'с', false, 0},
        {"English C on the bar: Сохранить", English, L'c', false, 0},
        {"English H on the bar: Резервирование", English, L'h', false, 1},
        {"English J on the bar: О программе...", English, L'j', false, 2},
        {"English X on the bar: nothing", English, L'x', false, -1},
        {"English J in the drop-down: Открыть копию", English, L'j', true, 0},
        {"English C in the drop-down: Сохранить копию", English, L'c', true, 1},
        {"Dvorak J, on the key of C: Сохранить", English, L'j', false, 0, true},
    };
    TMainForm& form = ShowWindow();
    HMENU bar = GetMenu(WindowOf(form));
    HMENU dropDown = GetSubMenu(bar, 1);
    ASSERT_TRUE(bar && dropDown);
    for (const TLetterCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScopedOverride calls(WidgetCalls());
        WidgetCalls().GetKeyboardLayout = [&c](DWORD) { return c.Active; };
        WidgetCalls().GetKeyboardLayoutList = [](int count, HKL* layouts) {
            if (count < 2)
                return 2;
            layouts[0] = English;
            layouts[1] = Russian;
            return 2;
        };
        if (c.MappedAsWindows) {
            WidgetCalls().VkKeyScanExW = [](WCHAR character, HKL) -> SHORT { return character == L'j' ? 'C' : -1; };
            WidgetCalls().MapVirtualKeyExW = [](UINT key, UINT, HKL layout) -> UINT {
                return layout == Russian && key == 'C' ? L'С' : 0;
            };
        }
        const LRESULT answer = MenuChar(c.Letter, c.InDropDown ? dropDown : bar);
        if (c.Place < 0) {
            EXPECT_EQ(HIWORD(answer), MNC_IGNORE);
            continue;
        }
        EXPECT_EQ(HIWORD(answer), MNC_EXECUTE);
        EXPECT_EQ(LOWORD(answer), c.Place);
    }
}
