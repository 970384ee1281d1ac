#include "document/TextFiles.h"

#include "document/DocumentViews.h"
#include "document/HostsLocation.h"
#include "document/StatusMessages.h"
#include "platform/Clock.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/LineBreaks.h"
#include "platform/Memory.h"
#include "platform/SaveUnderWay.h"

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

/// The line breaks of a text.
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

/// The text, which holds no CR, with a CR put before each LF, into out, which has room for it; the end of what was
/// written. Sixteen bytes at a time where the processor has the instructions for it: a blocklist's line is one or
/// two blocks, where a call to find its end and one to copy it would cost more than the bytes themselves.
char* ExpandLineFeeds(std::string_view text, char* out) {
    const char* in = text.data();
    const char* const end = in + text.size();
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    // Each block is stored whole where its bytes go; at each LF in it a CR takes the LF's place and the sixteen
    // bytes from the LF on are stored again a byte later. Those bytes are all still to be written at that place or
    // after it, so no store goes past the text's end, and the blocks go on at a fixed step, each loaded once.
    for (; end - in >= 32; in += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
        for (auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lineFeed))); feeds != 0;
             feeds &= feeds - 1) {
            const int at = __builtin_ctz(feeds);
            out[at] = '\r';
            ++out;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at)));
        }
        out += 16;
    }
#endif
    for (; in != end; ++in) {
        if (*in == '\n')
            *out++ = '\r';
        *out++ = *in;
    }
    return out;
}

/// The text with its breaks made CR LF, into out, which has room for it; count is the text's.
void NormaliseInto(std::string_view text, const TBreakCount& count, char* out) {
    if (count.CarriageReturns == 0) {
        ExpandLineFeeds(text, out);
        return;
    }
    CopyWithCrLfBreaks(text.data(), text.data() + text.size(), out);
}

} // namespace

String NormaliseLineBreaks(String text) {
    const TBreakCount count = CountBreaks(text);
    if (count.Uniform())
        return text;
    String result(text.size() + count.CarriageReturns + count.LineFeeds - 2 * count.Pairs, '\0');
    NormaliseInto(text, count, result.data());
    return result;
}

TLineBreakStream::TParts TLineBreakStream::Put(std::string_view piece) {
    TParts parts;
    if (piece.empty())
        return parts;
    // A CR that ended the piece before is one break with the LF that may start this one.
    if (FHeldCr) {
        FHeldCr = false;
        parts[0] = "\r\n";
        if (piece.front() == '\n')
            piece.remove_prefix(1);
    }
    if (!piece.empty() && piece.back() == '\r') {
        FHeldCr = true;
        piece.remove_suffix(1);
    }
    // Most files have LF alone: one look for a CR tells, and the breaks need no counting, as each LF takes a CR.
    if (std::memchr(piece.data(), '\r', piece.size()) == nullptr) {
        if (std::memchr(piece.data(), '\n', piece.size()) == nullptr) {
            parts[1] = piece;
            return parts;
        }
        // At most twice the piece, of which only what is written is ever touched.
        char* const room = Room(2 * piece.size());
        parts[1] = std::string_view(room, static_cast<std::size_t>(ExpandLineFeeds(piece, room) - room));
        return parts;
    }
    const TBreakCount count = CountBreaks(piece);
    if (count.Uniform()) {
        parts[1] = piece;
        return parts;
    }
    const std::size_t size = piece.size() + count.CarriageReturns + count.LineFeeds - 2 * count.Pairs;
    NormaliseInto(piece, count, Room(size));
    parts[1] = std::string_view(FMended.Data(), size);
    return parts;
}

char* TLineBreakStream::Room(std::size_t size) {
    if (FMended.Size() < size)
        FMended = TByteBuffer(size);
    return FMended.Data();
}

std::string_view TLineBreakStream::Finish() { return std::exchange(FHeldCr, false) ? "\r\n" : ""; }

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
    // After a failed load the user never saw the file's text: an empty editor cannot be meant to replace it, whatever
    // was typed and taken out again meanwhile, and the entries that the load could not show would go. A hosts file
    // that is missing or empty loses nothing.
    return origin.HostsLoadFailed && text.empty() && HoldsBytes(fileName);
}

/// The rules of a save of the editor's text: the drive, the user's to set, is followed as it is reached; the hosts file
/// is known once it is open, by its identity through whatever name reaches it, and refused when the text loses its own.
TSaveRules EditorSaveRules(bool loses) {
    TSaveRules rules;
    rules.TrustedFolder = WindowsPathToSystem(GetSystemDrive());
    rules.Guarded = GetHostsFileName();
    rules.MayWrite = [loses](const TOpenedFile& opened) { return !opened.Guarded || !loses; };
    return rules;
}

