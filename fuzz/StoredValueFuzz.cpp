// Any value under any key of a real store file, as a hand edit or damage may leave it: read back
// through the store and the game's ranged readers without a wrap, a crash or a value out of range.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/StoredValue.h"
#include "game/core/GameConst.h"
#include "game/core/SaveData.h"

using tovira::SaveData;

namespace {

const char* Keys[] = {"Coin",  "HiScore", "HiBoss",   "SelectShip", "Ship0",
                      "Ship3", "Bgm",     "UserName", "AppVersion"};

sqlite3* Raw(const std::filesystem::path& dir) {
    static sqlite3* db = [&] {
        engine::Log::SetConsoleEnabled(false);
        engine::Application::BindMainThread();
        engine::Preferences::Open(dir);  // makes the file and its table
        sqlite3* raw = nullptr;
        sqlite3_open((dir / engine::Preferences::FileName).c_str(), &raw);
        sqlite3_busy_timeout(raw, 5000);
        // Durability is not under test here; speed is.
        sqlite3_exec(raw, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        return raw;
    }();
    return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tovira-fuzz-store-" + std::to_string(::getpid()));
    if (size < 2) return 0;
    sqlite3* db = Raw(dir);
    const char* key = Keys[data[0] % (sizeof Keys / sizeof Keys[0])];
    const char* kind = data[1] & 1 ? "int" : "string";
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    // The decoder alone, on the value as each type.
    engine::StoredValue value;
    value.type = static_cast<engine::StoredValue::Type>((data[1] >> 1) % 5);
    std::int64_t integer = 0;
    double real = 0.0;
    std::memcpy(&integer, bytes.data(), std::min(bytes.size(), sizeof integer));
    std::memcpy(&real, bytes.data(), std::min(bytes.size(), sizeof real));
    value.integer = integer;
    value.real = real;
    value.bytes = bytes;
    std::string problem;
    value.AsInt(problem);
    value.AsString(problem);

    // The same through the file.
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO preferences (key, kind, value) VALUES (?1, ?2, ?3)", -1,
                       &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, kind, -1, SQLITE_STATIC);
    switch (value.type) {
        case engine::StoredValue::Type::Integer:
            sqlite3_bind_int64(stmt, 3, integer);
            break;
        case engine::StoredValue::Type::Real:
            sqlite3_bind_double(stmt, 3, real);
            break;
        case engine::StoredValue::Type::Blob:
            sqlite3_bind_blob(stmt, 3, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            break;
        default:
            sqlite3_bind_text(stmt, 3, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);

    if (SaveData::Coin() < 0 || SaveData::Coin() > SaveData::CoinMax) __builtin_trap();
    if (SaveData::HiScore() < 0 || SaveData::HiBoss() < 0) __builtin_trap();
    const int ship = SaveData::SelectShip();
    if (ship < 0 || ship >= tovira::GameConst::UserShipMax) __builtin_trap();
    if (SaveData::Ship(3) < 0 || SaveData::Ship(3) > SaveData::ShipLevelMax) __builtin_trap();
    SaveData::AddCoin(static_cast<int>(integer));
    if (SaveData::Coin() < 0 || SaveData::Coin() > SaveData::CoinMax) __builtin_trap();
    SaveData::BgmEnable();
    SaveData::UserName();
    SaveData::AppVersion();
    return 0;
}
