#include "engine/storage/sqlite/SqliteFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

namespace engine::sqlite {
namespace {

constexpr std::uint32_t WalMagic = 0x377f0682;  // the low bit chooses big-endian checksums
constexpr std::uint32_t WalVersion = 3007000;
constexpr std::size_t WalHeaderSize = 32;
constexpr std::size_t FrameHeaderSize = 24;
// Past this the log is not read: the game's logs are checkpointed long before, and the check
// must stay cheap at start.
constexpr std::uintmax_t MaxCheckedJournal = 64u << 20;

std::uint32_t BigEndian(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint32_t LittleEndian(const unsigned char* p) {
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// SQLite's WAL checksum: running sums over pairs of 32-bit words, `n` a multiple of 8.
void Checksum(bool bigEndian, const unsigned char* data, std::size_t n, std::uint32_t& s0,
              std::uint32_t& s1) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        const std::uint32_t x0 = bigEndian ? BigEndian(data + i) : LittleEndian(data + i);
        const std::uint32_t x1 = bigEndian ? BigEndian(data + i + 4) : LittleEndian(data + i + 4);
        s0 += x0 + s1;
        s1 += x1 + s0;
    }
}

bool IsPageSize(std::uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// The page size the main file declares, to tell how large a frame of a log with a bad header is.
std::uint32_t MainPageSize(const std::filesystem::path& database) {
    std::ifstream file(database, std::ios::binary);
    unsigned char header[18] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return 4096;
    const std::uint32_t size = (std::uint32_t{header[16]} << 8) | header[17];
    if (size == 1) return 65536;
    return IsPageSize(size) ? size : 4096;
}

}  // namespace

bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string CheckJournal(const std::filesystem::path& database) {
    const std::filesystem::path journal = database.string() + "-wal";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(journal, ec)) return "";
    const std::uintmax_t size = std::filesystem::file_size(journal, ec);
    if (ec || size > MaxCheckedJournal) return "";
    std::ifstream file(journal, std::ios::binary);
    if (!file) return "";

    unsigned char header[WalHeaderSize] = {};
    const bool whole = size >= WalHeaderSize && file.read(reinterpret_cast<char*>(header), sizeof header);
    const std::uint32_t magic = whole ? BigEndian(header) : 0;
    const bool bigEndian = (magic & 1) != 0;
    std::uint32_t s0 = 0, s1 = 0;
    if (whole) Checksum(bigEndian, header, 24, s0, s1);
    const std::uint32_t pageSize = whole ? BigEndian(header + 8) : 0;
    const bool headerSound = whole && (magic | 1) == (WalMagic | 1) && BigEndian(header + 4) == WalVersion &&
                             IsPageSize(pageSize) && s0 == BigEndian(header + 24) &&
                             s1 == BigEndian(header + 28);
    if (!headerSound) {
        // A log cut short before its first frame lost nothing; a bad header before whole frames did.
        const std::uintmax_t frame = FrameHeaderSize + MainPageSize(database);
        return size >= WalHeaderSize + frame ? "its header is damaged" : "";
    }

    const std::uintmax_t frameSize = FrameHeaderSize + pageSize;
    const std::uintmax_t frames = (size - WalHeaderSize) / frameSize;
    std::vector<unsigned char> frame(frameSize);
    std::uintmax_t sound = 0;
    for (; sound < frames; ++sound) {
        if (!file.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frameSize))) break;
        if (BigEndian(frame.data()) == 0 ||
            std::equal(frame.begin() + 8, frame.begin() + 16, header + 16) == false)
            break;
        Checksum(bigEndian, frame.data(), 8, s0, s1);
        Checksum(bigEndian, frame.data() + FrameHeaderSize, pageSize, s0, s1);
        if (s0 != BigEndian(frame.data() + 16) || s1 != BigEndian(frame.data() + 20)) break;
    }
    if (sound == frames) return "";
    return "frame " + std::to_string(sound + 1) + " of " + std::to_string(frames) + " is damaged";
}

std::string DescribeCheck(const std::string& verdict) {
    std::size_t start = 0;
    while (start < verdict.size()) {
        std::size_t end = verdict.find('\n', start);
        if (end == std::string::npos) end = verdict.size();
        const std::string line = verdict.substr(start, end - start);
        if (!line.empty() && line.rfind("***", 0) != 0) return "a page of the file is unreadable: " + line;
        start = end + 1;
    }
    return "a page of the file is unreadable";
}

OpenedFile OpenChecked(const std::filesystem::path& path, const char* kind, int busyTimeoutMs) {
    OpenedFile opened;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // Every statement is finalised before this runs, so the connection really closes.
    auto fail = [&](int code, const std::string& what, const std::string& detail = {}) {
        opened.damaged = opened.damaged || IsDamage(code);
        const std::string why = !detail.empty() ? detail : db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        opened.error = what + " (" + why + ")";
        sqlite3_close(db);
        return opened;
    };
    if (rc != SQLITE_OK) return fail(rc, "cannot be opened");
    sqlite3_busy_timeout(db, busyTimeoutMs);
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (IsDamage(rc)) return fail(rc, std::string("is damaged or not ") + kind);
        return fail(rc, (rc & 0xff) == SQLITE_READONLY ? "cannot be written" : "cannot be read");
    }
    // NORMAL is durable against a crash of the program in WAL mode, cheap enough for every write.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // 0: a log restarted after a checkpoint is cut to what its first commit wrote.
    sqlite3_exec(db, "PRAGMA journal_size_limit=0", nullptr, nullptr, nullptr);
    opened.readOnly = sqlite3_db_readonly(db, "main") == 1;

    // Under the write lock no other program on the folder is writing or restarting the log.
    const bool locked =
        !opened.readOnly && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    const std::string journal = CheckJournal(path);
    if (locked) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);

    std::string verdict;
    {
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
        rc = check ? sqlite3_step(check) : sqlite3_errcode(db);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(check, 0);
            verdict = text ? reinterpret_cast<const char*>(text) : "";
        } else {
            verdict = sqlite3_errmsg(db);
        }
        sqlite3_finalize(check);
    }
    if (rc == SQLITE_ROW && verdict != "ok") {
        opened.damaged = true;
        return fail(rc, "is damaged", DescribeCheck(verdict));
    }
    if (rc != SQLITE_ROW) return fail(rc, IsDamage(rc) ? "is damaged" : "cannot be read", verdict);
    opened.db = db;
    opened.lostJournal = journal;
    return opened;
}

sqlite3* CopyIntoMemory(const std::filesystem::path& path, std::string& error) {
    // First as a reader among others; when even the shared-memory file cannot be made (a
    // read-only folder, a full disk), as an unchanging file, which reads the main file alone.
    for (const char* mode : {"ro", "ro&immutable=1"}) {
        const std::string uri = "file:" + path.string() + "?mode=" + mode;
        sqlite3* source = nullptr;
        sqlite3* copy = nullptr;
        int rc = sqlite3_open_v2(uri.c_str(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_open(":memory:", &copy);
        if (rc == SQLITE_OK) {
            sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
            rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(copy);
            if (backup) sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE) {
                sqlite3_close(source);
                return copy;
            }
        }
        error = "cannot be read (" + std::string(source ? sqlite3_errmsg(source) : sqlite3_errstr(rc)) + ")";
        sqlite3_close(copy);
        sqlite3_close(source);
    }
    return nullptr;
}

}  // namespace engine::sqlite
