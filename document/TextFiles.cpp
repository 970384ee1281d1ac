#include "document/TextFiles.h"

#include "document/DocumentViews.h"
#include "document/HostsLocation.h"
#include "document/StatusMessages.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Memory.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum TByteClass : std::uint8_t { bcPlain, bcCr, bcLf, bcLead };

std::array<TByteClass, 256> ByteClasses(bool (*isLeadByte)(unsigned char)) {
    std::array<TByteClass, 256> classes{};
    for (int byte = 0; byte < 256; ++byte)
        classes[static_cast<std::size_t>(byte)] = isLeadByte(static_cast<unsigned char>(byte)) ? bcLead : bcPlain;
    classes['\r'] = bcCr;
    classes['\n'] = bcLf;
    return classes;
}

bool NoLeadBytes(unsigned char) { return false; }

/// Byte by byte, for text with lone CRs or in a code page with lead bytes.
String NormaliseByteByByte(String text, bool (*isLeadByte)(unsigned char)) {
    const auto classes = ByteClasses(isLeadByte);
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();

    // The first pass counts the breaks that need a byte more; most files need none and are kept as they are.
    std::size_t missing = 0;
    for (std::size_t i = 0; i < size; ++i) {
        switch (classes[in[i]]) {
        case bcCr:
            if (i + 1 < size && in[i + 1] == '\n')
                ++i;
            else
                ++missing;
            break;
        case bcLf:
            ++missing;
            break;
        case bcLead:
            ++i;
            break;
        case bcPlain:
            break;
        }
    }
    if (missing == 0)
        return text;

    String result;
    ReserveRoom(result, size + missing);
    result.resize(size + missing);
    char* out = result.data();
    for (std::size_t i = 0; i < size; ++i) {
        switch (classes[in[i]]) {
        case bcCr:
            if (i + 1 < size && in[i + 1] == '\n')
                ++i;
            [[fallthrough]];
        case bcLf:
            *out++ = '\r';
            *out++ = '\n';
            break;
        case bcLead:
            *out++ = static_cast<char>(in[i]);
            if (i + 1 < size)
                *out++ = static_cast<char>(in[++i]);
            break;
        case bcPlain:
            *out++ = static_cast<char>(in[i]);
            break;
        }
    }
    return result;
}

/// The line breaks of a text in a code page without lead bytes.
struct TBreakCount {
    std::size_t CarriageReturns = 0, LineFeeds = 0, Pairs = 0;
    /// Whether every break is CR LF already.
    bool Uniform() const { return CarriageReturns == Pairs && LineFeeds == Pairs; }
};

/// The bits set in a mask that has few of them, without the processor's population count, which older x86 lacks.
std::size_t SparseBits(unsigned mask) {
    std::size_t bits = 0;
    for (; mask != 0; mask &= mask - 1)
        ++bits;
    return bits;
}

/// Counts CR, LF and CR LF in one pass over the text, sixteen bytes at a time where the processor has the
/// instructions for it: most blocks of a hosts file hold no break at all.
TBreakCount CountBreaks(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    TBreakCount count;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i carriageReturn = _mm_set1_epi8('\r'), lineFeed = _mm_set1_epi8('\n');
    // Each block also looks at the byte after it, for a CR LF that spans two blocks.
    for (; i + 16 < size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, carriageReturn)));
        const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lineFeed)));
        if ((crs | lfs) == 0)
            continue;
        count.CarriageReturns += SparseBits(crs);
        count.LineFeeds += SparseBits(lfs);
        if (crs != 0) {
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 1));
            const auto followed = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(next, lineFeed)));
            count.Pairs += SparseBits(crs & followed);
        }
    }
#endif
    for (; i < size; ++i) {
        const bool isCr = bytes[i] == '\r';
        count.CarriageReturns += isCr;
        count.LineFeeds += bytes[i] == '\n';
        count.Pairs += isCr && i + 1 < size && bytes[i + 1] == '\n';
    }
    return count;
}

