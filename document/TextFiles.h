#pragma once

#include "platform/AnsiString.h"

#include <cstddef>
#include <functional>
#include <string_view>

/// The text with every line break made CR LF: a lone CR, a lone LF, each of CR CR LF and LF CR gives two.
/// isLeadByte names the lead bytes of a double-byte code page, whose trail byte is never taken for CR or LF.
String NormaliseLineBreaks(String text, bool (*isLeadByte)(unsigned char));

/// NormaliseLineBreaks over a text that comes in pieces: a CR, or a lead byte, that ends a piece waits for the next.
class TLineBreakStream {
public:
    /// What takes the normalised bytes, valid only while it runs.
    using TOut = std::function<void(std::string_view)>;

    explicit TLineBreakStream(bool (*isLeadByte)(unsigned char));
    /// Hands out the normalised bytes of the text so far that no later piece can change; a piece that needs no
    /// change goes out as it stands, uncopied.
    void Put(std::string_view piece, const TOut& out);
    /// Hands out the normalised bytes that wait for no piece any more.
    void Finish(const TOut& out);
    /// Put, the bytes handed out gathered in a string.
    String Put(std::string_view piece);
    /// Finish, the bytes handed out gathered in a string.
    String Finish();

private:
    std::size_t Waiting(const String& text) const;

    bool (*FIsLeadByte)(unsigned char);
    /// Whether the code page has lead bytes other than CR and LF, whose pairs are told from the start.
    bool FLeadBytes = false;
    String FHeld;
    /// The room that a piece with breaks to mend is normalised in, kept from piece to piece.
    String FMended;
};

/// Puts the file's whole text into the editor, line breaks made uniform, and posts the outcome; true on success.
/// It notes in the editor's Origin whether the text was cut short at a NUL, and a failure to load the hosts path.
bool LoadFileToMemo(const String& fileName);
/// Writes the editor's whole text to the file, byte for byte, and posts the outcome; true on success. Over the hosts
/// path it fails and writes nothing while the text is a fragment cut at a NUL that no edit has removed whole, and
/// while the editor is empty and unedited since a failed load of the hosts path and the file holds bytes.
bool SaveMemoToFile(const String& fileName);
