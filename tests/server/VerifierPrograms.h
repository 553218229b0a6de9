#pragma once

#include <unistd.h>

#include <cstdint>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "server/PlayVerifier.h"

namespace tovira::server::test {

// The real game runs without an address-space limit where it cannot start under one (the
// hostile programs keep theirs).
inline PlayVerifier::Limits RealGameLimits() {
    PlayVerifier::Limits limits;
    if (!PlayVerifier::AddressSpaceCanBeLimited) limits.memoryBytes = SIZE_MAX;
    return limits;
}

/// A shell script standing in for the game, misbehaving as a hostile record could make the
/// game misbehave; removed with the object.
class HostileProgram {
public:
    explicit HostileProgram(const std::string& body) {
        static std::atomic<int> next{0};
        path_ = std::filesystem::temp_directory_path() /
                ("tovira-hostile-" + std::to_string(::getpid()) + "-" + std::to_string(next++));
        std::ofstream(path_) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
    }
    ~HostileProgram() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    HostileProgram(const HostileProgram&) = delete;
    HostileProgram& operator=(const HostileProgram&) = delete;
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace tovira::server::test
