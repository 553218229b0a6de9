// Mutated ship tables: refused with one error, or six ships bought in order, every value within
// the limits the shop and the play rely on.
#include <cstddef>
#include <cstdint>
#include <string>

#include "content/ships/ShipTable.h"
#include "fuzz/JsonMutator.h"
#include "fuzz/QuietStart.h"
#include "fuzz/TableErrors.h"
#include "game/core/GameConst.h"

using tovira::content::ShipTable;

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    // Good and bad values are mixed on purpose: "#ffd640" has six hex digits, "#12345" only five.
    return tovira::fuzz::MutateJson(data, size, maxSize, seed,
                                    {"ships", "price", "hearts", "bombInterval", "lamp", "items", "type",
                                     "count", "heart", "superCannon", "#ffd640", "#12345", "name"});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tovira::fuzz::StartQuietly();
    tovira::fuzz::TableErrors errors;
    const auto ships = ShipTable::Parse(std::string(reinterpret_cast<const char*>(data), size), "ships.json");
    errors.Check(!ships);
    if (!ships) return 0;
    // A table that is accepted must have exactly one entry for each ship id the save data knows, 0
    // to UserShipMax - 1.
    if (ships->size() != static_cast<std::size_t>(tovira::GameConst::UserShipMax)) __builtin_trap();
    // Starting at -1 lets the first ship cost 0. After it each price must be strictly higher: 0,
    // 100, 200 passes, while 0, 100, 100 traps at the third ship.
    int price = -1;
    for (const auto& ship : *ships) {
        if (ship.price <= price || ship.price > ShipTable::MaxPrice) __builtin_trap();
        price = ship.price;
        if (ship.heartCount < 1 || ship.heartCount > tovira::GameConst::PlayerMaxHp) __builtin_trap();
        // Written as a negated "within" test so that a NaN interval traps too: every comparison
        // with NaN is false, and testing for "below or above" would let it pass.
        if (!(ship.bombInterval >= ShipTable::MinBombInterval &&
              ship.bombInterval <= ShipTable::MaxBombInterval))
            __builtin_trap();
        // Each ship carries exactly two items, and unlike a ship an item cannot be free.
        if (ship.shipItemDatas.size() != 2) __builtin_trap();
        for (const auto& item : ship.shipItemDatas)
            if (item.count < 1 || item.count > ShipTable::MaxItemCount || item.price < 1 ||
                item.price > ShipTable::MaxPrice)
                __builtin_trap();
    }
    return 0;
}
