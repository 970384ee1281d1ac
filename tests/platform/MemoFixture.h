#pragma once

#include "platform/widgets/Memo.h"
#include "tests/support/WidgetDriver.h"

#include <gtest/gtest.h>

#include <memory>

/// The text that the key cases start from; position 4 is before "two", position 13 inside "three".
inline const String KeyStart = "one two\r\n  three";

/// An editor in a window of its own, shown, active and with the focus.
class MemoTest : public testing::Test {
protected:
    void SetUp() override {
        FMemo = std::make_unique<TMemo>(nullptr);
        ASSERT_TRUE(ShowAlone(*FMemo, 400, 300));
    }
    void TearDown() override { FMemo.reset(); }

    void Type(const char* utf8) { TypeText(*FMemo, utf8); }

    void Press(TKey key, TShiftState shift) { PressKey(*FMemo, key, shift); }

    /// Selects from anchor to caret, both positions in the text.
    void Select(long anchor, long caret) const { SelectText(*FMemo, anchor, caret); }

    std::unique_ptr<TMemo> FMemo;
};
