#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tovira::testing {

/// A fresh folder named after the running test, removed when the folder object goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "tovira-services") {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            prefix + "-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name();
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// Runs `sql` on an SQLite file behind its store's back.
bool ExecSql(const std::filesystem::path& file, const char* sql);
/// Drops the tables of a document store's file, so that every later request of the store fails
/// as on a broken disk.
inline bool DropTables(const std::filesystem::path& file) {
    return ExecSql(file, "DROP TABLE documents; DROP TABLE numbers; DROP TABLE meta;");
}

}  // namespace tovira::testing
