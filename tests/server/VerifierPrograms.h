#pragma once

#include <unistd.h>

#include <cstdint>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "server/PlayVerifier.h"

namespace tovira::server::test {

// AddressSanitizer reserves terabytes of address space for its shadow, so the game built with
// it cannot start under any address-space limit: there the real game runs without one (the
// hostile programs keep theirs).
inline PlayVerifier::Limits RealGameLimits() {
    PlayVerifier::Limits limits;
#if defined(__SANITIZE_ADDRESS__)
    limits.memoryBytes = SIZE_MAX;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    limits.memoryBytes = SIZE_MAX;
#endif
#endif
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
