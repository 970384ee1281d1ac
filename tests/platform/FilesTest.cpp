// The file services' tables that every system runs. Where a case differs by system (share modes against locks, the
// read-only attribute against mode bits, the separator of a Windows path), its row says so.
#include "platform/Files.h"
#include "platform/Exception.h"
#include "platform/ScopedOverride.h"
#include "tests/support/FileFaults.h"
#include "tests/support/FileText.h"
#include "tests/support/SecondProcess.h"
#include "tests/support/System.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string OldBytes = "127.0.0.1 localhost\r\n::1 localhost\r\n";
const std::string NewBytes = "# longer than before\r\n127.0.0.1 localhost\r\n10.0.0.1 printer\r\n";
const std::string LongContent = std::string(100000, 'x') + "\r\n";

bool Exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

String ReadText(const String& fileName) { return ReadFileText(fileName, std::size_t(1) << 30).Text; }

} // namespace

TEST(SystemPathTest, ConvertsTheEncodingAndKeepsEveryByte) {
    struct TCase {
        String Ansi;
        std::string System;
    } cases[] = {
        {"relative dir/ a b .txt", "relative dir/ a b .txt"},
        {"/home/user/a\\b.txt", "/home/user/a\\b.txt"},
        {"\xEA\xEE\xEF\xE8\xFF", "\xD0\xBA\xD0\xBE\xD0\xBF\xD0\xB8\xD1\x8F"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemPath(c.Ansi), c.System) << c.Ansi;
}

TEST(SystemPathTest, ReadsAWindowsPathAsThisSystemNamesIt) {
    // Linux reads "\" as the separator; Windows uses the path as it is.
    struct TCase {
        String Windows;
        String Linux;
    } cases[] = {
        {"\\Windows\\System32\\drivers\\etc\\hosts", "/Windows/System32/drivers/etc/hosts"},
        {"/mnt/c\\Windows\\System32\\drivers\\etc\\hosts", "/mnt/c/Windows/System32/drivers/etc/hosts"},
        {"C:\\Windows\\System32\\drivers\\etc\\hosts", "C:/Windows/System32/drivers/etc/hosts"},
        {"C:\\\\Windows\\hosts", "C://Windows/hosts"},
        {"relative dir/ a b .txt", "relative dir/ a b .txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowsPathToSystem(c.Windows), OnWindows ? c.Windows : c.Linux) << c.Windows;
}

TEST(ByteHashTest, TheSameBytesHashAlikeHoweverTheyAreCutAndAnyChangedByteTellsApart) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += static_cast<char>(i * 7 + i / 256);
    const auto hash = [](std::string_view text, std::size_t cut) {
        TByteHash hash;
        for (std::size_t at = 0; at < text.size(); at += cut)
            hash.Add(text.data() + at, std::min(cut, text.size() - at));
        return hash.Value();
    };
    const std::uint64_t whole = hash(bytes, bytes.size());
    for (std::size_t cut : {1, 3, 7, 8, 9, 31, 32, 33, 100})
        EXPECT_EQ(hash(bytes, cut), whole) << "pieces of " << cut;
    for (std::size_t at :
         {std::size_t(0), std::size_t(5), std::size_t(31), std::size_t(32), std::size_t(500), bytes.size() - 1}) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 1);
        EXPECT_NE(hash(changed, 7), whole) << "byte " << at;
    }
    // The count is part of the hash: trailing NULs are bytes too, and no bytes are not one NUL.
    EXPECT_NE(hash(bytes + '\0', 7), whole);
    EXPECT_NE(hash(std::string(1, '\0'), 1), hash("", 1));
    // Two words swapped between lanes.
    std::string swapped = bytes;
    std::swap_ranges(swapped.begin(), swapped.begin() + 8, swapped.begin() + 8);
    EXPECT_NE(hash(swapped, 64), whole);
}

TEST(ReadFileTextTest, ReadsEveryByteOtherThanNulUnchanged) {
    TTempDir dir;
    std::string bytes;
    for (int i = 1; i < 256; ++i)
        bytes += static_cast<char>(i);
    bytes += bytes;
    WriteBytes(dir.File("all"), bytes);
    EXPECT_EQ(ReadText(dir.File("all")), bytes);
    WriteBytes(dir.File("empty"), "");
    EXPECT_EQ(ReadText(dir.File("empty")), "");
    // A name in the code page reaches the file that the system spells in its own encoding.
    {
        std::ofstream out(std::filesystem::path(dir.Path()) / std::filesystem::path(u8"\u043A\u043E\u043F\u0438\u044F"),
                          std::ios::binary);
        out << "copy";
    }
    EXPECT_EQ(ReadText(dir.Path() + "/\xEA\xEE\xEF\xE8\xFF"), "copy");
}