/// How many times a load reads a file that keeps changing before it gives up, and how long it waits before each new
/// try, longer each time: a writer that rewrites a large file (cat new > hosts) is at it for tens of milliseconds.
constexpr int LoadAttempts = 5;
constexpr int RetryWaitMilliseconds = 25;
/// What a load's reading hands on at a time: the piece read, its breaks mended and the editor's copy of it stay in
/// the processor's cache, and the rooms for it are a small share of the load's memory.
constexpr std::size_t LoadPiece = 256 << 10;
/// What the second reading of a load into an empty editor reads at a time, for the hash alone: a piece that stays in
/// the processor's cache from the copy to the hash, where a piece of 1 MB would be fetched from memory for each.
constexpr std::size_t CheckPiece = 128 << 10;
/// How much of a file's start tells its share of line breaks to mend.
constexpr std::size_t SampleSize = 64 << 10;

/// The length of the file's text with its breaks made CR LF, told from the breaks of its first bytes: the editor
/// is made that large at once, as growing it on the way would copy the whole text and hold it twice meanwhile. The
/// text is no longer than the bytes before the file's first NUL: a sample that holds the NUL gives its length, and
/// a file of holes is measured by the data before the first, not by its size, so that a short text with a NUL tail
/// of gigabytes takes the room of the text.
std::size_t EstimatedLength(const TTextFile& file, std::size_t capacity) {
    const std::uint64_t size = file.Size();
    String start = file.Start(static_cast<std::size_t>(std::min<std::uint64_t>(size, SampleSize)));
    const std::size_t nul = start.find('\0');
    start.resize(std::min(start.size(), nul));
    const TBreakCount count = CountBreaks(start);
    const std::uint64_t missing = count.LineFeeds + count.CarriageReturns - 2 * count.Pairs;
    if (nul != String::npos)
        return static_cast<std::size_t>(std::min<std::uint64_t>(start.size() + missing, capacity));
    const std::uint64_t bound = std::max<std::uint64_t>(start.size(), file.TextBound());
    std::uint64_t estimate = bound;
    // A margin for lines that come out longer than the first ones: a little room is cheaper than a copy.
    if (!start.empty())
        estimate += bound * missing / start.size() + bound / 64;
    return static_cast<std::size_t>(std::min<std::uint64_t>(estimate, capacity));
}

/// One reading of a file's text from its start, its line breaks made CR LF, a part at a time. A text of more than
/// capacity bytes before its first NUL fails it, and a file without a size is read no further.
class TTextReading {
public:
    TTextReading(const TTextFile& file, std::size_t capacity) : FPass(file), FCapacity(capacity) {}

    /// The next part of the text, never empty, valid until the next call; false at the text's end. Throws Exception
    /// as soon as the text is more than the capacity, EReadError when the file cannot be read.
    bool Next(std::string_view& part) {
        for (;;) {
            for (; FPart < FParts.size(); ++FPart)
                if (!FParts[FPart].empty()) {
                    part = FParts[FPart++];
                    return true;
                }
            if (FEnded)
                return false;
            std::string_view piece;
            const std::size_t room = FCapacity - FKept;
            // One byte over the room tells a text that is too large; no more of it is read.
            if (FPass.Next(piece, std::min(room + (room != static_cast<std::size_t>(-1)), LoadPiece))) {
                if (piece.size() > room)
                    throw Exception("Text too large");
                FKept += piece.size();
                FParts = FBreaks.Put(piece);
            } else {
                FEnded = true;
                FParts = {FBreaks.Finish(), {}};
            }
            FPart = 0;
        }
    }
    /// Once Next gave false: what the reading told of the file's NULs, and where it ended.
    TNulReport Finish() { return FPass.Finish(FCapacity); }

private:
    TTextPass FPass;
    TLineBreakStream FBreaks;
    const std::size_t FCapacity;
    std::size_t FKept = 0;
    TLineBreakStream::TParts FParts;
    std::size_t FPart = FParts.size();
    bool FEnded = false;
};

/// The editor's text as a load compares it with the file's, valid until the text changes; empty for a text that no
/// file can equal, which some route let into the editor, so that the file's text takes its place.
// A frame of its own, never inlined: the mingw-w64 build was seen to crash on catching this exception inside the
// load's own large frame, though nothing in that frame had changed.
[[gnu::noinline]] std::string_view ComparableText(const TEditorText& editor, String& storage) {
    try {
        return editor.TextBytes(storage);
    } catch (const EUnwritableText&) {
        return {};
    }
}

