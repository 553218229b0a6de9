#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

struct sqlite3;

/// What every SQLite file of the game shares when it is opened: one rule for what is damage,
/// the open in WAL mode, SQLite's quick check and a check of the write-ahead log that SQLite
/// itself does not report. Needs nothing else of the engine, so that the document store can
/// use it without the engine.
namespace engine::sqlite {

/// True only for SQLite's verdicts on the content of a file (corrupt, not a database). I/O
/// errors, a full disk, locks and permissions say nothing about the content: a file that
/// fails with them must stay where it is.
bool IsDamage(int code);

/// What `OpenChecked` found.
struct OpenedFile {
    sqlite3* db = nullptr;  // the caller closes it; null when the file cannot be used
    bool damaged = false;   // the content is bad (`IsDamage`): move it aside
    bool readOnly = false;  // open, but every write would fail (the file or its folder is not ours)
    /// Why `db` is null, without the path: "cannot be read (disk I/O error)".
    std::string error;
    /// Not empty when the write-ahead log held writes that SQLite drops because part of the
    /// log is damaged: the main file is sound, but the latest changes are lost.
    std::string lostJournal;
};

/// "" when `path` and its journal files are regular files or missing, else why SQLite may not
/// open them: a FIFO would hold the open for ever, a device or a link could have the writes
/// land outside the data folder ("is a FIFO, not a file").
/// With `journals` false only the main file is looked at.
std::string RefuseIrregular(const std::filesystem::path& path, bool journals = true);

/// The URI modes to read `path` in without writing, the better first; the second may be null.
/// With a journal file that is no regular file, only as an unchanging file, which reads the
/// main file alone.
std::array<const char*, 2> ReadModes(const std::filesystem::path& path);

/// Makes the folder `dir` (and its parents) when missing; the folder made is its owner's alone
/// (0700), since the saves in it may hold the player's token. A folder already there is left as
/// it is. False when it is not a folder afterwards.
bool MakePrivateFolder(const std::filesystem::path& dir);

/// Opens or creates `path` in WAL mode at synchronous NORMAL and checks it. A new file (and so
/// its journals, which SQLite makes with the file's mode) is readable by its owner only (0600). A log
/// restarted after a checkpoint is cut at its first commit, so no frames of an older generation remain to be
/// taken for damage. `kind` names what the file holds in an error ("a save").
OpenedFile OpenChecked(const std::filesystem::path& path, const char* kind, int busyTimeoutMs);

/// "" when the write-ahead log beside `database` holds no damage, else what is wrong with it.
/// Reads the log by SQLite's documented format: a frame counts when its salts are the
/// header's and its cumulative checksum holds; whole frames after the last one that counts,
/// or a bad header with a whole frame behind it, are writes SQLite silently drops.
/// `mainPageSize` sizes the frames of a log whose header is bad. Only the log is opened: a
/// second descriptor on the main file would drop SQLite's locks on it when it closes.
std::string CheckJournal(const std::filesystem::path& database, std::uint32_t mainPageSize = 4096);

/// Builds at `into` the database that the log beside `emptyMain` (a main file cut to nothing)
/// held at its last commit, as a checkpoint would have written it. A log without the first
/// page takes it from a new file made by `schema` (the statements that made the lost one),
/// when given. True when it did and SQLite finds the result sound; else nothing is left at
/// `into`.
bool RestoreFromJournal(const std::filesystem::path& emptyMain, const std::filesystem::path& into,
                        const char* schema = nullptr);

/// SQLite's quick-check verdict for a player: its banner lines ("*** in database main ***")
/// dropped, the first real detail kept.
std::string DescribeCheck(const std::string& verdict);

/// A copy in memory of what `path` holds, read without writing anything (not even the journal
/// files): the saved content for a run that cannot write. Null with `error` set when it
/// cannot be read.
sqlite3* CopyIntoMemory(const std::filesystem::path& path, std::string& error);

}  // namespace engine::sqlite