/// A text of a code page without lead bytes with its breaks made CR LF, into result.
void NormaliseSingleByteInto(std::string_view text, const TBreakCount& count, String& result) {
    if (count.CarriageReturns != 0) {
        result = NormaliseByteByByte(String(text), NoLeadBytes);
        return;
    }
    // LF alone, as published blocklists have it: each line is copied whole and CR LF put after it.
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    ReserveRoom(result, text.size() + count.LineFeeds);
    result.resize(text.size() + count.LineFeeds);
    char* out = result.data();
    const char* line = begin;
    for (const char* feed; (feed = static_cast<const char*>(std::memchr(line, '\n', end - line))); line = feed + 1) {
        std::memcpy(out, line, static_cast<std::size_t>(feed - line));
        out += feed - line;
        *out++ = '\r';
        *out++ = '\n';
    }
    std::memcpy(out, line, static_cast<std::size_t>(end - line));
}

/// The usual case, a code page without lead bytes.
String NormaliseSingleByte(String text) {
    const TBreakCount count = CountBreaks(text);
    if (count.Uniform())
        return text;
    String result;
    NormaliseSingleByteInto(text, count, result);
    return result;
}

bool HasLeadBytes(bool (*isLeadByte)(unsigned char)) {
    for (int byte = 0; byte < 256; ++byte)
        if (byte != '\r' && byte != '\n' && isLeadByte(static_cast<unsigned char>(byte)))
            return true;
    return false;
}

} // namespace

String NormaliseLineBreaks(String text, bool (*isLeadByte)(unsigned char)) {
    for (int byte = 0; byte < 256; ++byte)
        if (isLeadByte(static_cast<unsigned char>(byte)))
            return NormaliseByteByByte(std::move(text), isLeadByte);
    return NormaliseSingleByte(std::move(text));
}

TLineBreakStream::TLineBreakStream(bool (*isLeadByte)(unsigned char))
    : FIsLeadByte(isLeadByte),
      FLeadBytes(HasLeadBytes(isLeadByte)) {}

void TLineBreakStream::Put(std::string_view piece, const TOut& out) {
    if (FLeadBytes) {
        String text = std::move(FHeld);
        FHeld.clear();
        text.append(piece);
        const std::size_t waiting = Waiting(text);
        FHeld.assign(text, text.size() - waiting, waiting);
        text.resize(text.size() - waiting);
        const String normalised = NormaliseLineBreaks(std::move(text), FIsLeadByte);
        if (!normalised.empty())
            out(normalised);
        return;
    }
    if (piece.empty())
        return;
    // A CR that ended the piece before is one break with the LF that may start this one.
    if (!FHeld.empty()) {
        FHeld.clear();
        out("\r\n");
        if (piece.front() == '\n')
            piece.remove_prefix(1);
    }
    if (!piece.empty() && piece.back() == '\r') {
        FHeld = "\r";
        piece.remove_suffix(1);
    }
    const TBreakCount count = CountBreaks(piece);
    if (count.Uniform()) {
        if (!piece.empty())
            out(piece);
        return;
    }
    NormaliseSingleByteInto(piece, count, FMended);
    out(FMended);
}

void TLineBreakStream::Finish(const TOut& out) {
    const String normalised = NormaliseLineBreaks(std::exchange(FHeld, String()), FIsLeadByte);
    if (!normalised.empty())
        out(normalised);
}

String TLineBreakStream::Put(std::string_view piece) {
    String result;
    Put(piece, [&](std::string_view bytes) { result.append(bytes); });
    return result;
}

String TLineBreakStream::Finish() {
    String result;
    Finish([&](std::string_view bytes) { result.append(bytes); });
    return result;
}

