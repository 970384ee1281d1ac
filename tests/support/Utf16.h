#pragma once

#include <string>
#include <string_view>

/// UTF-8 text in UTF-16, as the dialogs take names; a malformed byte becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
/// UTF-16 text in UTF-8, as the tests write names; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