/// One load of the open file into the editor, which holds at most capacity bytes; false when the file changed while
/// it was read, with the editor as it was. cut tells whether the text lost bytes other than NUL after the first
/// NUL, textLength the text's length.
bool LoadOnce(const TTextFile& file, TEditorText& editor, std::size_t capacity, bool& cut, std::size_t& textLength) {
    String storage;
    const std::string_view current = ComparableText(editor, storage);
    // A file of size 0 may hold bytes all the same (those of proc and sys), made anew by every read.
    const bool sized = file.Size() != 0;
    std::optional<TNulReport> first;
    std::size_t length = 0;
    if (!current.empty() || !sized) {
        // The first time, the text is measured and compared with the editor's.
        bool equal = true;
        TTextReading reading(file, capacity);
        for (std::string_view part; reading.Next(part); length += part.size())
            equal = equal && current.substr(std::min(length, current.size()), part.size()) == part;
        first = reading.Finish();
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
    // The new text is built apart: the editor shows the old one until the commit, and keeps it when anything fails
    // on the way.
    const std::unique_ptr<TIncomingText> text = editor.IncomingText(length);
    std::size_t appended = 0;
    TTextReading reading(file, capacity);
    for (std::string_view part; reading.Next(part); appended += part.size())
        if (!text->Append(part))
            throw Exception("Text too large");
    const TNulReport report = reading.Finish();
    if (!file.Unchanged(report))
        return false;
    if (!first) {
        // A writer through a shared mapping changes the bytes under a read and moves neither the size nor the
        // times: a second reading, for the hash alone, tells whether the text is one that the file held. It reads
        // from the page cache what the first one brought there, a small share of the load's time.
        TTextPass check(file);
        for (std::string_view piece; check.Next(piece, CheckPiece);) {
        }
        first = check.Finish(capacity);
        if (!file.Unchanged(*first))
            return false;
        length = appended;
    }
    // What the two reads saw must be the same bytes, so that the text is one that the file held.
    if ((sized && (report.Reached != first->Reached || appended != length)) || report.Hash != first->Hash ||
        report.HasNul != first->HasNul || report.Cut != first->Cut)
        return false;
    if (!text->Commit())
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
        const std::size_t capacity = editor.TextCapacity();
        bool cut = false;
        std::size_t length = 0;
        bool changed = false;
        for (int attempt = 0; !loaded; ++attempt) {
            if (attempt == LoadAttempts)
                throw Exception("File keeps changing");
            if (attempt > 0)
                Pause(RetryWaitMilliseconds * attempt);
            const TTextFile file(fileName);
            // A file found empty just after it changed is most likely being written anew (cat new > hosts empties
            // it first), not a text of its own.
            if (changed && file.Size() == 0)
                continue;
            // A file that changed keeps the editor's text; the next round reads the file as it is now.
            loaded = LoadOnce(file, editor, capacity, cut, length);
            changed = !loaded;
        }
        editor.Origin = {cut, cut && length == 0};
    } catch (...) {
        // Every failure, of whatever kind, ends as the one message below.
        loaded = false;
    }
    // A failure leaves the editor's text, and so what is known of it, but for the failure itself.
    const bool hostsLoadFailed = !loaded && LeadsToTheHostsFile(fileName);
    if (TEditorText* editor = BoundEditor(); editor && hostsLoadFailed)
        editor->Origin.HostsLoadFailed = true;
    ShowStatus(loaded ? MsgFileOpened() : MsgOpenFailed());
    return loaded;
}

bool SaveMemoToFile(const String& fileName) {
    // Whatever would end the program meanwhile (the end of the session) waits until the file is written.
    const TSaveUnderWay underWay;
    bool saved = false;
    try {
        const TEditorText& editor = Editor();
        // Most hosts files are ASCII, which the editor keeps as it is: they are written from its own buffer.
        String storage;
        const std::string_view text = editor.TextBytes(storage);
        // Asked of the hosts path before the save holds the file, which a load could not open meanwhile.
        const bool loses = LosesHostsText(editor, text, GetHostsFileName());
        WriteWholeFile(fileName, text, EditorSaveRules(loses));
        saved = true;
    } catch (...) {
        // Every failure, of whatever kind, ends as the one message below.
    }
    ShowStatus(saved ? MsgChangesSaved() : MsgSaveFailed());
    return saved;
}