TEST(ReadFileTextTest, KeepsTheBytesBeforeTheFirstNulAndTellsWhetherMoreFollowed) {
    struct TCase {
        const char* Name;
        std::string File;
        std::string Text;
        bool HasNul;
        bool Cut;
    } cases[] = {
        {"no NUL", "a\r\nb", "a\r\nb", false, false},
        {"text after a NUL", std::string("ab\0cd", 5), "ab", true, true},
        {"only NULs after the text", std::string("ab\0\0\0", 5), "ab", true, false},
        {"a NUL first", std::string("\0x", 2), "", true, true},
        {"UTF-16 with a byte-order mark",
         std::string("\xFF\xFE"
                     "1\0\r\0\n\0",
                     8),
         "\xFF\xFE"
         "1",
         true, true},
        {"a byte far beyond the first chunk", std::string("a\0", 2) + std::string(40 << 20, '\0') + "x", "a", true,
         true},
        {"NULs far beyond the first chunk", std::string("a\0", 2) + std::string(40 << 20, '\0'), "a", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        WriteBytes(dir.File("hosts"), c.File);
        const TFileText text = ReadFileText(dir.File("hosts"), 1000);
        EXPECT_EQ(text.Text, c.Text);
        EXPECT_EQ(text.HasNul, c.HasNul);
        EXPECT_EQ(text.Cut, c.Cut);
    }
}

TEST(ReadFileTextTest, SkipsTheHolesOfASparseFileAfterTheFirstNul) {
    // 16 GB of which only the first and, in one row, the last block hold data; the rest is a hole, which holds
    // only NULs and is never read. On Windows the holes are the ranges that FSCTL_QUERY_ALLOCATED_RANGES leaves
    // out of a sparse file: only real Windows on NTFS can tell them, and the test is skipped where the system
    // cannot, as under Wine.
    const std::uint64_t size = std::uint64_t(16) << 30;
    struct TCase {
        const char* Name;
        bool ByteNearTheEnd;
    } cases[] = {{"padded with NULs", false}, {"a byte near the end", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        if (!MakeSparseFile(path, size))
            GTEST_SKIP() << "this file system keeps no sparse files";
        WriteBytesAt(path, 0, std::string("127.0.0.1 localhost\r\n\0", 22));
        if (c.ByteNearTheEnd)
            WriteBytesAt(path, size - 10, "x");
        TFileFaults faults(TFileFaults::TDecide{});
        const TFileText text = ReadFileText(path, 1 << 20);
        EXPECT_EQ(text.Text, "127.0.0.1 localhost\r\n");
        EXPECT_TRUE(text.HasNul);
        EXPECT_EQ(text.Cut, c.ByteNearTheEnd);
        // A read of 1 MB at most before the NUL, and of the one data block near the end.
        EXPECT_LE(std::count_if(faults.Calls().begin(), faults.Calls().end(),
                                [](const TFileCall& call) { return call.Step == TFileStep::Read; }),
                  8);
    }
}

TEST(ReadFileTextTest, RefusesMoreBytesBeforeTheFirstNulThanTheLimit) {
    TTempDir dir;
    WriteBytes(dir.File("ten"), "0123456789");
    EXPECT_EQ(ReadFileText(dir.File("ten"), 10).Text, "0123456789");
    EXPECT_THROW(ReadFileText(dir.File("ten"), 9), EReadError);
    // Not "nul", which Windows takes for its null device in any folder.
    WriteBytes(dir.File("early-nul"), std::string("01234\0", 6) + std::string(100, 'x'));
    EXPECT_EQ(ReadFileText(dir.File("early-nul"), 10).Text, "01234");
}

TEST(ReadFileTextTest, RefusesWhatIsNotAnExistingRegularFile) {
    TTempDir dir;
    std::filesystem::create_directory(dir.File("folder"));
    const std::string paths[] = {
        dir.File("missing"),
        dir.File(OnWindows ? "no folder\\hosts" : "no folder/hosts"),
        dir.File("folder"),
        "",
        // The null device, as each system names it.
        OnWindows ? "NUL" : "/dev/null",
        dir.File("folder") + std::string(1, '\0') + "x",
    };
    for (const auto& path : paths)
        EXPECT_THROW(ReadText(path), EFOpenError) << path;
}

TEST(ReadFileTextTest, ReportsAFailingReadAsReadErrorWithItsErrorNumber) {
    TTempDir dir;
    WriteBytes(dir.File("hosts"), OldBytes);
    TFileFaults faults({{TFileStep::Read, 1, true}});
    try {
        ReadText(dir.File("hosts"));
        ADD_FAILURE() << "the read claimed success";
    } catch (const EReadError& error) {
        const auto read = std::find_if(faults.Calls().begin(), faults.Calls().end(),
                                       [](const TFileCall& call) { return call.Step == TFileStep::Read; });
        ASSERT_NE(read, faults.Calls().end());
        EXPECT_EQ(error.Code(), EverydayFault(*read).Code);
    }
}

TEST(WriteWholeFileTest, MakesTheBytesTheWholeFileCreatingItWhenMissing) {
    const struct {
        const char* Name;
        std::optional<std::string> Old;
        std::string New;
    } cases[] = {
        {"missing", std::nullopt, NewBytes},
        {"missing, empty text", std::nullopt, ""},
        {"growing", OldBytes, NewBytes},
        {"shrinking", NewBytes, OldBytes},
        {"emptied", OldBytes, ""},
        {"growing far", OldBytes, LongContent + LongContent},
        {"shrinking far", LongContent, NewBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        if (c.Old)
            WriteBytes(path, *c.Old);
        WriteWholeFile(path, c.New);
        EXPECT_EQ(ReadBytes(path), c.New);
        EXPECT_EQ(ReadFileText(path, 1 << 20).Text, c.New);
    }
}

TEST(WriteWholeFileTest, RefusesWhatIsNotARegularFileInAnExistingFolder) {
    TTempDir dir;
    std::filesystem::create_directory(dir.File("folder"));
    const std::string paths[] = {
        dir.File("folder"),
        dir.File(OnWindows ? "no folder\\hosts" : "no folder/hosts"),
        // The null device, as each system names it.
        OnWindows ? "NUL" : "/dev/null",
        dir.File("hosts") + std::string(1, '\0') + "x",
    };
    for (const auto& path : paths)
        EXPECT_THROW(WriteWholeFile(path, NewBytes), EFCreateError) << path;
    EXPECT_FALSE(Exists(dir.File("no folder")));
    EXPECT_FALSE(Exists(dir.File("hosts")));
}

TEST(WriteWholeFileTest, RefusesAFileThatNobodyMayWriteAlsoForRoot) {
    // No write permission: the mode bits on Linux, where root passes them otherwise; the read-only attribute on
    // Windows, which the run-time library sets for a mode without write bits.
    TTempDir dir;
    const std::string path = dir.File("hosts");
    WriteBytes(path, OldBytes);
    using std::filesystem::perms;
    std::filesystem::permissions(path, perms::owner_read | perms::group_read | perms::others_read);
    EXPECT_THROW(WriteWholeFile(path, NewBytes), EFCreateError);
    EXPECT_EQ(ReadBytes(path), OldBytes);
}

TEST(FileAttributeTest, ReadOnlyHiddenAndSystemRefuseASaveAndLeaveTheBytes) {
    // The system's own attributes on Windows; on Linux those that Wine and Samba keep in user.DOSATTRIB.
    const struct {
        const char* Name;
        std::uint32_t Attributes;
        bool Saved;
    } cases[] = {
        {"normal", 0, true},
        {"archive", 0x20, true},
        {"read-only", faReadOnly, false},
        {"hidden", faHidden, false},
        {"system", faSysFile, false},
        {"hidden and system", faHidden | faSysFile, false},
        {"hidden, system and archive", faHidden | faSysFile | 0x20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        WriteBytes(path, OldBytes);
        if (!SetWindowsAttributes(path, c.Attributes))
            GTEST_SKIP() << "this file system keeps no Windows attributes";
        if (c.Saved) {
            WriteWholeFile(path, NewBytes);
            EXPECT_EQ(ReadBytes(path), NewBytes);
        } else {
            EXPECT_THROW(WriteWholeFile(path, NewBytes), EFCreateError);
            EXPECT_EQ(ReadBytes(path), OldBytes);
            // The attributes stay as they were set (the system may add the archive bit of its own).
            const std::uint32_t refusing = faReadOnly | faHidden | faSysFile;
            EXPECT_EQ(WindowsAttributesOf(path) & refusing, c.Attributes & refusing);
        }
        SetWindowsAttributes(path, 0);
    }
}

TEST(FileAttributeTest, ParsesTheTextFormUpToTheFirstNul) {
    struct TCase {
        std::string Value;
        std::optional<std::uint32_t> Attributes;
    } cases[] = {
        {"0x2", 0x2u},
        {"0x26", 0x26u},
        {"0XaB", 0xABu},
        {std::string("0x22\0\x00\x04\x00\x04\x00", 10), 0x22u},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"22", std::nullopt},
        {"0x2g", std::nullopt},
        {"0x123456789", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDosAttrib(c.Value), c.Attributes) << testing::PrintToString(c.Value);
}

TEST(FileAttributeTest, ParsesTheFourByteLittleEndianForm) {
    struct TCase {
        std::string Value;
        std::optional<std::uint32_t> Attributes;
    } cases[] = {
        {std::string("\x06\x00\x00\x00", 4), 0x6u},
        {std::string("\x20\x01\x00\x80", 4), 0x80000120u},
        {std::string("\x06\x00\x00", 3), std::nullopt},
        {std::string("\x06\x00\x00\x00\x00", 5), std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseNtfsAttrib(c.Value), c.Attributes) << testing::PrintToString(c.Value);
}

TEST(FileSharingTest, ASecondProcessDecidesWhatLoadsAndSavesMayDo) {
    const struct {
        const char* Holder;
        THolding Holding;
        bool LoadWorks;
        /// Whether Linux holds a file that way: a whole-file lock of a reader cannot keep other readers out.
        bool OnLinux;
    } cases[] = {
        {"reading, sharing reading", THolding::ReadingSharingReading, true, true},
        {"reading, sharing reading and writing", THolding::ReadingSharingReadingAndWriting, true, true},
        {"reading, sharing nothing", THolding::ReadingSharingNothing, false, false},
        // On Linux a writer's lock keeps loads out whatever the writer would share.
        {"writing, sharing reading and writing", THolding::WritingSharingReadingAndWriting, false, true},
        {"writing, sharing nothing", THolding::WritingSharingNothing, false, true},
    };
    for (const auto& c : cases) {
        if (!OnWindows && !c.OnLinux)
            continue;
        SCOPED_TRACE(c.Holder);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        WriteBytes(path, OldBytes);
        {
            TFileHeldElsewhere holder(path, c.Holding);
            if (c.LoadWorks)
                EXPECT_EQ(ReadText(path), OldBytes);
            else
                EXPECT_THROW(ReadText(path), EFOpenError);
            // A save shares nothing, so that anybody who has the file open at all keeps it from saving.
            EXPECT_THROW(WriteWholeFile(path, NewBytes), EFCreateError);
        }
        // Read once the holder is gone, as on Windows it may keep out even this test's reading.
        EXPECT_EQ(ReadBytes(path), OldBytes);
        WriteWholeFile(path, NewBytes);
        EXPECT_EQ(ReadBytes(path), NewBytes);
    }
}

TEST(FileSharingTest, LoadsAndSavesHoldTheFileOnlyWhileTheyRun) {
    TTempDir dir;
    const std::string path = dir.File("hosts");
    WriteWholeFile(path, OldBytes);
    EXPECT_EQ(ReadText(path), OldBytes);
    // A second process can take the whole file for writing again.
    EXPECT_NO_THROW(TFileHeldElsewhere(path, THolding::WritingSharingNothing));
}

TEST(LoadFaultTest, EachStepThatFailsMakesTheLoadFailOrNotAsItsRowSays) {
    using enum TFileStep;
    enum TEnd { Loaded, OpenFailed, ReadFailed };
    const struct {
        const char* Name;
        std::vector<TFileFault> Faults;
        TEnd End;
    } cases[] = {
        {"the open fails", {{Open}}, OpenFailed},
        {"the file cannot be looked at", {{Inspect}}, OpenFailed},
        {"the first read fails", {{Read}}, ReadFailed},
        {"a read after the first fails", {{Read, 2}}, ReadFailed},
        {"every read moves one byte", {{Read, 1, true, TFaultEffect::Short}}, Loaded},
        {"every close fails", {{Close, 1, true}}, Loaded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        WriteBytes(path, OldBytes);
        TEnd end = Loaded;
        String text;
        {
            TFileFaults faults(c.Faults);
            try {
                text = ReadText(path);
            } catch (const EFOpenError&) {
                end = OpenFailed;
            } catch (const EReadError&) {
                end = ReadFailed;
            }
        }
        EXPECT_EQ(end, c.End);
        if (c.End == Loaded) {
            EXPECT_EQ(text, OldBytes);
        }
        // A failed load closed the file: a writer that shares nothing can have it.
        EXPECT_NO_THROW(TFileHeldElsewhere(path, THolding::WritingSharingNothing));
    }
}

// ---------------------------------------------------------------------------------------------
// Faults: the save with calls of its steps failing, on each system through its own calls.

namespace {

/// How a save ended.
enum class TEnd { Saved, Refused, Failed, Damaged };

const char* EndName(TEnd end) {
    static const char* const names[] = {"saved", "refused", "failed", "damaged"};
    return names[static_cast<int>(end)];
}

/// The save over a file of the case, made afresh, with the faults; the calls that it made.
struct TSaveRun {
    TEnd End = TEnd::Saved;
    int Code = 0;
    std::optional<std::string> Content;
    std::vector<TFileCall> Calls;
    /// The first fault given that the file services do not go on from.
    std::optional<TSystemFault> FirstFailure;

    bool Threw() const { return End != TEnd::Saved; }
};

TSaveRun RunSave(const std::optional<std::string>& old, const std::string& bytes, TFileFaults::TDecide decide) {
    TTempDir dir;
    const std::string path = dir.File("hosts");
    if (old)
        WriteBytes(path, *old);
    TSaveRun run;
    {
        TFileFaults faults([&](std::size_t index, const TFileCall& call) -> std::optional<TSystemFault> {
            auto fault = decide ? decide(index, call) : std::nullopt;
            if (fault && !fault->GoesOn && !run.FirstFailure)
                run.FirstFailure = fault;
            return fault;
        });
        try {
            WriteWholeFile(path, bytes);
        } catch (const EFileDamaged& error) {
            run.End = TEnd::Damaged;
            run.Code = error.Code();
        } catch (const EWriteError& error) {
            run.End = TEnd::Failed;
            run.Code = error.Code();
        } catch (const EFCreateError& error) {
            run.End = TEnd::Refused;
            run.Code = error.Code();
        }
        run.Calls = faults.Calls();
    }
    if (Exists(path))
        run.Content = ReadBytes(path);
    return run;
}

struct TSaveCase {
    const char* Name;
    std::optional<std::string> Old;
    std::string New;
};

const TSaveCase SaveCases[] = {
    {"a longer text over a file", OldBytes, LongContent},
    {"a shorter text over a file", LongContent, OldBytes},
    {"a new file", std::nullopt, LongContent},
};

/// What a save left: how it ended, and whether the file holds the new bytes or what it held (the old bytes, or no
/// file where there was none).
struct TOutcome {
    TEnd End;
    bool New;
};

constexpr TOutcome Saved{TEnd::Saved, true}, Refused{TEnd::Refused, false}, Failed{TEnd::Failed, false};
/// A save where the volume cannot tell its free space.
constexpr TOutcome SpaceUnknown = OnWindows ? Saved : Refused;

} // namespace

TEST(SaveFaultTest, EachStepThatFailsLeavesWhatItsRowSays) {
    using enum TFileStep;
    const struct {
        const char* Name;
        std::vector<TFileFault> Faults;
        /// Over a longer text, over a shorter one, and where no file was.
        TOutcome Outcomes[3];
    } cases[] = {
        {"the open fails", {{Open}}, {Refused, Refused, Refused}},
        {"the file cannot be looked at", {{Inspect}}, {Refused, Refused, Refused}},
        {"the old bytes cannot be read", {{Read}}, {Refused, Refused, Saved}},
        // As on a file system whose reads end before the size that it reports: the bytes beyond are unknown.
        {"a read of the old bytes ends before the file's size",
         {{Read, 1, false, TFaultEffect::EndsEarly}},
         {Refused, Refused, Saved}},
        {"every read of the old bytes ends before the file's size",
         {{Read, 1, true, TFaultEffect::EndsEarly}},
         {Refused, Refused, Saved}},
        // Windows asks again by the name as given, and then leaves a full volume to the reservation and the write.
        {"the free space cannot be told", {{Space}}, {SpaceUnknown, SpaceUnknown, SpaceUnknown}},
        {"the free space cannot be told by any call", {{Space, 1, true}}, {SpaceUnknown, SpaceUnknown, SpaceUnknown}},
        // Only growth is reserved.
        {"the reservation fails", {{Reserve}}, {Refused, Saved, Refused}},
        {"the file system cannot reserve", {{Reserve, 1, false, TFaultEffect::Unsupported}}, {Saved, Saved, Saved}},
        {"the first write fails", {{Write}}, {Failed, Failed, Failed}},
        {"the first write moves one byte", {{Write, 1, false, TFaultEffect::Short}}, {Saved, Saved, Saved}},
        {"a write after one that moved a byte fails",
         {{Write, 1, false, TFaultEffect::Short}, {Write, 2}},
         {Failed, Failed, Failed}},
        {"truncation fails", {{Truncate}}, {Failed, Failed, Failed}},
        {"the flush fails", {{Flush}}, {Failed, Failed, Failed}},
        {"the flush fails, and so does the write that puts the old bytes back",
         {{Flush}, {Write, 2}},
         {{TEnd::Damaged, true}, {TEnd::Damaged, true}, Failed}},
        // The old bytes are back, but whether they reached the disk is unknown.
        {"every flush fails", {{Flush, 1, true}}, {{TEnd::Damaged, false}, {TEnd::Damaged, false}, Failed}},
        {"the flush fails, and the file made cannot be removed",
         {{Flush}, {Remove, 1, true}},
         {Failed, Failed, {TEnd::Damaged, true}}},
        {"every close fails", {{Close, 1, true}}, {Saved, Saved, Saved}},
        // The old tail is cut only once the new bytes are on disk, so that until then the old bytes that the new
        // ones overwrote are all it takes to put the file back.
        {"truncation fails, and so does every later one",
         {{Truncate, 1, true}},
         {{TEnd::Damaged, true}, Failed, Failed}},
        {"truncation fails, and so does the flush after putting the old bytes back",
         {{Truncate}, {Flush, 2}},
         {{TEnd::Damaged, false}, {TEnd::Damaged, false}, Failed}},
        {"truncation fails, and so does the write that puts the old bytes back",
         {{Truncate}, {Write, 2}},
         {{TEnd::Damaged, true}, {TEnd::Damaged, true}, Failed}},
        // The file holds the new bytes alone by then, on disk since the first flush.
        {"the flush after the cut fails", {{Flush, 2}}, {Saved, Saved, Saved}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (std::size_t k = 0; k < std::size(SaveCases); ++k) {
            const TSaveCase& save = SaveCases[k];
            SCOPED_TRACE(save.Name);
            const TOutcome expected = c.Outcomes[k];
            const TSaveRun run = RunSave(save.Old, save.New, DescribedFaults(c.Faults));
            EXPECT_STREQ(EndName(run.End), EndName(expected.End));
            EXPECT_EQ(run.Content, expected.New ? std::optional<std::string>(save.New) : save.Old);
            if (run.Threw()) {
                ASSERT_TRUE(run.FirstFailure);
                EXPECT_EQ(run.Code, run.FirstFailure->Reported());
            }
            // Every check comes before the first byte changes.
            if (expected.End == TEnd::Refused) {
                EXPECT_TRUE(std::none_of(run.Calls.begin(), run.Calls.end(),
                                         [](const TFileCall& call) { return call.Step == TFileStep::Write; }));
            }
        }
    }
}

TEST(SaveFaultTest, AWriterThatTakesNoLockBetweenTheCompareAndTheFirstWriteLeavesTheNewBytesWhole) {
    if (OnWindows)
        GTEST_SKIP() << "the save's share mode keeps every writer out";
    // Pieces of 1 MB: the new text differs from the old in the second of three, so that the others are neither kept
    // nor written where nothing else writes the file.
    const std::string old(3 << 20, 'o');
    std::string changed = old;
    changed[(1 << 20) + 100] = 'n';
    const struct {
        const char* Name;
        /// What it writes at the start, and whether it cuts the file to that.
        std::string Text;
        bool Shorter;
        void Write(const std::string& path) const {
            if (Shorter)
                WriteBytes(path, Text);
            else
                WriteBytesAt(path, 0, Text);
        }
    } writers[] = {
        {"rewrites its start in place, its size kept", "other" + std::string((1 << 20) - 5, 'o'), false},
        {"writes a shorter text, as cat new > hosts does", std::string(3 << 19, 'x'), true},
        {"writes a longer text over it", std::string(5 << 20, 'x'), false},
    };
    // When the writer comes: at the first call after a read of the old bytes that is not itself a read, which is
    // the last thing that the save does before its first write; after the first piece, during the compare; or
    // once the save has asked for the free space, which it does for the old size that it saw.
    enum class TWhen { AfterCompare, DuringCompare, AtSpace };
    const struct {
        const char* Name;
        TWhen When;
        /// Whether it writes at every compare, so that no compare sees the file that the write meets.
        bool Every;
    } moments[] = {
        {"between the compare and the first write", TWhen::AfterCompare, false},
        {"during the compare", TWhen::DuringCompare, false},
        {"between every compare and the write after it", TWhen::AfterCompare, true},
        {"once the free space was asked for", TWhen::AtSpace, false},
    };
    for (const auto& writer : writers)
        for (const auto& moment : moments) {
            SCOPED_TRACE(std::string(writer.Name) + ", " + moment.Name);
            TTempDir dir;
            const std::string path = dir.File("hosts");
            WriteBytes(path, old);
            // A write a moment later moves the times even where the clock ticks coarsely.
            std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(1));
            bool refused = false;
            bool read = false;
            int reads = 0;
            int written = 0;
            {
                TFileFaults faults([&](std::size_t, const TFileCall& call) -> std::optional<TSystemFault> {
                    if (call.Step == TFileStep::Write)
                        read = false;
                    const bool isRead = call.Step == TFileStep::Read;
                    const bool now = moment.When == TWhen::DuringCompare ? isRead && ++reads == 2
                                     : moment.When == TWhen::AtSpace     ? call.Step == TFileStep::Space
                                                                         : read && !isRead;
                    if (isRead)
                        read = true;
                    if (now && (written == 0 || moment.Every) && written < 10) {
                        ++written;
                        read = false;
                        writer.Write(path);
                    }
                    return std::nullopt;
                });
                try {
                    WriteWholeFile(path, changed);
                } catch (const EFCreateError&) {
                    refused = true;
                }
            }
            EXPECT_GE(written, 1);
            // A compare that the writer cut short refuses the save before any write, and the writer's text stays.
            const bool cutShort = moment.When == TWhen::DuringCompare && writer.Shorter;
            EXPECT_EQ(refused, cutShort);
            const std::string now = ReadBytes(path);
            EXPECT_TRUE(now == (cutShort ? writer.Text : changed))
                << "the file holds " << now.size() << " bytes of another text";
        }
}

TEST(SaveFaultTest, AnyOneFailingCallLeavesTheNewBytesOrTheOldOnes) {
    // The long text is written in pieces, each sent on to the disk as the next one is written.
    TScopedOverride piece(WriteBackPiece, LongContent.size() / 3);
    for (const auto& c : SaveCases) {
        SCOPED_TRACE(c.Name);
        const TSaveRun clean = RunSave(c.Old, c.New, nullptr);
        ASSERT_FALSE(clean.Threw());
        ASSERT_GT(clean.Calls.size(), 3u);
        for (std::size_t k = 0; k < clean.Calls.size(); ++k) {
            for (const TSystemFault& fault : FaultsOf(clean.Calls[k])) {
                SCOPED_TRACE("call " + std::to_string(k) + ", " + CallName(clean.Calls[k]) + ": " + Describe(fault));
                const TSaveRun run = RunSave(c.Old, c.New, [&](std::size_t index, const TFileCall&) {
                    return index == k ? std::optional<TSystemFault>(fault) : std::nullopt;
                });
                EXPECT_NE(run.End, TEnd::Damaged);
                if (run.Threw()) {
                    // A file made here that another copy took first is that copy's to write.
                    const bool heldElsewhere = !c.Old && fault.LeavesMadeFile;
                    EXPECT_EQ(run.Content, heldElsewhere ? std::optional<std::string>("") : c.Old);
                    EXPECT_EQ(run.Code, fault.Reported());
                } else {
                    EXPECT_EQ(run.Content, c.New);
                }
                // An interrupted call is made again, a short transfer goes on, and what the file system cannot do
                // is done without.
                if (fault.GoesOn) {
                    EXPECT_FALSE(run.Threw());
                }
            }
        }
    }
}

TEST(SaveFaultTest, WhenEveryCallFailsFromSomePointOnTheSaveSaysWhatIsLeft) {
    TScopedOverride piece(WriteBackPiece, LongContent.size() / 3);
    for (const auto& c : SaveCases) {
        SCOPED_TRACE(c.Name);
        const TSaveRun clean = RunSave(c.Old, c.New, nullptr);
        const auto isWrite = [](const TFileCall& call) { return call.Step == TFileStep::Write; };
        const auto firstWrite = std::find_if(clean.Calls.begin(), clean.Calls.end(), isWrite) - clean.Calls.begin();
        // The last flush makes lasting the cut of the old tail, after the new bytes were flushed.
        const auto lastFlush = std::find_if(clean.Calls.rbegin(), clean.Calls.rend(),
                                            [](const TFileCall& call) { return call.Step == TFileStep::Flush; })
                                   .base() -
                               clean.Calls.begin() - 1;
        for (std::size_t k = 0; k < clean.Calls.size(); ++k) {
            SCOPED_TRACE("from call " + std::to_string(k) + ", " + CallName(clean.Calls[k]));
            const TSaveRun run = RunSave(c.Old, c.New, [&](std::size_t index, const TFileCall& call) {
                return index >= k ? std::optional<TSystemFault>(EverydayFault(call)) : std::nullopt;
            });
            if (static_cast<std::ptrdiff_t>(k) >= lastFlush) {
                // Only the flush after the cut failed, or closing: the new bytes were on disk already, and the file
                // holds them alone.
                EXPECT_FALSE(run.Threw());
                EXPECT_EQ(run.Content, c.New);
                continue;
            }
            EXPECT_TRUE(run.Threw());
            EXPECT_EQ(run.Code, EverydayFault(clean.Calls[k]).Reported());
            // The save calls the file damaged exactly when the name no longer holds what it held: an old file
            // that bytes were written to, or a file made here that could not be removed.
            EXPECT_EQ(run.End == TEnd::Damaged, run.Content != c.Old);
            if (c.Old) {
                EXPECT_EQ(run.End == TEnd::Damaged, static_cast<std::ptrdiff_t>(k) > firstWrite);
            }
        }
    }
}

TEST(SavedBytesTest, ASaveOfTheBytesThatTheFileHoldsWritesNothingSoThatNoFailingWriteCanStopIt) {
    TTempDir dir;
    const std::string path = dir.File("hosts");
    for (const std::string& bytes : {OldBytes, LongContent}) {
        SCOPED_TRACE(bytes.size());
        WriteBytes(path, bytes);
        TFileFaults faults({{TFileStep::Write, 1, true}});
        EXPECT_NO_THROW(WriteWholeFile(path, bytes));
        EXPECT_TRUE(std::none_of(faults.Calls().begin(), faults.Calls().end(),
                                 [](const TFileCall& call) { return call.Step == TFileStep::Write; }));
        EXPECT_EQ(ReadBytes(path), bytes);
    }
}

// Pieces of 1 MB: a text that changes the first and the third of three is written, and put back, in two runs.
TEST(SavedBytesTest, AFailedSaveThatChangedPiecesApartPutsEachOneBack) {
    using enum TFileStep;
    const std::string old(3 << 20, 'o');
    std::string changed = old;
    changed[100] = 'n';
    changed[(2 << 20) + 100] = 'n';
    enum class TEnd { Failed, Damaged };
    const struct {
        const char* Name;
        std::vector<TFileFault> Faults;
        TEnd End;
        bool New;
    } cases[] = {
        {"the flush fails", {{Flush}}, TEnd::Failed, false},
        {"the write of the second run fails", {{Write, 2}}, TEnd::Failed, false},
        {"the flush fails, and so does putting the first piece back", {{Flush}, {Write, 3}}, TEnd::Damaged, true},
        {"the flush fails, and so does putting the second piece back", {{Flush}, {Write, 4}}, TEnd::Damaged, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        WriteBytes(path, old);
        TFileFaults faults(c.Faults);
        if (c.End == TEnd::Damaged) {
            EXPECT_THROW(WriteWholeFile(path, changed), EFileDamaged);
        } else {
            EXPECT_THROW(WriteWholeFile(path, changed), EWriteError);
        }
        EXPECT_TRUE(ReadBytes(path) == (c.New ? changed : old));
    }
}

TEST(FailedSaveTest, ChangesNoByteWhenTheReservationFails) {
    TTempDir dir;
    const std::string path = dir.File("hosts");
    WriteBytes(path, OldBytes);
    TFileFaults faults({{TFileStep::Reserve}, {TFileStep::Write, 1, true}});
    EXPECT_THROW(WriteWholeFile(path, LongContent), EFCreateError);
    EXPECT_TRUE(std::none_of(faults.Calls().begin(), faults.Calls().end(),
                             [](const TFileCall& call) { return call.Step == TFileStep::Write; }));
    EXPECT_EQ(ReadBytes(path), OldBytes);
}

TEST(FailedSaveTest, GoesOnWithoutReservationWhereTheFileSystemCannotReserve) {
    TTempDir dir;
    const std::string path = dir.File("hosts");
    WriteBytes(path, OldBytes);
    TFileFaults faults({{TFileStep::Reserve, 1, true, TFaultEffect::Unsupported}});
    WriteWholeFile(path, LongContent);
    EXPECT_EQ(ReadBytes(path), LongContent);
    EXPECT_TRUE(std::any_of(faults.Calls().begin(), faults.Calls().end(),
                            [](const TFileCall& call) { return call.Step == TFileStep::Reserve; }));
}
