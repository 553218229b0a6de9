/*
 * Checks that new content reaches a file as a whole or not at all. It is gathered in a temporary
 * file whose name is derived from the target, then either abandoned or put in the target's place,
 * and neither outcome leaves the temporary behind. Failures come back as false with a text that
 * names the target.
 */
#include "engine/storage/AtomicFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using engine::AtomicFile;

namespace {

std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(AtomicFile, ReplacesTheTargetOnlyOnceEverythingIsWritten) {
    const fs::path dir = fs::temp_directory_path() / ("tovira-atomic-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = dir / "summary.json";
    // The unnamed stream closes at the end of this statement, so "old" is on disk before the first
    // read.
    std::ofstream(target) << "old";

    AtomicFile file;
    std::string error;
    ASSERT_TRUE(file.Open(target, error)) << error;
    file.Write("new", true);
    EXPECT_EQ(Read(target), "old") << "the target is untouched until the commit";
    EXPECT_TRUE(fs::exists(AtomicFile::TemporaryFor(target)));
    file.Abandon();
    EXPECT_EQ(Read(target), "old");
    EXPECT_FALSE(fs::exists(AtomicFile::TemporaryFor(target)));

    ASSERT_TRUE(AtomicFile::WriteWhole(target, "new", error)) << error;
    EXPECT_EQ(Read(target), "new");
    EXPECT_FALSE(fs::exists(AtomicFile::TemporaryFor(target)));
    fs::remove_all(dir);
}

TEST(AtomicFile, AWriteErrorIsReported) {
    std::string error;
    // /dev/full can be opened but fails writes as a full disk does, so this reaches the write
    // error and not the open error.
    EXPECT_FALSE(AtomicFile::WriteWhole("/dev/full", std::string(10000, 'x'), error));
    EXPECT_NE(error.find("/dev/full could not be written"), std::string::npos) << error;
    EXPECT_FALSE(AtomicFile::WriteWhole("/nonexistent-folder/summary.json", "x", error));
    EXPECT_NE(error.find("/nonexistent-folder/summary.json"), std::string::npos) << error;
}
