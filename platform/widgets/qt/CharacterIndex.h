#pragma once

#include <Qsci/qsciscintillabase.h>

#include <cstddef>
#include <vector>

/// The character offsets of a Scintilla document in UTF-8, counted only as far as they are asked for: the characters
/// before each block of bytes, kept until a change before its end, and the whole count, kept through every change.
/// An offset anywhere costs at most one block's count once the blocks before it are counted.
class TCharacterIndex {
public:
    /// The characters before position, a character boundary of editor's document.
    long OffsetOf(const QsciScintillaBase& editor, long position);
    /// The position of the character at offset, clamped to editor's document.
    long PositionOf(const QsciScintillaBase& editor, long offset);
    /// The characters of editor's document.
    long Count(const QsciScintillaBase& editor);
    /// Follows length bytes that are about to be inserted at position of editor's document.
    void BeforeInsert(const QsciScintillaBase& editor, long position, long length);
    /// Follows length bytes of editor's document that are about to be removed at position.
    void BeforeDelete(const QsciScintillaBase& editor, long position, long length);
    /// Forgets all that was counted, for a document that takes the place of the old one.
    void Clear();
    /// The bytes from the start whose characters are counted now.
    std::size_t CountedBytes() const;

private:
    /// Counts the blocks up to the one that holds position.
    void CountTo(const QsciScintillaBase& editor, long position);
    /// Adds the characters of the last insertion to the whole count, now that they are in the document.
    void CountInserted(const QsciScintillaBase& editor);

    /// The characters before each block's first byte, for the blocks counted since the last change before them.
    std::vector<long> FBefore{0};
    /// The document's characters; negative until counted.
    long FCount = -1;
    /// The last insertion, not yet in the whole count: Scintilla names the bytes it is about to insert without
    /// handing them over. Before is the document's length before it, negative when there is none.
    long FInsertedAt = 0, FInserted = 0, FInsertedBefore = -1;
};
