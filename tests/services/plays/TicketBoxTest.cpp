// The tickets kept ahead on the device: kept across a restart, each taken once, and a file
// that is not what the box writes set aside without harm.
#include "services/plays/TicketBox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "tests/services/support/TempFolder.h"
#include "tests/support/LogCapture.h"

namespace tovira::testing {
namespace {

using services::Plays;
using services::TicketBox;

// A fixed time that the tests pass to Take() and Count(), so the results don't depend on the real
// clock.
constexpr std::int64_t Now = 1'800'000'000;

// Tickets(3) gives t1 to t3 with seeds 1001 to 1003, valid for an hour after Now. The ids start
// from t1 at each call, so two calls overlap.
std::vector<Plays::Ticket> Tickets(int count, std::int64_t expiresAt = Now + 3600) {
    std::vector<Plays::Ticket> tickets;
    for (int i = 1; i <= count; ++i) tickets.push_back({"t" + std::to_string(i), 1000 + i, expiresAt});
    return tickets;
}

class TicketBoxTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return folder.Path() / TicketBox::FileName; }
    void Write(const std::string& text) const { std::ofstream(File(), std::ios::trunc) << text; }
    TempFolder folder;
};

TEST_F(TicketBoxTest, TicketsAreKeptAcrossARestartAndEachIsTakenOnce) {
    {
        // The inner scope ends this box before the next one opens the same folder, which stands
        // for a restart.
        TicketBox box(folder.Path(), "http://server");
        box.Add(Tickets(3));
        ASSERT_EQ(box.Take(Now)->playId, "t1");
        box.Verified(420);
    }
    struct stat info {};
    ASSERT_EQ(::stat(File().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    TicketBox again(folder.Path(), "http://server");
    // Three were added and one taken, so two are left for the box that reads the file again.
    EXPECT_EQ(again.Count(Now), 2);
    EXPECT_EQ(again.KnownBest(), 420);
    EXPECT_EQ(again.Take(Now)->playId, "t2") << "a ticket taken before a restart is not given again";
    EXPECT_EQ(again.Take(Now)->playId, "t3");
    EXPECT_FALSE(again.Take(Now).has_value());
    // The box above is still alive here, so a third one finding nothing shows that the takes
    // reached the file at once and not when a box is destroyed.
    EXPECT_FALSE(TicketBox(folder.Path(), "http://server").Take(Now).has_value());
}

TEST_F(TicketBoxTest, ExpiredTicketsAndThoseOfAnotherIssuerAreNotUsed) {
    {
        TicketBox box(folder.Path(), "http://server");
        auto tickets = Tickets(2);
        // The bound is exclusive: a ticket whose expiry equals the time asked about no longer
        // counts, which leaves t2 of the two.
        tickets[0].expiresAt = Now;  // expires as the play would start
        box.Add(tickets);
        box.Verified(99);
    }
    TicketBox same(folder.Path(), "http://server");
    EXPECT_EQ(same.Count(Now), 1);
    EXPECT_EQ(same.Take(Now)->playId, "t2");

    // Puts a ticket that is still valid into the file, so the zero counted for the other server
    // comes from the different issuer and not from an empty box.
    TicketBox(folder.Path(), "http://server").Add(Tickets(1));
    TicketBox other(folder.Path(), "http://another-server");
    EXPECT_EQ(other.Count(Now), 0);
    EXPECT_EQ(other.KnownBest(), 0) << "another server's best is not this one's";
}

TEST_F(TicketBoxTest, KeepsAtMostAFullRequestAndNoTicketTwice) {
    TicketBox box(folder.Path(), "device");
    box.Add(Tickets(20));
    // Repeats ids from t1 on, which the box already holds, and runs five past the limit. The box
    // must end up exactly full.
    box.Add(Tickets(TicketBox::MaxTickets + 5));
    EXPECT_EQ(box.Count(Now), TicketBox::MaxTickets);
}

struct Damage {
    const char* what;
    // A std::string and not a plain pointer, because one case has a NUL byte in the middle, where
    // a C string would end.
    std::string text;
};

TEST_F(TicketBoxTest, AFileThatIsNotTheBoxsIsSetAsideWithOneErrorAndTheBoxStartsEmpty) {
    const std::string ticket = R"({"playId": "t1", "seed": 5, "expiresAt": 1900000000})";
    std::string many;
    // Joins 33 copies of the ticket, with a comma before all but the first, to make a list longer
    // than a box accepts.
    for (int i = 0; i < 33; ++i) many += (i ? "," : "") + ticket;
    // The bounds are met closely where there is one: a seed of 0 lies just below the range,
    // 2147483648 just above 2^31-1, and the large file is one byte over the limit.
    const Damage cases[] = {
        {"not JSON", "{\"issuer\": \"device\", \"tickets\": ["},
        {"no issuer", R"({"tickets": []})"},
        {"tickets not a list", R"({"issuer": "device", "tickets": {}})"},
        {"too many tickets", R"({"issuer": "device", "tickets": [)" + many + "]}"},
        {"a ticket not an object", R"({"issuer": "device", "tickets": [7]})"},
        {"an id with a slash",
         R"({"issuer": "device", "tickets": [{"playId": "../x", "seed": 5, "expiresAt": 1900000000}]})"},
        {"a seed of 0",
         R"({"issuer": "device", "tickets": [{"playId": "t", "seed": 0, "expiresAt": 1900000000}]})"},
        {"a seed past 2^31-1",
         R"({"issuer": "device", "tickets": [{"playId": "t", "seed": 2147483648, "expiresAt": 1900000000}]})"},
        {"a seed as text",
         R"({"issuer": "device", "tickets": [{"playId": "t", "seed": "5", "expiresAt": 1900000000}]})"},
        {"no expiry", R"({"issuer": "device", "tickets": [{"playId": "t", "seed": 5}]})"},
        {"a negative best", R"({"issuer": "device", "best": -4, "tickets": []})"},
        {"a NUL byte", std::string("{\"issuer\": \"device\",\0 \"tickets\": []}", 35)},
        {"too large", std::string(TicketBox::MaxFileBytes + 1, ' ')},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is made anew for each case, so a file set aside by the case before can't
        // affect this one.
        std::filesystem::remove_all(folder.Path());
        std::filesystem::create_directories(folder.Path());
        Write(c.text);
        LogCapture log({engine::LogType::Error, engine::LogType::Warning});
        TicketBox box(folder.Path(), "device");
        // At time 0 none of the tickets in these files would have expired, so a count of zero
        // means that none was accepted.
        EXPECT_EQ(box.Count(0), 0);
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_NE(log.messages[0].find(File().string()), std::string::npos) << log.messages[0];
        EXPECT_FALSE(std::filesystem::exists(File())) << "moved aside, not left in the way";
        // Setting the file aside must leave the box usable: the new ticket is written under the
        // usual name, and a second box reads it back.
        box.Add(Tickets(1));
        EXPECT_EQ(TicketBox(folder.Path(), "device").Count(Now), 1) << "a new box is kept in its place";
    }
}

TEST_F(TicketBoxTest, AFifoOrALinkOutOfTheFolderIsNotRead) {
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    {
        LogCapture log({engine::LogType::Error});
        TicketBox box(folder.Path(), "device");  // never blocks on the FIFO
        EXPECT_EQ(box.Count(0), 0);
        EXPECT_EQ(log.messages.size(), 1u);
    }
    // The name must be free for the link created below. Removing a file that is already gone is no
    // error.
    std::filesystem::remove(File());
    TempFolder outside("tovira-outside");
    // The target is a well-formed box of the right issuer, so the one error expected can be due
    // only to the link leading out of the folder.
    std::ofstream(outside.Path() / "t.json") << R"({"issuer": "device", "tickets": []})";
    std::filesystem::create_symlink(outside.Path() / "t.json", File());
    LogCapture log({engine::LogType::Error});
    TicketBox box(folder.Path(), "device");
    EXPECT_EQ(log.messages.size(), 1u);
}

}  // namespace
}  // namespace tovira::testing