std::size_t TLineBreakStream::Waiting(const String& text) const {
    if (text.empty())
        return 0;
    // CR and LF are line breaks even where the code page would call them lead bytes, as in the whole text.
    auto isLead = [this](char byte) {
        return byte != '\r' && byte != '\n' && FIsLeadByte(static_cast<unsigned char>(byte));
    };
    bool leadBytes = false;
    for (int byte = 0; byte < 256 && !leadBytes; ++byte)
        leadBytes = isLead(static_cast<char>(byte));
    if (!leadBytes)
        return text.back() == '\r' ? 1 : 0;
    // Where a lead byte takes the byte after it, the pairs are told from the start, as the whole text would be.
    std::size_t i = 0;
    while (i < text.size()) {
        if (isLead(text[i])) {
            if (i + 1 == text.size())
                return 1;
            i += 2;
        } else if (i + 1 == text.size()) {
            return text[i] == '\r' ? 1 : 0;
        } else {
            ++i;
        }
    }
    return 0;
}

namespace {

TEditorText& Editor() {
    if (TEditorText* editor = BoundEditor())
        return *editor;
    throw Exception("No editor");
}

/// Whether the file holds any byte; a file that cannot be opened to tell is taken as none, as the save that follows
/// cannot open it either, or makes it anew.
bool HoldsBytes(const String& fileName) {
    try {
        return TTextFile(fileName).Size() > 0;
    } catch (const EFileError&) {
        return false;
    }
}

/// Whether writing text over the hosts file would put in place of the file's text one that the user never saw whole.
bool LosesHostsText(const TEditorText& editor, std::string_view text, const String& fileName) {
    const TTextOrigin& origin = editor.Origin;
    // A text cut short at a NUL is a fragment of its file until one edit has removed the whole of it; a text typed
    // where the fragment was empty holds none of it.
    if (origin.Cut && !editor.WholeTextRemovedSinceSet() && !(origin.CutEmpty && !text.empty()))
        return true;
    // An editor left empty and unedited by a failed load holds nothing of the user's: the entries that the load
    // could not show would go. A hosts file that is missing or empty loses nothing.
    return origin.HostsLoadFailed && text.empty() && editor.EditCount() == origin.EditsAtFailure &&
           HoldsBytes(fileName);
}

/// How much of the name a save follows as given, links and all: for the hosts path the drive, which the user set;
/// for any other name its folder, chosen in a dialog. Below that, root follows only links that root made.
std::size_t FollowedAsGiven(const String& fileName) {
    return fileName == GetHostsFileName() ? GetSystemDrive().size() : FollowTheFolder;
}

} // namespace

namespace {

/// How many times a load reads a file that keeps changing before it gives up.
constexpr int LoadAttempts = 3;
/// How much of a file's start tells its share of line breaks to mend.
constexpr std::size_t SampleSize = 64 << 10;

/// The length of the file's text with its breaks made CR LF, told from the breaks of its first bytes: the editor
/// is made that large at once, as growing it on the way would copy the whole text and hold it twice meanwhile.
std::size_t EstimatedLength(const TTextFile& file, std::size_t capacity) {
    const std::uint64_t size = file.Size();
    String start = file.Start(static_cast<std::size_t>(std::min<std::uint64_t>(size, SampleSize)));
    start.resize(std::min(start.size(), start.find('\0')));
    std::uint64_t estimate = size;
    if (!start.empty()) {
        // In a code page with lead bytes a trail byte may look like a break; the estimate errs on the large side.
        const TBreakCount count = CountBreaks(start);
        const std::uint64_t missing = count.LineFeeds + count.CarriageReturns - 2 * count.Pairs;
        // A margin for lines that come out longer than the first ones: a little room is cheaper than a copy.
        estimate += size * missing / start.size() + size / 64;
    }
    return static_cast<std::size_t>(std::min<std::uint64_t>(estimate, capacity));
}

/// One load of the open file into the editor; false when the file changed while it was read, with the editor as it
/// was. cut tells whether the text lost bytes other than NUL after the first NUL, length the text's length.
bool LoadOnce(const TTextFile& file, TEditorText& editor, bool& cut, std::size_t& textLength) {
    String storage;
    std::string_view current;
    try {
        current = editor.TextBytes(storage);
    } catch (const EUnwritableText&) {
        // A text that no file can equal, which some route let into the editor: the file's text takes its place.
    }
    const std::size_t capacity = editor.TextCapacity();
    // A file of size 0 may hold bytes all the same (those of proc and sys), made anew by every read.
    const bool sized = file.Size() != 0;
    std::optional<TNulReport> first;
    std::size_t length = 0;
    if (!current.empty() || !sized) {
        // The first time, the text is measured and compared with the editor's.
        bool equal = true;
        auto measure = [&](std::string_view normalised) {
            equal = equal && current.substr(std::min(length, current.size()), normalised.size()) == normalised;
            length += normalised.size();
        };
        TLineBreakStream breaks(IsAnsiLeadByte);
        first = file.Read(capacity, [&](std::string_view piece) { breaks.Put(piece, measure); });
        breaks.Finish(measure);
        if (!file.Unchanged(*first))
            return false;
        // Equal text is left alone, so that the caret and the scroll position stay; a file with a NUL equals no
        // editor text.
        if (equal && length == current.size() && !first->HasNul) {
            cut = first->Cut;
            textLength = length;
            return true;
        }
    } else {
        // An empty editor equals no file that has bytes: the text goes in at once, sized by the file.
        length = EstimatedLength(file, capacity);
    }
    const std::unique_ptr<TNewText> text = editor.NewText(length);
    std::size_t appended = 0;
    bool within = true;
    auto put = [&](std::string_view normalised) {
        appended += normalised.size();
        within = within && text->Append(normalised);
    };
    TLineBreakStream breaks(IsAnsiLeadByte);
    const TNulReport report = file.Read(capacity, [&](std::string_view piece) { breaks.Put(piece, put); });
    breaks.Finish(put);
    // What the two reads saw must be the same file, so that the text is one that the file held.
    if (!file.Unchanged(report) || (first && sized && (report.Reached != first->Reached || appended != length)))
        return false;
    if (!within || !text->Commit())
        throw Exception("Text too large");
    cut = report.Cut;
    textLength = appended;
    return true;
}

} // namespace

