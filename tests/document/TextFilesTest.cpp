#include "document/TextFiles.h"
#include "document/HostsLocation.h"
#include "document/StatusMessages.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Environment.h"
#include "platform/FileCalls.h"
#include "platform/Files.h"
#include "tests/document/FakeViews.h"
#include "tests/support/FileFaults.h"
#include "tests/support/SecondProcess.h"
#include "tests/support/System.h"
#include "tests/support/TempDir.h"
#include "tests/support/Utf16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

/// Counts the bytes that the file services read from the system while it lives, and runs AtEnd whenever a read finds
/// the end of a file.
class TReadCounter {
public:
    TReadCounter() {
#ifdef _WIN32
        FileCalls().ReadFile = [this, real = FileCalls().ReadFile](HANDLE file, LPVOID buffer, DWORD count,
                                                                   LPDWORD done, LPOVERLAPPED at) {
            if (Instead) {
                const std::uint64_t offset = at ? (std::uint64_t(at->OffsetHigh) << 32) | at->Offset : 0;
                if (auto got = Instead(offset)) {
                    if (done)
                        *done = static_cast<DWORD>(*got);
                    return TRUE;
                }
            }
            const BOOL ok = real(file, buffer, count, done, at);
            FRead += ok && done ? *done : 0;
            if (ok && done && *done != 0 && AfterRead)
                AfterRead();
            // A read at an offset past the end fails with ERROR_HANDLE_EOF.
            const bool atEnd = ok ? done && *done == 0 : GetLastError() == ERROR_HANDLE_EOF;
            if (atEnd && count != 0 && AtEnd) {
                const DWORD error = GetLastError();
                AtEnd();
                SetLastError(error);
            }
            return ok;
        };
#else
        FileCalls().PRead = [this, real = FileCalls().PRead](int fd, void* buffer, size_t count, off_t offset) {
            if (Instead)
                if (auto got = Instead(static_cast<std::uint64_t>(offset)))
                    return static_cast<ssize_t>(*got);
            ssize_t got = real(fd, buffer, count, offset);
            FRead += got > 0 ? static_cast<std::size_t>(got) : 0;
            if (got > 0 && AfterRead)
                AfterRead();
            if (got == 0 && count != 0 && AtEnd)
                AtEnd();
            return got;
        };
#endif
    }
    std::function<void()> AtEnd;
    /// Runs after every read that moved bytes.
    std::function<void()> AfterRead;
    /// Where it gives a count, a read at that offset moves that many bytes instead, without reaching the file.
    std::function<std::optional<std::size_t>(std::uint64_t offset)> Instead;
    std::size_t Read() const { return FRead; }

private:
    TScopedOverride<TFileCalls> FRestore{FileCalls()};
    std::size_t FRead = 0;
};

