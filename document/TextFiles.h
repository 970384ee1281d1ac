#pragma once

#include "platform/AnsiString.h"
#include "platform/Memory.h"

#include <array>
#include <string_view>

/// The text with every line break made CR LF: a lone CR, a lone LF, each of CR CR LF and LF CR gives two.
String NormaliseLineBreaks(String text);

/// NormaliseLineBreaks over a text that comes in pieces: a CR that ends a piece waits for the next.
class TLineBreakStream {
public:
    /// The normalised bytes that one piece gives, in order, either of them possibly empty.
    using TParts = std::array<std::string_view, 2>;

    /// The normalised bytes of the text so far that no later piece can change, valid until the next call; a piece
    /// that needs no change comes back as it stands, uncopied.
    TParts Put(std::string_view piece);
    /// The normalised bytes that wait for no piece any more.
    std::string_view Finish();

private:
    /// Room for size bytes in FMended, uncleared, as every byte of it is written before it is read.
    char* Room(std::size_t size);

    bool FHeldCr = false;
    /// The room that a piece with breaks to mend is normalised in, kept from piece to piece.
    TByteBuffer FMended;
};

/// Puts the file's whole text into the editor, line breaks made uniform, and posts the outcome; true on success.
/// It notes in the editor's Origin whether the text was cut short at a NUL, and a failure to load the hosts path.
bool LoadFileToMemo(const String& fileName);
/// Writes the editor's whole text to the file, byte for byte, and posts the outcome; true on success. Over the hosts
/// path it fails and writes nothing while the text is a fragment cut at a NUL that no edit has removed whole, and
/// while the text is empty, the last load of the hosts path failed with none succeeding since, and the file holds
/// bytes.
bool SaveMemoToFile(const String& fileName);