bool LoadFileToMemo(const String& fileName) {
    bool loaded = false;
    try {
        TEditorText& editor = Editor();
        // The editor holds no NUL: the file's text ends at the first one. The text goes through in pieces, so that
        // a large file is never held whole beside the editor's own copy. A file that another program changes while
        // it is read is read again from a fresh open, a few times, and never shown half old and half new.
        bool cut = false;
        std::size_t length = 0;
        bool changed = false;
        for (int attempt = 0; !loaded; ++attempt) {
            if (attempt == LoadAttempts)
                throw Exception("File keeps changing");
            const TTextFile file(fileName);
            // A file found empty just after it changed is most likely being written anew (cat new > hosts empties
            // it first), not a text of its own.
            if (changed && file.Size() == 0)
                continue;
            // A file that changed keeps the editor's text; the next round reads the file as it is now.
            loaded = LoadOnce(file, editor, cut, length);
            changed = !loaded;
        }
        editor.Origin = {cut, cut && length == 0};
    } catch (...) {
        // Every failure, of whatever kind, ends as the one message below.
        loaded = false;
    }
    // A failure leaves the editor's text, and so what is known of it, but for the failure itself.
    if (TEditorText* editor = BoundEditor(); editor && !loaded && fileName == GetHostsFileName()) {
        editor->Origin.HostsLoadFailed = true;
        editor->Origin.EditsAtFailure = editor->EditCount();
    }
    ShowStatus(loaded ? MsgFileOpened() : MsgOpenFailed());
    return loaded;
}

bool SaveMemoToFile(const String& fileName) {
    bool saved = false;
    try {
        const TEditorText& editor = Editor();
        // Most hosts files are ASCII, which the editor keeps as it is: they are written from its own buffer.
        String storage;
        const std::string_view text = editor.TextBytes(storage);
        if (fileName == GetHostsFileName() && LosesHostsText(editor, text, fileName))
            throw Exception("The hosts file's text would be lost");
        WriteWholeFile(fileName, text, FollowedAsGiven(fileName));
        saved = true;
    } catch (...) {
        // Every failure, of whatever kind, ends as the one message below.
    }
    ShowStatus(saved ? MsgChangesSaved() : MsgSaveFailed());
    return saved;
}
