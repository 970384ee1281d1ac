#pragma once

/// Copies the characters from first to last to out with every line break made CR LF, the one rule of the load,
/// of typing and of pasting: a CR LF stays one break, a lone CR and a lone LF each become a CR LF. Returns where
/// out stands after the copy.
template <typename TChar, typename TOut> TOut CopyWithCrLfBreaks(const TChar* first, const TChar* last, TOut out) {
    constexpr TChar Cr = TChar('\r'), Lf = TChar('\n');
    for (; first != last; ++first) {
        if (*first == Cr || *first == Lf) {
            // A CR takes the LF after it into its one break.
            if (*first == Cr && first + 1 != last && first[1] == Lf)
                ++first;
            *out++ = Cr;
            *out++ = Lf;
        } else {
            *out++ = *first;
        }
    }
    return out;
}
