#include "platform/widgets/qt/CharacterIndex.h"

#include <algorithm>

namespace {

using B = QsciScintillaBase;

/// Large enough that counting a long text takes few calls, small enough that an offset inside one costs microseconds.
constexpr long Block = 64 * 1024;

/// The characters that begin in bytes: every byte but UTF-8's continuation bytes.
long Characters(std::string_view bytes) {
    long count = 0;
    for (const char c : bytes)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

long Length(const B& editor) { return editor.SendScintilla(B::SCI_GETLENGTH); }

/// length bytes of editor's document from position on, contiguous.
std::string_view Bytes(const B& editor, long position, long length) {
    if (length <= 0)
        return {};
    const auto* bytes = reinterpret_cast<const char*>(
        editor.SendScintilla(B::SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), length));
    return bytes ? std::string_view(bytes, static_cast<std::size_t>(length)) : std::string_view();
}

} // namespace

void TCharacterIndex::CountInserted(const B& editor) {
    if (FInsertedBefore < 0)
        return;
    // An insertion that did not happen leaves the length as it was.
    if (FCount >= 0 && Length(editor) == FInsertedBefore + FInserted)
        FCount += Characters(Bytes(editor, FInsertedAt, FInserted));
    else if (Length(editor) != FInsertedBefore)
        FCount = -1;
    FInsertedBefore = -1;
}

void TCharacterIndex::CountTo(const B& editor, long position) {
    const long blocks = std::min(position, Length(editor)) / Block;
    while (static_cast<long>(FBefore.size()) <= blocks) {
        const long start = (static_cast<long>(FBefore.size()) - 1) * Block;
        FBefore.push_back(FBefore.back() + Characters(Bytes(editor, start, Block)));
    }
}

long TCharacterIndex::OffsetOf(const B& editor, long position) {
    CountInserted(editor);
    position = std::clamp(position, 0L, Length(editor));
    CountTo(editor, position);
    const long block = position / Block;
    return FBefore[static_cast<std::size_t>(block)] + Characters(Bytes(editor, block * Block, position % Block));
}

long TCharacterIndex::PositionOf(const B& editor, long offset) {
    CountInserted(editor);
    const long length = Length(editor);
    if (offset <= 0)
        return 0;
    // The blocks are counted until one begins after the offset, or up to the last.
    while (FBefore.back() <= offset && static_cast<long>(FBefore.size()) * Block <= length)
        CountTo(editor, static_cast<long>(FBefore.size()) * Block);
    const auto after = std::upper_bound(FBefore.begin(), FBefore.end(), offset);
    const long block = static_cast<long>(after - FBefore.begin()) - 1;
    long left = offset - FBefore[static_cast<std::size_t>(block)];
    // The character sought begins in this block, or in the first bytes of the next where a character spans both.
    const long start = block * Block;
    const std::string_view bytes = Bytes(editor, start, std::min(length - start, 2 * Block));
    for (std::size_t at = 0; at < bytes.size(); ++at)
        if ((static_cast<unsigned char>(bytes[at]) & 0xC0) != 0x80 && left-- == 0)
            return start + static_cast<long>(at);
    return length;
}

long TCharacterIndex::Count(const B& editor) {
    CountInserted(editor);
    if (FCount < 0)
        FCount = OffsetOf(editor, Length(editor));
    return FCount;
}

void TCharacterIndex::BeforeInsert(const B& editor, long position, long length) {
    CountInserted(editor);
    FBefore.resize(std::min(FBefore.size(), static_cast<std::size_t>(position / Block) + 1));
    FInsertedAt = position;
    FInserted = length;
    FInsertedBefore = Length(editor);
}

void TCharacterIndex::BeforeDelete(const B& editor, long position, long length) {
    CountInserted(editor);
    FBefore.resize(std::min(FBefore.size(), static_cast<std::size_t>(position / Block) + 1));
    if (FCount >= 0)
        FCount -= Characters(Bytes(editor, position, length));
}

void TCharacterIndex::Clear() {
    FBefore.assign(1, 0);
    FCount = -1;
    FInsertedBefore = -1;
}

std::size_t TCharacterIndex::CountedBytes() const { return (FBefore.size() - 1) * static_cast<std::size_t>(Block); }