/// A file mapped shared and written through the mapping, every page of it dirtied at once: later writes to pages
/// that are still dirty move neither the file's size nor its times, as a writer's through such a mapping do.
class TSharedMapping {
public:
    explicit TSharedMapping(const std::string& path) : FPath(path) {
#ifndef _WIN32
        const int fd = ::open(path.c_str(), O_RDWR);
        struct stat status {};
        if (fd < 0 || ::fstat(fd, &status) != 0)
            throw std::runtime_error("cannot open " + path);
        FSize = static_cast<std::size_t>(status.st_size);
        void* bytes = ::mmap(nullptr, FSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (bytes == MAP_FAILED)
            throw std::runtime_error("cannot map " + path);
        FBytes = static_cast<char*>(bytes);
        // Through a volatile pointer, so that writing each page's first byte as it stands is not left out.
        volatile char* const pages = FBytes;
        for (std::size_t at = 0; at < FSize; at += 4096)
            pages[at] = pages[at];
#endif
    }
    ~TSharedMapping() {
#ifndef _WIN32
        if (FBytes)
            ::munmap(FBytes, FSize);
#endif
    }
    TSharedMapping(const TSharedMapping&) = delete;
    TSharedMapping& operator=(const TSharedMapping&) = delete;

    /// Writes bytes over the file's start through the mapping, as many as it has room for.
    void Write(const std::string& bytes) {
        // On Windows the load's share mode keeps every writer out.
        if (!FBytes)
            throw std::runtime_error("no shared mapping of " + FPath);
        std::memcpy(FBytes, bytes.data(), std::min(bytes.size(), FSize));
    }

private:
    std::string FPath;
    char* FBytes = nullptr;
    std::size_t FSize = 0;
};

String HighBytes() {
    String bytes;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

/// A run of size bytes of filler whose last bytes are tail.
String FilledUpTo(std::size_t size, char filler, const String& tail) { return String(size - 1, filler) + tail; }

class TextFilesTest : public testing::Test {
protected:
    TFakeViews Views;
    TTempDir Dir;

    String Stamped(const String& message) const { return "[9:05:07] " + message; }
};

} // namespace

TEST(NormaliseLineBreaksTest, MakesEveryLineBreakCrLf) {
    struct TCase {
        String In;
        String Out;
    } cases[] = {
        {"", ""},
        {"one line", "one line"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\rb\r", "a\r\nb\r\n"},
        {"\r", "\r\n"},
        {"\n\r", "\r\n\r\n"},
        {"\r\r\n", "\r\n\r\n"},
        {"\n\n\r\r", "\r\n\r\n\r\n\r\n"},
        {"x\r\n\ny", "x\r\n\r\ny"},
        {HighBytes() + "\n" + HighBytes(), HighBytes() + "\r\n" + HighBytes()},
        {String("a\0\nb", 4), String("a\0\r\nb", 5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormaliseLineBreaks(c.In), c.Out) << testing::PrintToString(c.In);
}

TEST(NormaliseLineBreaksTest, NoByteOfTheCodePageTakesTheBreakAfterItAsItsOwn) {
    // Windows-1251 has no two-byte characters, so a break after any byte is a break.
    for (int byte = 1; byte < 0x100; ++byte) {
        if (byte == '\r' || byte == '\n')
            continue;
        const String before(1, static_cast<char>(byte));
        for (const char* lineBreak : {"\n", "\r", "\r\n"})
            EXPECT_EQ(NormaliseLineBreaks(before + lineBreak + before), before + "\r\n" + before)
                << byte << " " << testing::PrintToString(std::string(lineBreak));
    }
}

TEST_F(TextFilesTest, LoadPutsTheTextInTheEditorAndSaveWritesItBack) {
    struct TCase {
        const char* Name;
        String File;
        String Editor;
        String Saved;
    } cases[] = {
        {"CR LF comes back byte for byte", "a\r\nb\r\n", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"LF becomes CR LF", "a\nb\n", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"CR becomes CR LF", "a\rb", "a\r\nb", "a\r\nb"},
        {"no break after the last line stays so", "a\r\nb", "a\r\nb", "a\r\nb"},
        {"every high byte unchanged", HighBytes() + "\r\n", HighBytes() + "\r\n", HighBytes() + "\r\n"},
        {"an empty file empties the editor", "", "", ""},
        {"only the bytes before a NUL", String("ab\r\n\0\xFF\xFE", 7), "ab\r\n", "ab\r\n"},
        {"UTF-16 shows its first byte", String("h\0o\0s\0", 6), "h", "h"},
        // A read hands the text on 1 MB at a time.
        {"CR LF across the end of a read stays one break", FilledUpTo(1 << 20, 'x', "\r\ny"),
         FilledUpTo(1 << 20, 'x', "\r\ny"), FilledUpTo(1 << 20, 'x', "\r\ny")},
        {"a lone CR at the end of a read", FilledUpTo(1 << 20, 'x', "\ry"), FilledUpTo(1 << 20, 'x', "\r\ny"),
         FilledUpTo(1 << 20, 'x', "\r\ny")},
        {"a NUL after the first read", FilledUpTo(3 << 19, 'x', String("\nz\0w", 4)), FilledUpTo(3 << 19, 'x', "\r\nz"),
         FilledUpTo(3 << 19, 'x', "\r\nz")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Views.Editor.Text = "old text";
        WriteBytes(Dir.File("in"), c.File);
        EXPECT_TRUE(LoadFileToMemo(Dir.File("in")));
        EXPECT_EQ(Views.Editor.Text, c.Editor);
        EXPECT_EQ(Views.Status.Text, Stamped(MsgFileOpened()));

        EXPECT_TRUE(SaveMemoToFile(Dir.File("out")));
        EXPECT_EQ(ReadBytes(Dir.File("out")), c.Saved);
        EXPECT_EQ(Views.Status.Text, Stamped(MsgChangesSaved()));
        EXPECT_EQ(Views.Editor.Text, c.Editor);
    }
}

TEST(LineBreakStreamTest, GivesTheWholeTextsBreaksWhereverThePiecesEnd) {
    const String texts[] = {"a\r\nb\rc\n\r\r\n",    "\r\r\r",        "\n\r\n\r",
                            "\x81\r\n\x81\n\r\x81", "x\x9F\r\r\xE0", "\x01\r\r\x01\r\x02"};
    for (const String& text : texts)
        for (std::size_t first = 0; first <= text.size(); ++first)
            for (std::size_t second = first; second <= text.size(); ++second) {
                TLineBreakStream stream;
                String out;
                for (std::string_view piece :
                     {std::string_view(text).substr(0, first), std::string_view(text).substr(first, second - first),
                      std::string_view(text).substr(second)})
                    for (std::string_view part : stream.Put(piece))
                        out.append(part);
                out.append(stream.Finish());
                EXPECT_EQ(out, NormaliseLineBreaks(text))
                    << testing::PrintToString(text) << " cut at " << first << " and " << second;
            }
}

TEST(LineBreakStreamTest, PutsACrBeforeEveryLfOfATextWithoutCrWhereverItsLinesEnd) {
    // Lines of every length around the sixteen bytes that the text is looked at in, so that an LF falls at each
    // place of a block, first and last included, and runs of LF alone; the last line with and without its LF.
    for (std::size_t length = 0; length <= 40; ++length)
        for (const bool lastEnded : {false, true}) {
            String text, expected;
            for (int line = 0; line < 5; ++line) {
                const String bytes = String(length, static_cast<char>('a' + line)) + "\xE9";
                text += bytes;
                expected += bytes;
                if (line < 4 || lastEnded) {
                    text += '\n';
                    expected += "\r\n";
                }
            }
            EXPECT_EQ(NormaliseLineBreaks(text), expected) << length;
            for (std::size_t cut = 0; cut <= text.size(); cut += 7) {
                TLineBreakStream stream;
                String out;
                for (std::string_view piece :
                     {std::string_view(text).substr(0, cut), std::string_view(text).substr(cut)})
                    for (std::string_view part : stream.Put(piece))
                        out.append(part);
                out.append(stream.Finish());
                EXPECT_EQ(out, expected) << length << " cut at " << cut;
            }
        }
}

namespace {

/// Lines of a hosts file, LF-ended, size bytes in all, each naming its number with the tag.
String HostsLines(const char* tag, std::size_t size) {
    String text;
    char line[64];
    for (int i = 0; text.size() < size; ++i)
        text.append(line,
                    static_cast<std::size_t>(std::snprintf(line, sizeof line, "0.0.0.0 %s-%07d.example\n", tag, i)));
    text.resize(size);
    return text;
}

} // namespace

TEST_F(TextFilesTest, ALoadNeverShowsAFileThatAnotherProgramChangedWhileItReadAsThatFilesText) {
    // Three reads of 1 MB each and a bit: a change in the middle of a pass lands between two of its reads.
    const std::size_t size = (3 << 20) + 100;
    const String before = HostsLines("old", size);
    // A writer through a shared mapping whose pages it dirtied before the load: writes to dirty pages move
    // neither the size nor the times, and only the bytes tell. (Where another program flushes every file
    // meanwhile, as sync does, the pages are clean again and the next write moves the times after all.)
    std::unique_ptr<TSharedMapping> mapping;
    struct TChange {
        const char* Name;
        std::function<void(const std::string&)> Make;
        std::function<void(const std::string&)> Prepare = nullptr;
    } changes[] = {
        {"is rewritten through a shared mapping, its size and times kept",
         [&](const std::string&) { mapping->Write(HostsLines("new", size)); },
         [&](const std::string& path) { mapping = std::make_unique<TSharedMapping>(path); }},
        {"grows",
         [](const std::string& path) {
             std::ofstream out(path, std::ios::binary | std::ios::app);
             if (!(out << "\n10.0.0.1 x\n").flush())
                 throw std::runtime_error("cannot append to " + path);
         }},
        {"shrinks", [&](const std::string& path) { std::filesystem::resize_file(path, size / 2); }},
        {"is truncated to nothing", [](const std::string& path) { std::filesystem::resize_file(path, 0); }},
        {"is rewritten in place, as cat new > hosts does",
         [&](const std::string& path) { WriteBytes(path, HostsLines("new", size)); }},
        {"is replaced by rename",
         [&](const std::string& path) {
             WriteBytes(path + ".new", HostsLines("new", size));
             std::filesystem::rename(path + ".new", path);
         }},
    };
    // When the change comes: after this many reads, the end of the file counted as one; each pass reads four pieces.
    struct TWhen {
        const char* Name;
        String Editor;
        int Reads;
    } whens[] = {
        {"during the first of two passes", "old", 1},
        {"between the two passes", "old", 5},
        {"during the second pass", "old", 6},
        {"during the pass that builds an empty editor's text", "", 1},
        {"at the end of the pass that builds an empty editor's text", "", 5},
        {"during the pass that checks an empty editor's text", "", 6},
    };
    for (const auto& when : whens)
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(change.Name) + ", " + when.Name);
            const std::string path = Dir.File("hosts");
            WriteBytes(path, before);
            Views.Editor.Text = when.Editor;
            Views.Editor.CapacityAsks = 0;
            mapping.reset();
            if (change.Prepare)
                change.Prepare(path);
            bool changed = false;
            bool loaded = false;
            int reads = 0;
            {
                TReadCounter counter;
                auto count = [&] {
                    if (++reads != when.Reads || changed)
                        return;
                    try {
                        change.Make(path);
                        changed = true;
                    } catch (const std::runtime_error&) {
                        // On Windows the load's share mode keeps the writer out.
                    }
                };
                counter.AfterRead = count;
                counter.AtEnd = count;
                loaded = LoadFileToMemo(path);
            }
            EXPECT_EQ(changed, !OnWindows);
            // The editor holds the text of the file as it stands now, never a mix of before and after. A file found
            // empty after it changed is taken for one that is being written anew, and the editor keeps its text.
            const String now = ReadBytes(path);
            const bool emptied = changed && now.empty();
            EXPECT_EQ(loaded, !emptied);
            EXPECT_TRUE(Views.Editor.Text == (emptied ? when.Editor : NormaliseLineBreaks(now)))
                << "the editor holds " << Views.Editor.Text.size() << " bytes";
            EXPECT_EQ(Views.Status.Text, Stamped(emptied ? MsgOpenFailed() : MsgFileOpened()));
            // However many times the file is read, the load asks what the editor holds once.
            EXPECT_EQ(Views.Editor.CapacityAsks, 1);
        }
}

TEST_F(TextFilesTest, ALoadWhoseReadsEndBeforeTheFilesSizeFailsAndKeepsTheEditor) {
    // As a file system does whose reads end before the size that it reports.
    const String bytes = HostsLines("old", (2 << 20) + 10);
    WriteBytes(Dir.File("hosts"), bytes);
    struct TCase {
        const char* Name;
        int EarlyEnds;
        bool Loaded;
    } cases[] = {{"once", 1, true}, {"every time", 1000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const String& editor : {String("kept"), String()}) {
            Views.Editor.Text = editor;
            int ends = 0;
            TReadCounter counter;
            counter.Instead = [&](std::uint64_t offset) -> std::optional<std::size_t> {
                if (offset >= (1 << 20) && ends < c.EarlyEnds) {
                    ++ends;
                    return 0;
                }
                return std::nullopt;
            };
            EXPECT_EQ(LoadFileToMemo(Dir.File("hosts")), c.Loaded);
            EXPECT_TRUE(Views.Editor.Text == (c.Loaded ? NormaliseLineBreaks(bytes) : editor));
            EXPECT_EQ(Views.Status.Text, Stamped(c.Loaded ? MsgFileOpened() : MsgOpenFailed()));
        }
    }
}

TEST_F(TextFilesTest, ALoadOfAFileThatKeepsChangingFailsAfterAFewTriesAndKeepsTheEditor) {
    if (OnWindows)
        GTEST_SKIP() << "the load's share mode keeps every writer out";
    const std::string path = Dir.File("hosts");
    WriteBytes(path, HostsLines("old", (2 << 20) + 10));
    for (const String& editor : {String("kept"), String()}) {
        Views.Editor.Text = editor;
        int rewrites = 0;
        TReadCounter counter;
        counter.AtEnd = [&] { WriteBytes(path, HostsLines(++rewrites % 2 ? "new" : "old", (2 << 20) + 10)); };
        EXPECT_FALSE(LoadFileToMemo(path));
        EXPECT_EQ(Views.Editor.Text, editor);
        EXPECT_EQ(Views.Status.Text, Stamped(MsgOpenFailed()));
        // Each try reads the file twice, and gives the writer a moment before the next.
        EXPECT_LE(rewrites, 10);
    }
}

TEST_F(TextFilesTest, ALoadThatMeetsAWriterWaitsLongerBeforeEachNewTryAndLoadsOnceTheWriterIsDone) {
    if (OnWindows)
        GTEST_SKIP() << "the load's share mode keeps every writer out";
    const std::string path = Dir.File("hosts");
    const String done = HostsLines("done", (2 << 20) + 10);
    for (const String& editor : {String("kept"), String()}) {
        SCOPED_TRACE(editor);
        WriteBytes(path, HostsLines("old", (2 << 20) + 10));
        Views.Editor.Text = editor;
        // A writer at work for the load's first four tries, as one that rewrites a large file is for tens of ms;
        // each of its texts has a size of its own, so that every try sees the change at its first reading's end.
        int tries = 0;
        std::vector<int> waits;
        TScopedOverride pause(PauseInUse());
        PauseInUse() = [&](int milliseconds) { waits.push_back(milliseconds); };
        TReadCounter counter;
        counter.AtEnd = [&] {
            if (++tries <= 4)
                WriteBytes(path, tries == 4 ? done : HostsLines("new", (2 << 20) + 10 + tries));
        };
        EXPECT_TRUE(LoadFileToMemo(path));
        EXPECT_TRUE(Views.Editor.Text == NormaliseLineBreaks(done));
        EXPECT_EQ(Views.Status.Text, Stamped(MsgFileOpened()));
        // A wait before every try but the first, each of tens of ms and longer than the one before.
        ASSERT_EQ(waits.size(), 4u);
        for (std::size_t k = 0; k < waits.size(); ++k) {
            EXPECT_GE(waits[k], 10);
            EXPECT_LE(waits[k], 100);
            if (k > 0) {
                EXPECT_GT(waits[k], waits[k - 1]);
            }
        }
    }
}

TEST_F(TextFilesTest, ALoadReadsTheFileTwiceAndSamplesItsStartOnlyForAnEmptyEditor) {
    // An empty editor equals no file that has bytes, so there is nothing to compare before the text is built; the
    // second reading then only tells whether the bytes stayed the same. A text might equal the file's.
    const String bytes = HostsLines("old", (2 << 20) + 10);
    WriteBytes(Dir.File("hosts"), bytes);
    struct TCase {
        String Editor;
        std::size_t Reads;
        /// The start that tells the share of breaks to mend, and so the editor's size, and the last byte, which
        /// tells that no NUL tail follows the text.
        std::size_t Sample;
    } cases[] = {{"", 2, (64 << 10) + 1}, {"old", 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Editor);
        Views.Editor.Text = c.Editor;
        TReadCounter counter;
        EXPECT_TRUE(LoadFileToMemo(Dir.File("hosts")));
        EXPECT_EQ(counter.Read(), c.Reads * bytes.size() + c.Sample);
        EXPECT_TRUE(Views.Editor.Text == NormaliseLineBreaks(bytes));
    }
}

TEST_F(TextFilesTest, LoadKeepsEditorUntouchedWhenTextIsEqual) {
    Views.Editor.Text = "a\r\nb";
    WriteBytes(Dir.File("hosts"), "a\nb");
    EXPECT_TRUE(LoadFileToMemo(Dir.File("hosts")));
    EXPECT_EQ(Views.Editor.Sets, 0);
    EXPECT_EQ(Views.Status.Text, Stamped(MsgFileOpened()));

    // The comparison sees the whole file, NUL and all, so the cut text is set again.
    WriteBytes(Dir.File("hosts"), String("a\nb\0c", 5));
    EXPECT_TRUE(LoadFileToMemo(Dir.File("hosts")));
    EXPECT_EQ(Views.Editor.Sets, 1);
    EXPECT_EQ(Views.Editor.Text, "a\r\nb");
}

TEST_F(TextFilesTest, FailedLoadKeepsTheEditorText) {
    std::filesystem::create_directory(Dir.File("folder"));
    WriteBytes(Dir.File("big"), String(100, 'x'));
    Views.Editor.Capacity = 99;
    for (const auto& path : {Dir.File("missing"), Dir.File("no folder/hosts"), Dir.File("folder"), Dir.File("big")}) {
        SCOPED_TRACE(path);
        Views.Editor.Text = "kept";
        Views.Status.Text.clear();
        EXPECT_FALSE(LoadFileToMemo(path));
        EXPECT_EQ(Views.Editor.Text, "kept");
        EXPECT_EQ(Views.Status.Text, Stamped(MsgOpenFailed()));
    }
}

TEST_F(TextFilesTest, NoFailureOfAnyKindEscapesALoad) {
    WriteBytes(Dir.File("hosts"), "text");
    Views.Editor.Text = "kept";
    Views.Editor.OnSet = [] { throw std::bad_alloc(); };
    EXPECT_FALSE(LoadFileToMemo(Dir.File("hosts")));
    Views.Editor.OnSet = [] { throw 42; };
    EXPECT_FALSE(LoadFileToMemo(Dir.File("hosts")));
    EXPECT_EQ(Views.Editor.Text, "kept");
    EXPECT_EQ(Views.Status.Text, Stamped(MsgOpenFailed()));
}

TEST_F(TextFilesTest, WithoutAnEditorLoadAndSaveFail) {
    TScopedOverride noEditor(DocumentViews(), {nullptr, &Views.Status});
    WriteBytes(Dir.File("hosts"), "text");
    EXPECT_FALSE(LoadFileToMemo(Dir.File("hosts")));
    EXPECT_FALSE(SaveMemoToFile(Dir.File("hosts")));
    EXPECT_EQ(ReadBytes(Dir.File("hosts")), "text");
    EXPECT_EQ(Views.Status.Text, Stamped(MsgSaveFailed()));
}

TEST_F(TextFilesTest, SaveOfAnEmptyEditorMakesAnEmptyFile) {
    WriteBytes(Dir.File("hosts"), "old\r\n");
    Views.Editor.Text = "";
    EXPECT_TRUE(SaveMemoToFile(Dir.File("hosts")));
    EXPECT_EQ(std::filesystem::file_size(Dir.File("hosts")), 0u);
}

TEST_F(TextFilesTest, FailedSaveLeavesFileAndEditorAsTheyWere) {
    WriteBytes(Dir.File("hosts"), "old\r\n");
    // Read-only for everybody: no write bit on Linux, the read-only attribute on Windows.
    std::filesystem::permissions(Dir.File("hosts"), std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::others_read);
    std::filesystem::create_directory(Dir.File("folder"));
    Views.Editor.Text = "new\r\n";
    for (const auto& path : {Dir.File("hosts"), Dir.File("folder"), Dir.File("no folder/copy")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(SaveMemoToFile(path));
        EXPECT_EQ(Views.Status.Text, Stamped(MsgSaveFailed()));
    }
    EXPECT_EQ(ReadBytes(Dir.File("hosts")), "old\r\n");
    EXPECT_EQ(Views.Editor.Text, "new\r\n");
    EXPECT_EQ(Views.Editor.Sets, 0);
}

TEST_F(TextFilesTest, ALoadFailsAndKeepsTheEditorWhileASecondProcessHoldsTheFileAgainstReading) {
    const String fileBytes = "127.0.0.1 localhost\r\n";
    const String editorText = "10.0.0.1 printer\r\n";
    const struct {
        const char* Holder;
        std::optional<THolding> Holding;
        bool Loaded;
        /// Whether Linux holds a file that way: a whole-file lock of a reader cannot keep other readers out.
        bool OnLinux;
    } cases[] = {
        {"none", std::nullopt, true, true},
        {"reading, sharing nothing", THolding::ReadingSharingNothing, false, false},
        // On Linux a writer's lock keeps loads out whatever the writer would share.
        {"writing, sharing reading", THolding::WritingSharingReading, false, true},
        {"reading, sharing reading", THolding::ReadingSharingReading, true, true},
    };
    for (const auto& c : cases) {
        if (!OnWindows && !c.OnLinux)
            continue;
        SCOPED_TRACE(c.Holder);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        WriteBytes(path, fileBytes);
        Views.Editor.Text = editorText;
        {
            std::unique_ptr<TFileHeldElsewhere> holder;
            if (c.Holding)
                holder = std::make_unique<TFileHeldElsewhere>(path, *c.Holding);
            EXPECT_EQ(LoadFileToMemo(path), c.Loaded);
        }
        EXPECT_EQ(Views.Editor.Text, c.Loaded ? fileBytes : editorText);
        EXPECT_EQ(Views.Status.Text, Stamped(c.Loaded ? MsgFileOpened() : MsgOpenFailed()));
    }
}

TEST_F(TextFilesTest, ASaveOverAHiddenSystemOrReadOnlyFileFailsAndLeavesItsBytes) {
    // The system's own attributes on Windows; on Linux those that Wine and Samba keep in user.DOSATTRIB.
    const String fileBytes = "127.0.0.1 localhost\r\n";
    for (const std::uint32_t attributes : {faReadOnly, faHidden, faSysFile}) {
        SCOPED_TRACE(attributes);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        WriteBytes(path, fileBytes);
        if (!SetWindowsAttributes(path, attributes))
            GTEST_SKIP() << "this file system keeps no Windows attributes";
        Views.Editor.Text = "10.0.0.1 printer\r\n";
        EXPECT_FALSE(SaveMemoToFile(path));
        EXPECT_EQ(Views.Status.Text, Stamped(MsgSaveFailed()));
        EXPECT_EQ(ReadBytes(path), fileBytes);
        SetWindowsAttributes(path, 0);
    }
}

TEST_F(TextFilesTest, ALoadTellsWhetherItCutTextOffAtANulUntilTheNextLoad) {
    struct TCase {
        const char* Name;
        String File;
        bool Cut;
    } cases[] = {
        {"text after the NUL", String("a\r\n\0b", 5), true},
        {"UTF-16",
         String("\xFF\xFE"
                "1\0\r\0\n\0",
                8),
         true},
        {"nothing but NULs after it, as after a crash", String("a\r\n\0\0\0", 6), false},
        {"no NUL", "a\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(Dir.File("hosts"), "plain");
        ASSERT_TRUE(LoadFileToMemo(Dir.File("hosts")));
        WriteBytes(Dir.File("in"), c.File);
        ASSERT_TRUE(LoadFileToMemo(Dir.File("in")));
        EXPECT_EQ(Views.Editor.Origin.Cut, c.Cut);
        // A failed load leaves the editor's text, and so what is known of it.
        EXPECT_FALSE(LoadFileToMemo(Dir.File("missing")));
        EXPECT_EQ(Views.Editor.Origin.Cut, c.Cut);
    }
    ASSERT_TRUE(LoadFileToMemo(Dir.File("hosts")));
    EXPECT_FALSE(Views.Editor.Origin.Cut);
}

TEST_F(TextFilesTest, ALoadOfAHugeSparseFileReadsItsDataAndSkipsItsHoles) {
    // On Windows the holes are the ranges that FSCTL_QUERY_ALLOCATED_RANGES leaves out of a sparse file: only real
    // Windows on NTFS can tell them, and the test is skipped where the system cannot, as under Wine.
    const std::uint64_t size = std::uint64_t(16) << 30;
    struct TCase {
        const char* Name;
        bool ByteNearTheEnd;
    } cases[] = {{"padded with NULs", false}, {"a byte near the end", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const String& editor : {String("old"), String()}) {
            const std::string path = Dir.File("sparse");
            if (!MakeSparseFile(path, size))
                GTEST_SKIP() << "this file system keeps no sparse files";
            WriteBytesAt(path, 0, std::string("127.0.0.1 localhost\n\0", 21));
            if (c.ByteNearTheEnd)
                WriteBytesAt(path, size - 10, "x");
            Views.Editor.Text = editor;
            TReadCounter counter;
            EXPECT_TRUE(LoadFileToMemo(path));
            EXPECT_EQ(Views.Editor.Text, "127.0.0.1 localhost\r\n");
            EXPECT_EQ(Views.Editor.Origin.Cut, c.ByteNearTheEnd);
            // Two passes of the first block and the one near the end at most.
            EXPECT_LE(counter.Read(), std::size_t(4) << 20);
        }
    }
}

TEST_F(TextFilesTest, ALoadOfAnEndlessFileOfNoSizeStopsOnceItHasReadWhatTheEditorHolds) {
    if (OnWindows)
        GTEST_SKIP() << "Windows has no proc file system";
    // The page map of a process gives 8 bytes for every page of its address space: NULs first, for the pages
    // never mapped, and so many of them that a read to the end would go on for hours.
    Views.Editor.Capacity = 8 << 20;
    Views.Editor.Text = "old";
    TReadCounter counter;
    EXPECT_TRUE(LoadFileToMemo("/proc/self/pagemap"));
    EXPECT_EQ(Views.Editor.Text, "");
    EXPECT_TRUE(Views.Editor.Origin.Cut);
    // Each of the two passes reads what the editor holds, and a piece more.
    EXPECT_LE(counter.Read(), 2 * (Views.Editor.Capacity + (1 << 20)));
}

TEST_F(TextFilesTest, ALoadStopsReadingOnceTheTextIsMoreThanTheEditorHolds) {
    WriteBytes(Dir.File("big"), String(8 << 20, 'x'));
    Views.Editor.Capacity = 1000;
    Views.Editor.Text = "kept";
    TReadCounter counter;
    EXPECT_FALSE(LoadFileToMemo(Dir.File("big")));
    EXPECT_LE(counter.Read(), 1001u);
    EXPECT_EQ(Views.Editor.Text, "kept");
    EXPECT_EQ(Views.Status.Text, Stamped(MsgOpenFailed()));
}

// On Linux only the hosts path reads "\" as a folder separator, as on the system the path is built for; any other
// name is a name of this system, where a backslash is a character like any other. On Windows every name does.
TEST_F(TextFilesTest, TheHostsPathReadsBackslashAsAFolderSeparatorAndOtherNamesAsTheSystemDoes) {
    TScopedOverride environment{EnvironmentInUse(), TEnvironment({"SystemDrive=" + Dir.Path()})};
    std::filesystem::create_directories(Dir.File("Windows/System32/drivers/etc"));
    WriteBytes(Dir.File("Windows/System32/drivers/etc/hosts"), "hosts");
    ASSERT_TRUE(LoadFileToMemo(GetHostsFileName()));
    EXPECT_EQ(Views.Editor.Text, "hosts");

    // On Windows "a\b" names b in a folder a, which is not there.
    EXPECT_EQ(SaveMemoToFile(Dir.File("a\\b")), !OnWindows);
    if (!OnWindows) {
        EXPECT_EQ(ReadBytes(Dir.File("a\\b")), "hosts");
    }
    EXPECT_FALSE(std::filesystem::exists(Dir.File("a/b")));
    EXPECT_EQ(LoadFileToMemo(Dir.File("Windows\\System32\\drivers\\etc\\hosts")), OnWindows);
}

namespace {

/// Why the start-up load of the hosts file failed.
enum class TLoadFailure { HeldByAnotherProgram, Unreadable, MoreThanTheEditorHolds, Missing };
/// What the user did between that load and the save.
enum class TUserAction {
    Nothing,
    Typed,
    TypedThenDeletedIt,
    OpenedAnEmptyCopy,
    OpenedACopyThenDeletedItsText,
    TriedToOpenAMissingCopy
};
/// What the hosts file is when the save comes.
enum class TFileAtSave { HoldsEntries, Empty, Missing };

} // namespace

// After a failed load the user never saw the hosts file's text: an empty editor saved over it would take away every
// entry, whatever was typed and taken out again meanwhile. A text that is not empty, or a load that worked since,
// makes the save as it was.
TEST(HostsSaveAfterAFailedLoadTest, AnEmptyTextIsNotSavedOverAHostsFileThatHoldsEntriesUntilALoadSucceeds) {
    const String entries = "127.0.0.1 localhost\r\n10.0.0.1 printer\r\n";
    const struct {
        TLoadFailure Why;
        TUserAction Did;
        TFileAtSave File;
        bool Writes;
    } cases[] = {
        {TLoadFailure::HeldByAnotherProgram, TUserAction::Nothing, TFileAtSave::HoldsEntries, false},
        {TLoadFailure::Unreadable, TUserAction::Nothing, TFileAtSave::HoldsEntries, false},
        {TLoadFailure::MoreThanTheEditorHolds, TUserAction::Nothing, TFileAtSave::HoldsEntries, false},
        // A drive that was not ready at the start.
        {TLoadFailure::Missing, TUserAction::Nothing, TFileAtSave::HoldsEntries, false},
        {TLoadFailure::Missing, TUserAction::Nothing, TFileAtSave::Missing, true},
        {TLoadFailure::Unreadable, TUserAction::Nothing, TFileAtSave::Empty, true},
        {TLoadFailure::HeldByAnotherProgram, TUserAction::Typed, TFileAtSave::HoldsEntries, true},
        {TLoadFailure::Unreadable, TUserAction::TypedThenDeletedIt, TFileAtSave::HoldsEntries, false},
        {TLoadFailure::HeldByAnotherProgram, TUserAction::TypedThenDeletedIt, TFileAtSave::HoldsEntries, false},
        {TLoadFailure::Missing, TUserAction::TypedThenDeletedIt, TFileAtSave::Missing, true},
        {TLoadFailure::Unreadable, TUserAction::OpenedAnEmptyCopy, TFileAtSave::HoldsEntries, true},
        {TLoadFailure::HeldByAnotherProgram, TUserAction::OpenedACopyThenDeletedItsText, TFileAtSave::HoldsEntries,
         true},
        // A load of another name that fails leaves what is known of the hosts path.
        {TLoadFailure::HeldByAnotherProgram, TUserAction::TriedToOpenAMissingCopy, TFileAtSave::HoldsEntries, false},
        {TLoadFailure::Missing, TUserAction::Typed, TFileAtSave::Missing, true},
    };
    for (const auto& c : cases) {
        static const char* const why[] = {"held by another program", "unreadable", "more than the editor holds",
                                          "missing"};
        static const char* const did[] = {"nothing",
                                          "typed",
                                          "typed, then deleted it",
                                          "opened an empty copy",
                                          "opened a copy, then deleted its text",
                                          "tried to open a missing copy"};
        static const char* const file[] = {"holds entries", "empty", "missing"};
        SCOPED_TRACE(testing::Message() << "load: " << why[int(c.Why)] << "; user: " << did[int(c.Did)]
                                        << "; file at the save: " << file[int(c.File)]);
        TTempDir drive;
        TScopedOverride environment{EnvironmentInUse(), TEnvironment({"SystemDrive=" + drive.Path()})};
        std::filesystem::create_directories(drive.File("Windows/System32/drivers/etc"));
        const std::string hosts = drive.File("Windows/System32/drivers/etc/hosts");
        if (c.Why != TLoadFailure::Missing)
            WriteBytes(hosts, entries);
        TFakeViews views;
        {
            std::unique_ptr<TFileHeldElsewhere> holder;
            std::unique_ptr<TFileFaults> faults;
            if (c.Why == TLoadFailure::HeldByAnotherProgram)
                holder = std::make_unique<TFileHeldElsewhere>(hosts, THolding::WritingSharingReading);
            if (c.Why == TLoadFailure::Unreadable)
                faults = std::make_unique<TFileFaults>(std::vector<TFileFault>{{TFileStep::Read}});
            if (c.Why == TLoadFailure::MoreThanTheEditorHolds)
                views.Editor.Capacity = 8;
            ASSERT_FALSE(LoadFileToMemo(GetHostsFileName()));
            views.Editor.Capacity = std::string::npos;
        }
        ASSERT_EQ(views.Editor.Text, "");
        switch (c.Did) {
        case TUserAction::Nothing:
            break;
        case TUserAction::Typed:
            views.Editor.Edit("10.0.0.2 nas\r\n");
            break;
        case TUserAction::TypedThenDeletedIt:
            views.Editor.Edit("1");
            views.Editor.Edit("");
            break;
        case TUserAction::OpenedAnEmptyCopy:
            WriteBytes(drive.File("copy"), "");
            ASSERT_TRUE(LoadFileToMemo(drive.File("copy")));
            break;
        case TUserAction::OpenedACopyThenDeletedItsText:
            WriteBytes(drive.File("copy"), "10.0.0.3 copy\r\n");
            ASSERT_TRUE(LoadFileToMemo(drive.File("copy")));
            views.Editor.Edit("", true);
            break;
        case TUserAction::TriedToOpenAMissingCopy:
            ASSERT_FALSE(LoadFileToMemo(drive.File("missing")));
            break;
        }
        if (c.File == TFileAtSave::HoldsEntries)
            WriteBytes(hosts, entries);
        if (c.File == TFileAtSave::Empty)
            WriteBytes(hosts, "");
        if (c.File == TFileAtSave::Missing)
            std::filesystem::remove(hosts);
        const String text = views.Editor.Text;

        EXPECT_EQ(SaveMemoToFile(GetHostsFileName()), c.Writes);
        EXPECT_EQ(views.Status.Text, "[9:05:07] " + (c.Writes ? MsgChangesSaved() : MsgSaveFailed()));
        if (c.Writes) {
            EXPECT_EQ(ReadBytes(hosts), text);
        } else {
            EXPECT_EQ(ReadBytes(hosts), entries);
        }
        // The rule guards the hosts file alone: a copy of the empty editor is written as ever.
        EXPECT_TRUE(SaveMemoToFile(drive.File("backup")));
        EXPECT_EQ(ReadBytes(drive.File("backup")), text);
    }
}

// The hosts file is known by its identity, however a name reaches it: a fragment cut at a NUL, or the empty editor
// that a failed load left, would replace the file's text as much through another spelling of its path, a linked
// folder or a second name as through the hosts path itself. Any other file takes the editor's text as ever.
TEST(HostsIdentityTest, TheGuardsKnowTheHostsFileWhateverNameReachesIt) {
    const std::string utf16("\xFF\xFE"
                            "1\0\r\0\n\0",
                            8);
    const struct {
        const char* Name;
        /// The name saved, given the drive.
        std::function<std::string(const TTempDir&)> Saved;
        bool IsHosts;
    } names[] = {
        {"the hosts path", [](const TTempDir&) { return GetHostsFileName(); }, true},
        {"its folder, then a dot", [](const TTempDir& d) { return d.File("Windows/System32/drivers/etc/./hosts"); },
         true},
        {"a doubled separator", [](const TTempDir& d) { return d.File("Windows/System32//drivers/etc/hosts"); }, true},
        {"back up from a folder below",
         [](const TTempDir& d) { return d.File("Windows/System32/drivers/../drivers/etc/hosts"); }, true},
        {"a linked folder",
         [](const TTempDir& d) {
             std::error_code error;
             std::filesystem::create_directory_symlink(d.File("Windows/System32/drivers/etc"), d.File("alias"), error);
             // Windows makes symbolic links only for those who hold the right to, or in developer mode.
             return error ? std::string() : d.File("alias/hosts");
         },
         true},
        {"a second name of the file",
         [](const TTempDir& d) {
             std::filesystem::create_hard_link(d.File("Windows/System32/drivers/etc/hosts"), d.File("second"));
             return d.File("second");
         },
         true},
        {"another file", [](const TTempDir& d) { return d.File("copy"); }, false},
    };
    const struct {
        const char* Name;
        /// The hosts file as the load finds it, and whether the load fails on it.
        std::string Bytes;
        bool LoadFails;
    } guards[] = {
        {"a text cut at a NUL", utf16, false},
        {"an empty editor left by a failed load", "127.0.0.1 localhost\r\n", true},
    };
    for (const auto& guard : guards)
        for (const auto& name : names) {
            SCOPED_TRACE(testing::Message() << guard.Name << "; saved as " << name.Name);
            TTempDir drive;
            TScopedOverride environment{EnvironmentInUse(), TEnvironment({"SystemDrive=" + drive.Path()})};
            std::filesystem::create_directories(drive.File("Windows/System32/drivers/etc"));
            const std::string hosts = drive.File("Windows/System32/drivers/etc/hosts");
            WriteBytes(hosts, guard.Bytes);
            TFakeViews views;
            if (guard.LoadFails)
                views.Editor.Capacity = 4;
            // The load goes by the name saved too, so that the failed load is known by the file's identity as well.
            const std::string saved = name.Saved(drive);
            if (saved.empty())
                continue;
            ASSERT_EQ(LoadFileToMemo(name.IsHosts ? saved : GetHostsFileName()), !guard.LoadFails);
            views.Editor.Capacity = std::string::npos;
            const String text = views.Editor.Text;
            EXPECT_EQ(SaveMemoToFile(saved), !name.IsHosts);
            EXPECT_EQ(views.Status.Text, "[9:05:07] " + (name.IsHosts ? MsgSaveFailed() : MsgChangesSaved()));
            EXPECT_EQ(ReadBytes(hosts), guard.Bytes);
            if (!name.IsHosts) {
                EXPECT_EQ(ReadBytes(saved), text);
            }
        }
}

// The process takes its copy of the environment when it starts, so on Linux each row runs in a child started with
// the value. Wine gives every new process its own SystemDrive, so there the row takes the value as the startup copy
// converts it (EnvironmentTest shows that the copy does so). A name that the code page cannot spell fails the load
// and the save before any system call sees it: a '?' in its place would reach another file, which on Linux may exist.
TEST(HostsPathTest, ASystemDriveThatTheCodePageCannotSpellFailsTheLoadAndTheSaveAndReachesNoFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* Name;
        /// The folder's name in UTF-8, or none where it is no text at all.
        std::optional<std::string> Folder;
        /// The name as the system spells it where it is no text: a byte that UTF-8 never has, a lone surrogate.
        std::string LinuxBytes;
        std::u16string WindowsUnits;
        bool Reachable;
    } cases[] = {
        {"CJK", "日本", "", u"", false},
        {"not UTF-8", std::nullopt, "\xFF", u"\xD800", false},
        {"Cyrillic", "Папка", "", u"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string hostsTail = "/Windows/System32/drivers/etc/hosts";
        // The intended file, where the system can name it, and on Linux the file that '?' would reach.
        std::optional<std::string> intended;
        if (c.Folder)
            intended = dir.File(*c.Folder) + hostsTail;
        else if (!OnWindows)
            intended = dir.File(c.LinuxBytes) + hostsTail;
        if (intended) {
            std::filesystem::create_directories(std::filesystem::u8path(*intended).parent_path());
            WriteBytes(*intended, "intended\r\n");
        }
        const std::string substitute = dir.File(c.Folder ? "??" : "?") + hostsTail;
        if (!OnWindows) {
            std::filesystem::create_directories(std::filesystem::path(substitute).parent_path());
            WriteBytes(substitute, "another file\r\n");
        }
        auto loadAndSave = [&] {
            TFakeViews views;
            TFileFaults calls(TFileFaults::TDecide{});
            bool sound = LoadFileToMemo(GetHostsFileName()) == c.Reachable;
            sound = sound && views.Editor.Text == (c.Reachable ? "intended\r\n" : "");
            sound = sound && views.Status.Text == "[9:05:07] " + (c.Reachable ? MsgFileOpened() : MsgOpenFailed());
            views.Editor.Text = "saved\r\n";
            sound = sound && SaveMemoToFile(GetHostsFileName()) == c.Reachable;
            sound = sound && views.Status.Text == "[9:05:07] " + (c.Reachable ? MsgChangesSaved() : MsgSaveFailed());
            return sound && (c.Reachable || calls.Calls().empty());
        };
#ifdef _WIN32
        const std::u16string value =
            Utf8ToUtf16(dir.Path() + "/") + (c.Folder ? Utf8ToUtf16(*c.Folder) : c.WindowsUnits);
        TScopedOverride environment{EnvironmentInUse(), TEnvironment({Utf16ToAnsiName(u"SystemDrive=" + value)})};
        EXPECT_TRUE(loadAndSave());
#else
        const char* const old = std::getenv("SystemDrive");
        const std::optional<std::string> restore = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("SystemDrive", (dir.Path() + "/" + (c.Folder ? *c.Folder : c.LinuxBytes)).c_str(), 1);
        EXPECT_EXIT(
            {
                const bool sound = loadAndSave();
                // The child's own copy of the folder, made on its way here, goes with it.
                std::filesystem::remove_all(dir.Path());
                std::exit(sound ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
        if (restore)
            setenv("SystemDrive", restore->c_str(), 1);
        else
            unsetenv("SystemDrive");
#endif
        if (intended) {
            EXPECT_EQ(ReadBytes(*intended), c.Reachable ? "saved\r\n" : "intended\r\n");
        }
        if (!OnWindows) {
            EXPECT_EQ(ReadBytes(substitute), "another file\r\n");
        }
    }
}

#ifndef _WIN32
// Root's save of the hosts path follows the drive as the user set it, and below it no link that root did not make:
// on a Windows drive mounted for the desktop user, the user owns every folder of the path.
TEST_F(TextFilesTest, RootsSaveOfTheHostsPathFollowsNoLinkOfTheDrivesOwnerBelowTheDrive) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root is refused a link; this test runs as another user";
    const uid_t owner = 4141;
    const std::string mount = Dir.File("mount"), etc = mount + "/Windows/System32/drivers/etc";
    const std::string rootOnly = Dir.File("root-only");
    std::filesystem::create_directories(etc);
    std::filesystem::create_directory(rootOnly);
    for (std::string folder = etc; folder.size() >= mount.size();
         folder = std::filesystem::path(folder).parent_path().string())
        ASSERT_EQ(lchown(folder.c_str(), owner, owner), 0);
    WriteBytes(etc + "/hosts", "127.0.0.1 localhost\r\n");
    // The drive itself is a link of the user's, which the user set as SystemDrive.
    ASSERT_EQ(symlink(mount.c_str(), Dir.File("c").c_str()), 0);
    ASSERT_EQ(lchown(Dir.File("c").c_str(), owner, owner), 0);
    TScopedOverride environment{EnvironmentInUse(), TEnvironment({"SystemDrive=" + Dir.File("c")})};
    Views.Editor.Text = "10.0.0.1 printer\r\n";
    ASSERT_TRUE(SaveMemoToFile(GetHostsFileName()));
    EXPECT_EQ(ReadBytes(etc + "/hosts"), "10.0.0.1 printer\r\n");

    std::filesystem::rename(etc, etc + ".old");
    ASSERT_EQ(symlink(rootOnly.c_str(), etc.c_str()), 0);
    ASSERT_EQ(lchown(etc.c_str(), owner, owner), 0);
    EXPECT_FALSE(SaveMemoToFile(GetHostsFileName()));
    EXPECT_EQ(Views.Status.Text, Stamped(MsgSaveFailed()));
    EXPECT_TRUE(std::filesystem::is_empty(rootOnly));
}
#endif
