#include "engine/storage/sqlite/SqliteFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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

}  // namespace

std::string RefuseIrregular(const std::filesystem::path& path, bool journals) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        if (*suffix && !journals) break;
        struct stat info {};
        const std::string name = path.string() + suffix;
        if (::lstat(name.c_str(), &info) != 0 || S_ISREG(info.st_mode)) continue;
        const char* what = S_ISLNK(info.st_mode)    ? "is a link, which is not followed"
                           : S_ISDIR(info.st_mode)  ? "is a folder, not a file"
                           : S_ISFIFO(info.st_mode) ? "is a FIFO, not a file"
                                                    : "is a device, not a file";
        return (*suffix ? name + " " : std::string()) + what;
    }
    return "";
}

std::array<const char*, 2> ReadModes(const std::filesystem::path& path) {
    if (RefuseIrregular(path).empty()) return {"ro", "ro&immutable=1"};
    return {"ro&immutable=1", nullptr};
}

bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

namespace {

// What a write-ahead log holds by SQLite's documented format: its header, then frames that
// count while their salts are the header's and their cumulative checksum holds.
struct Journal {
    std::uintmax_t size = 0;
    bool headerSound = false;
    std::uint32_t pageSize = 0;
    std::uintmax_t frames = 0;        // whole frames in the file
    std::uintmax_t sound = 0;         // frames that count
    std::uintmax_t committed = 0;     // frames up to the last sound commit frame
    std::uint32_t databasePages = 0;  // the database's size in pages at that commit
};

// Reads the log of `journalPath` through `visit(pageNumber, page, pageSize)` for each sound frame (all
// of them, committed or not); with `maxChecked` exceeded only the header is read.
template <class Visit>
Journal ReadJournal(const std::filesystem::path& journalPath, std::uintmax_t maxChecked, Visit visit) {
    Journal j;
    std::error_code ec;
    j.size = std::filesystem::file_size(journalPath, ec);
    if (ec) return j;
    std::ifstream file(journalPath, std::ios::binary);
    if (!file) return j;
    unsigned char header[WalHeaderSize] = {};
    const bool whole = j.size >= WalHeaderSize && file.read(reinterpret_cast<char*>(header), sizeof header);
    const std::uint32_t magic = whole ? BigEndian(header) : 0;
    const bool bigEndian = (magic & 1) != 0;
    std::uint32_t s0 = 0, s1 = 0;
    if (whole) Checksum(bigEndian, header, 24, s0, s1);
    j.pageSize = whole ? BigEndian(header + 8) : 0;
    j.headerSound = whole && (magic | 1) == (WalMagic | 1) && BigEndian(header + 4) == WalVersion &&
                    IsPageSize(j.pageSize) && s0 == BigEndian(header + 24) && s1 == BigEndian(header + 28);
    if (!j.headerSound) return j;
    const std::uintmax_t frameSize = FrameHeaderSize + j.pageSize;
    j.frames = (j.size - WalHeaderSize) / frameSize;
    if (j.size > maxChecked) return j;
    std::vector<unsigned char> frame(frameSize);
    for (; j.sound < j.frames; ++j.sound) {
        if (!file.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frameSize))) break;
        if (BigEndian(frame.data()) == 0 ||
            std::equal(frame.begin() + 8, frame.begin() + 16, header + 16) == false)
            break;
        Checksum(bigEndian, frame.data(), 8, s0, s1);
        Checksum(bigEndian, frame.data() + FrameHeaderSize, j.pageSize, s0, s1);
        if (s0 != BigEndian(frame.data() + 16) || s1 != BigEndian(frame.data() + 20)) break;
        visit(BigEndian(frame.data()), frame.data() + FrameHeaderSize, j.pageSize);
        if (const std::uint32_t pages = BigEndian(frame.data() + 4); pages != 0) {
            j.committed = j.sound + 1;
            j.databasePages = pages;
        }
    }
    return j;
}

}  // namespace

std::string CheckJournal(const std::filesystem::path& database, std::uint32_t mainPageSize) {
    const std::filesystem::path journal = database.string() + "-wal";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(journal, ec)) return "";
    const Journal j =
        ReadJournal(journal, MaxCheckedJournal, [](std::uint32_t, const unsigned char*, std::uint32_t) {});
    if (!j.headerSound) {
        // A log cut short before its first frame lost nothing; a bad header before whole frames did.
        const std::uintmax_t frame = FrameHeaderSize + (IsPageSize(mainPageSize) ? mainPageSize : 4096);
        return j.size >= WalHeaderSize + frame ? "its header is damaged" : "";
    }
    if (j.size > MaxCheckedJournal) return "";  // too long to read at start; its header is sound
    if (j.sound < j.frames)
        return "frame " + std::to_string(j.sound + 1) + " of " + std::to_string(j.frames) + " is damaged";
    // Whole frames after the last commit are a transaction cut short: SQLite drops them.
    if (j.committed < j.frames)
        return "it ends in " + std::to_string(j.frames - j.committed) + " frame(s) of an unfinished write";
    return "";
}

namespace {

// A new database at `path` of `pageSize`, in WAL mode, holding `schema` and nothing else: the
// first page and the empty tables of a file made by the same statements.
bool MakeEmpty(const std::filesystem::path& path, std::uint32_t pageSize, const char* schema) {
    sqlite3* db = nullptr;
    bool made =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    const std::string setup =
        "PRAGMA page_size=" + std::to_string(pageSize) + "; PRAGMA journal_mode=WAL; " + schema;
    made = made && sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);  // the last connection writes the log through and removes it
    return made;
}

}  // namespace

