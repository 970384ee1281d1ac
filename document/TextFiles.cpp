#include "document/TextFiles.h"

#include "document/DocumentViews.h"
#include "document/HostsLocation.h"
#include "document/StatusMessages.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Memory.h"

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

namespace {

bool CutText = false;

TEditorText& Editor() {
    if (TEditorText* editor = BoundEditor())
        return *editor;
    throw Exception("No editor");
}

/// The name as the file services take it: in the hosts path "\" separates folders, as on the system the path is
/// built for; any other name, such as one chosen in a dialog, stands exactly as given.
String FileNameOnThisSystem(const String& fileName) {
    return fileName == GetHostsFileName() ? WindowsPathToSystem(fileName) : fileName;
}

} // namespace

bool LoadFileToMemo(const String& fileName) {
    bool loaded = false;
    try {
        TEditorText& editor = Editor();
        // The editor holds no NUL: the file's text ends at the first one.
        TFileText file = ReadFileText(FileNameOnThisSystem(fileName), editor.TextCapacity());
        String text = NormaliseLineBreaks(std::move(file.Text), IsAnsiLeadByte);
        // Equal text is left alone, so that the caret and the scroll position stay; a file with a NUL equals no
        // editor text.
        if ((file.HasNul || !editor.TextEquals(text)) && !editor.SetText(text))
            throw Exception("Text too large");
        CutText = file.Cut;
        loaded = true;
    } catch (...) {
        // Every failure, of whatever kind, ends as the one message below.
    }
    ShowStatus(loaded ? MsgFileOpened() : MsgOpenFailed());
    return loaded;
}

bool MemoTextIsCut() { return CutText; }

bool SaveMemoToFile(const String& fileName) {
    bool saved = false;
    try {
        // Most hosts files are ASCII, which the editor keeps as it is: they are written from its own buffer.
        String storage;
        WriteWholeFile(FileNameOnThisSystem(fileName), Editor().TextBytes(storage));
        saved = true;
    } catch (...) {
        // Every failure, of whatever kind, ends as the one message below.
    }
    ShowStatus(saved ? MsgChangesSaved() : MsgSaveFailed());
    return saved;
}
