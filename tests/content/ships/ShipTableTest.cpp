/*
 * Checks the ship table from both sides: the loaded resource must hold six ships at climbing
 * prices, and a copy of its JSON with one spot spoiled must be refused with a single logged error.
 * Because each bad case starts from the real resource, nothing but the spoiled spot can cause the
 * refusal.
 */
#include "content/ships/ShipTable.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/resources/Resources.h"
#include "tests/support/LogCapture.h"

using tovira::content::ShipTable;
using tovira::testing::LogCapture;

namespace {

TEST(ShipTable, TheShippedTableIsAClimbOfSixShips) {
    const auto& table = ShipTable::Get();
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), 6u);
    EXPECT_EQ((*table)[0].price, 0);
    // Starts at the second ship, as each is compared with the one before. Prices must more than
    // double, while interval and hearts may stay equal.
    for (std::size_t i = 1; i < table->size(); ++i) {
        EXPECT_GT((*table)[i].price, (*table)[i - 1].price * 2)
            << "each ship is a new goal, not the next step";
        EXPECT_LE((*table)[i].bombInterval, (*table)[i - 1].bombInterval);
        EXPECT_GE((*table)[i].heartCount, (*table)[i - 1].heartCount);
    }
    EXPECT_GE(table->back().price, 20000) << "the golden flagship takes hours of good play";
}

struct BadShip {
    const char* name;
    const char* pointer;  // the member to change, in the shipped table
    // A discarded value is a signal to remove the whole ships list; the pointer is then not read.
    nlohmann::json value;
    // The start of the expected message after the file name; the wording that follows it is free.
    const char* where;
};

class ShipTableBad : public ::testing::TestWithParam<BadShip> {};

TEST_P(ShipTableBad, IsRefusedWithOneErrorNamingTheFileAndTheField) {
    auto text = engine::Resources::LoadText(ShipTable::Resource);
    ASSERT_TRUE(text);
    nlohmann::json doc = nlohmann::json::parse(*text);
    const BadShip& c = GetParam();
    if (c.value.is_discarded())
        doc.erase(doc.find("ships"));
    else
        doc[nlohmann::json::json_pointer(c.pointer)] = c.value;
    // Capturing starts after the resource is loaded and edited, so the count below covers only
    // what Parse logs.
    LogCapture log;
    EXPECT_FALSE(ShipTable::Parse(doc.dump(), "ships.json"));
    ASSERT_EQ(log.messages.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so 0 means the message
    // has this prefix.
    EXPECT_EQ(log.messages[0].rfind(std::string("ships.json: ") + c.where, 0), 0u) << log.messages[0];
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ShipTableBad,
    ::testing::Values(
        BadShip{"NoShips", "/ships", nlohmann::json::value_t::discarded, "/ships: is missing"},
        BadShip{"FiveShips", "/ships/5", nullptr, "/ships/5"},
        BadShip{"FirstShipWithAPrice", "/ships/0/price", 10, "/ships/0/price: must be a whole number"},
        BadShip{"NegativePrice", "/ships/2/price", -5, "/ships/2/price"},
        BadShip{"PriceAsText", "/ships/2/price", "cheap", "/ships/2/price"},
        BadShip{"CheaperThanTheShipBefore", "/ships/3/price", 1, "/ships/3/price: must be higher"},
        BadShip{"NoHearts", "/ships/1/hearts", 0, "/ships/1/hearts"},
        BadShip{"TooManyHearts", "/ships/1/hearts", 6, "/ships/1/hearts"},
        BadShip{"ZeroInterval", "/ships/4/bombInterval", 0.0, "/ships/4/bombInterval"},
        BadShip{"HugeInterval", "/ships/4/bombInterval", 1e300, "/ships/4/bombInterval"},
        BadShip{"BadLamp", "/ships/1/lamp", "red", "/ships/1/lamp"},
        BadShip{"ItemsSwapped", "/ships/0/items/0/type", "superCannon", "/ships/0/items/0/type"},
        BadShip{"ItemOfNothing", "/ships/0/items/1/count", 0, "/ships/0/items/1/count"},
        BadShip{"OneItem", "/ships/2/items", nlohmann::json::array(), "/ships/2/items"}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
