/*
 * Checks what the log and the journal leave on disk: repeated lines folded into a count, and
 * rotation that bounds the size. Each test writes into a temporary directory, closes the file and
 * then reads it back. Echo, open file and size limit are static Log settings, so the tests put
 * them back when done.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/BoundedFile.h"
#include "platform/core/Log.h"
#include "platform/services/Journal.h"
#include "support/TempDir.h"

namespace wy {
namespace {

std::vector<std::string> FileLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(LogFile, ALineSaidEveryFrameIsWrittenOnceThenCountedWhenAnotherComes) {
    test::TempDir dir("log");
    const auto file = dir.path() / "log.txt";
    Log::SetEcho(false);
    ASSERT_TRUE(Log::OpenFile(file));
    LogCapture heard;
    for (int frame = 0; frame < 500; ++frame) Log::Debug("<color=red>ARM DOWN</color>");
    Log::Debug("arm up");
    Log::Debug("arm up");
    Log::Debug("<color=red>ARM DOWN</color>");
    // An empty path closes the file, so its content is complete before it is read.
    Log::OpenFile({});
    Log::SetEcho(true);

    // Of the 500 equal lines the first is written at once, and the other 499 become a count when
    // "arm up" arrives.
    EXPECT_EQ(FileLines(file),
              (std::vector<std::string>{
                  "<color=red>ARM DOWN</color>", "(the line above was repeated 499 more times)", "arm up",
                  "(the line above was repeated 1 more time)", "<color=red>ARM DOWN</color>"}));
    EXPECT_EQ(heard.Count("ARM DOWN"), 501) << "listeners still hear every line";
}

TEST(LogFile, LogAndJournalRotateAtTheirLimitAndKeepAtMostTwoFiles) {
    test::TempDir dir("rotate");
    const auto log = dir.path() / "log.txt";
    Log::SetEcho(false);
    Log::SetFileLimit(4096);
    ASSERT_TRUE(Log::OpenFile(log));
    // Each line takes nearly 50 bytes, so 2000 of them are far over the limit of 4096 and force
    // many rotations.
    for (int i = 0; i < 2000; ++i) Log::Debug("line " + std::to_string(i) + std::string(40, '.'));
    Log::OpenFile({});
    Log::SetFileLimit(0);
    Log::SetEcho(true);

    ASSERT_TRUE(Journal::Open(dir.path(), 4096));
    for (int i = 0; i < 2000; ++i) Journal::Append("kit", "LogEvent", {{"n", i}});
    Journal::Close();

    for (const auto& file : {log, dir.path() / Journal::kFileName}) {
        SCOPED_TRACE(file.string());
        const auto rotated = BoundedFile::Rotated(file);
        EXPECT_LE(std::filesystem::file_size(file), 4096u);
        EXPECT_LE(std::filesystem::file_size(rotated), 4096u);
        // A file should be nearly full when it is rotated, not cut off early.
        EXPECT_GT(std::filesystem::file_size(rotated), 3000u);
        // The newest lines are in the live file, whole.
        const auto lines = FileLines(file);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find("1999"), std::string::npos) << lines.back();
    }
    // The log, the journal and one rotated file for each make 4.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4);
}

}  // namespace
}  // namespace wy