bool RestoreFromJournal(const std::filesystem::path& emptyMain, const std::filesystem::path& into,
                        const char* schema) {
    std::error_code ec;
    if (std::filesystem::file_size(emptyMain, ec) != 0 || ec) return false;
    const std::filesystem::path journal = emptyMain.string() + "-wal";
    if (!std::filesystem::is_regular_file(journal, ec)) return false;
    // Every sound frame in order: a later frame of a page holds its newer content.
    std::vector<std::pair<std::uint32_t, std::vector<unsigned char>>> frames;
    const Journal j = ReadJournal(
        journal, MaxCheckedJournal, [&](std::uint32_t number, const unsigned char* page, std::uint32_t size) {
            frames.emplace_back(number, std::vector<unsigned char>(page, page + size));
        });
    if (j.committed == 0 || j.databasePages == 0) return false;
    // A log that began after a checkpoint seldom holds the first page, which only changes with
    // the schema: a file made by the same statements gives it, and the log's pages go over it.
    const bool firstPage =
        std::any_of(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(j.committed),
                    [](const auto& frame) { return frame.first == 1; });
    if (!firstPage && (!schema || !MakeEmpty(into, j.pageSize, schema))) {
        std::filesystem::remove(into, ec);
        return false;
    }
    {
        std::fstream out(into, std::ios::binary | std::ios::in | std::ios::out |
                                   (firstPage ? std::ios::trunc : std::ios::openmode{}));
        for (std::uintmax_t i = 0; i < j.committed; ++i) {
            const auto& [number, page] = frames[i];
            if (number > j.databasePages) continue;
            out.seekp(static_cast<std::streamoff>(number - 1) * j.pageSize);
            out.write(reinterpret_cast<const char*>(page.data()), static_cast<std::streamsize>(page.size()));
        }
        if (!firstPage) {
            // The database's size in pages, as its last commit had it.
            const unsigned char size[4] = {static_cast<unsigned char>(j.databasePages >> 24),
                                           static_cast<unsigned char>(j.databasePages >> 16),
                                           static_cast<unsigned char>(j.databasePages >> 8),
                                           static_cast<unsigned char>(j.databasePages)};
            out.seekp(28);
            out.write(reinterpret_cast<const char*>(size), sizeof size);
        }
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(into, ec);
            return false;
        }
    }
    std::filesystem::resize_file(into, std::uintmax_t{j.databasePages} * j.pageSize, ec);
    if (!firstPage && !ec) {
        // An index page the log never held (a value changed, its key not) is the new file's
        // empty one: built again from the table.
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(into.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            sqlite3_exec(db, "REINDEX", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Kept only when SQLite finds the result sound: a page never written to the log would be a
    // hole of zeros.
    bool sound = false;
    sqlite3* db = nullptr;
    const std::string uri = "file:" + into.string() + "?mode=ro&immutable=1";
    if (!ec &&
        sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(check, 0);
            sound = text && std::string(reinterpret_cast<const char*>(text)) == "ok";
        }
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    if (!sound) std::filesystem::remove(into, ec);
    return sound;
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

bool MakePrivateFolder(const std::filesystem::path& dir) {
    std::error_code ec;
    if (std::filesystem::create_directories(dir, ec)) {
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    }
    return std::filesystem::is_directory(dir, ec);
}

OpenedFile OpenChecked(const std::filesystem::path& path, const char* kind, int busyTimeoutMs) {
    OpenedFile opened;
    // A FIFO in the place of the file or of its journals would hold the open for ever, a
    // device would be written over.
    if (std::string why = RefuseIrregular(path); !why.empty()) {
        opened.error = "cannot be opened (" + why + ")";
        return opened;
    }
    // SQLite takes an empty main file for a new database and deletes the log beside it, which
    // may hold everything: that is damage, to be moved aside with the log.
    {
        std::error_code ec;
        const std::filesystem::path journal = path.string() + "-wal";
        if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) == 0 && !ec &&
            std::filesystem::file_size(journal, ec) > 0 && !ec) {
            opened.damaged = true;
            opened.error = "is damaged (the file is empty, but its journal " + journal.filename().string() +
                           " holds " + std::to_string(std::filesystem::file_size(journal, ec)) + " bytes)";
            return opened;
        }
    }
    // Made here rather than by SQLite, which would give it the umask's mode (0644: readable by
    // every user of the machine).
    if (int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600); fd >= 0) {
        ::close(fd);
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(
        path.c_str(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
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
    // The page size comes from the connection: opening the main file a second time and closing
    // it would drop every POSIX lock this process holds on it, and another program could then
    // checkpoint and reset the log under this one's feet (lost writes).
    std::uint32_t pageSize = 4096;
    {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW)
            pageSize = static_cast<std::uint32_t>(sqlite3_column_int(query, 0));
        sqlite3_finalize(query);
    }
    const std::string journal = CheckJournal(path, pageSize);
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
    if (std::string why = RefuseIrregular(path, false); !why.empty()) {
        error = "cannot be read (" + why + ")";
        return nullptr;
    }
    // First as a reader among others; when even the shared-memory file cannot be made (a
    // read-only folder, a full disk), as an unchanging file, which reads the main file alone.
    // A journal that is no file (a FIFO would hold the open) leaves the main file alone too.
    for (const char* mode : ReadModes(path)) {
        if (!mode) break;
        const std::string uri = "file:" + path.string() + "?mode=" + mode;
        sqlite3* source = nullptr;
        sqlite3* copy = nullptr;
        int rc = sqlite3_open_v2(uri.c_str(), &source,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr);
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
