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

/// The text with its breaks made CR LF, into result; count is the text's.
void NormaliseInto(std::string_view text, const TBreakCount& count, String& result) {
    // Each lone CR and each lone LF takes a byte more.
    const std::size_t missing = count.CarriageReturns + count.LineFeeds - 2 * count.Pairs;
    ReserveRoom(result, text.size() + missing);
    result.resize(text.size() + missing);
    char* out = result.data();
    const char* line = text.data();
    const char* const end = line + text.size();
    if (count.CarriageReturns == 0) {
        // LF alone, as published blocklists have it: each line is copied whole and CR LF put after it.
        for (const char* feed; (feed = static_cast<const char*>(std::memchr(line, '\n', end - line)));
             line = feed + 1) {
            std::memcpy(out, line, static_cast<std::size_t>(feed - line));
            out += feed - line;
            *out++ = '\r';
            *out++ = '\n';
        }
        std::memcpy(out, line, static_cast<std::size_t>(end - line));
        return;
    }
    CopyWithCrLfBreaks(line, end, out);
}

} // namespace

String NormaliseLineBreaks(String text) {
    const TBreakCount count = CountBreaks(text);
    if (count.Uniform())
        return text;
    String result;
    NormaliseInto(text, count, result);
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
    const TBreakCount count = CountBreaks(piece);
    if (count.Uniform()) {
        parts[1] = piece;
        return parts;
    }
    NormaliseInto(piece, count, FMended);
    parts[1] = FMended;
    return parts;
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

/// How much of the name a save follows as given, links and all: for the hosts path the drive, which the user set;
/// for any other name its folder, chosen in a dialog. Below that, root follows only links that root made.
std::size_t FollowedAsGiven(const String& fileName) {
    return fileName == GetHostsFileName() ? GetSystemDrive().size() : FollowTheFolder;
}

/// How many times a load reads a file that keeps changing before it gives up, and how long it waits before each new
/// try, longer each time: a writer that rewrites a large file (cat new > hosts) is at it for tens of milliseconds.
constexpr int LoadAttempts = 5;
constexpr int RetryWaitMilliseconds = 25;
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
            if (FPass.Next(piece, room + (room != static_cast<std::size_t>(-1)))) {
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

/// One load of the open file into the editor, which holds at most capacity bytes; false when the file changed while
/// it was read, with the editor as it was. cut tells whether the text lost bytes other than NUL after the first
/// NUL, textLength the text's length.
bool LoadOnce(const TTextFile& file, TEditorText& editor, std::size_t capacity, bool& cut, std::size_t& textLength) {
    String storage;
    std::string_view current;
    try {
        current = editor.TextBytes(storage);
    } catch (const EUnwritableText&) {
        // A text that no file can equal, which some route let into the editor: the file's text takes its place.
    }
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
        for (std::string_view piece; check.Next(piece, static_cast<std::size_t>(-1));) {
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
    if (TEditorText* editor = BoundEditor(); editor && !loaded && fileName == GetHostsFileName())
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
