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
#include <utility>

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

/// The usual case, a code page without lead bytes: the breaks are found with memchr.
String NormaliseSingleByte(String text) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    std::size_t lineFeeds = 0, carriageReturns = 0, pairs = 0;
    for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p)
        ++lineFeeds;
    for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\r', end - p))); ++p) {
        ++carriageReturns;
        if (p + 1 < end && p[1] == '\n')
            ++pairs;
    }
    if (lineFeeds == pairs && carriageReturns == pairs)
        return text;
    if (carriageReturns != 0)
        return NormaliseByteByByte(std::move(text), NoLeadBytes);

    // LF alone, as published blocklists have it: each line is copied whole and CR LF put after it.
    String result;
    ReserveRoom(result, text.size() + lineFeeds);
    result.resize(text.size() + lineFeeds);
    char* out = result.data();
    const char* line = begin;
    for (const char* feed; (feed = static_cast<const char*>(std::memchr(line, '\n', end - line))); line = feed + 1) {
        std::memcpy(out, line, static_cast<std::size_t>(feed - line));
        out += feed - line;
        *out++ = '\r';
        *out++ = '\n';
    }
    std::memcpy(out, line, static_cast<std::size_t>(end - line));
    return result;
}

} // namespace

String NormaliseLineBreaks(String text, bool (*isLeadByte)(unsigned char)) {
    for (int byte = 0; byte < 256; ++byte)
        if (isLeadByte(static_cast<unsigned char>(byte)))
            return NormaliseByteByByte(std::move(text), isLeadByte);
    return NormaliseSingleByte(std::move(text));
}

String TLineBreakStream::Put(std::string_view piece) {
    String text = std::move(FHeld);
    FHeld.clear();
    text.append(piece);
    const std::size_t waiting = Waiting(text);
    FHeld.assign(text, text.size() - waiting, waiting);
    text.resize(text.size() - waiting);
    return NormaliseLineBreaks(std::move(text), FIsLeadByte);
}

String TLineBreakStream::Finish() { return NormaliseLineBreaks(std::exchange(FHeld, String()), FIsLeadByte); }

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

} // namespace

bool LoadFileToMemo(const String& fileName) {
    bool loaded = false;
    try {
        TEditorText& editor = Editor();
        // The editor holds no NUL: the file's text ends at the first one. The text goes through in pieces, twice,
        // so that a large file is never held whole beside the editor's own copy.
        const TTextFile file(fileName);
        TNulReport report;
        std::size_t length = 0;
        bool equal = true;
        {
            // The first time, the text is measured and compared with the editor's.
            String storage;
            const std::string_view current = editor.TextBytes(storage);
            auto measure = [&](const String& normalised) {
                equal = equal && current.substr(std::min(length, current.size()), normalised.size()) == normalised;
                length += normalised.size();
            };
            TLineBreakStream breaks(IsAnsiLeadByte);
            report = file.Read(editor.TextCapacity(), [&](std::string_view piece) { measure(breaks.Put(piece)); });
            measure(breaks.Finish());
            equal = equal && length == current.size();
        }
        // Equal text is left alone, so that the caret and the scroll position stay; a file with a NUL equals no
        // editor text.
        if (report.HasNul || !equal) {
            const bool taken = editor.SetTextFrom(length, [&](const TEditorText::TAppend& append) {
                TLineBreakStream breaks(IsAnsiLeadByte);
                report = file.Read(editor.TextCapacity(), [&](std::string_view piece) { append(breaks.Put(piece)); });
                append(breaks.Finish());
            });
            if (!taken)
                throw Exception("Text too large");
        }
        editor.Origin = {report.Cut, report.Cut && length == 0};
        loaded = true;
    } catch (...) {
        // Every failure, of whatever kind, ends as the one message below.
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
        WriteWholeFile(fileName, text);
        saved = true;
    } catch (...) {
        // Every failure, of whatever kind, ends as the one message below.
    }
    ShowStatus(saved ? MsgChangesSaved() : MsgSaveFailed());
    return saved;
}
