/*
 * Queries the document database for the top scores, runs the completions by hand until an answer
 * or the deadline comes, then filters, numbers and prints the entries.
 */
#include "app/tovira/PrintRanking.h"

#include <chrono>
#include <optional>
#include <thread>

#include "engine/app/Application.h"
#include "game/online/RankingManager.h"
#include "services/database/DocumentDatabase.h"
#include "services/signin/SignIn.h"

namespace tovira::app {
namespace {

// A name as one field of a line: no tabs or line breaks of its own.
std::string Field(const std::string& text) {
    std::string out;
    // Where `char` is signed, the bytes of a UTF-8 letter are negative; without the cast they
    // would test below 0x20 and turn into spaces.
    for (char c : text) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
    return out;
}

}  // namespace

int PrintRanking(std::ostream& out, std::ostream& err) {
    using services::DocumentDatabase;
    // Empty means no answer yet, which keeps a timeout apart from an answer that reports a
    // failure.
    std::optional<DocumentDatabase::QueryResult> reply;
    DocumentDatabase::Instance().Query(
        RankingManager::CollectionName, {"score", RankingManager::LoadRankCount},
        DocumentDatabase::Source::Default, [&](DocumentDatabase::QueryResult r) { reply = std::move(r); });
    // No frame loop here: run the main thread's completions until the answer comes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!reply && std::chrono::steady_clock::now() < deadline) {
        engine::Application::RunDispatched();
        // Tested again because the call above may just have brought the answer; the short sleep
        // keeps the loop from spinning.
        if (!reply) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!reply || !reply->succeeded) {
        err << "tovira: the ranking could not be read: " << (reply ? reply->error : "no answer within 30 s")
            << "\n";
        return 1;
    }
    std::vector<RankingManager::UserData> list;
    for (const auto& document : reply->documents) {
        auto entry = PlayerRecord::EntryFromDocument(document);
        // Zero scores are dropped before the numbering, so they take up no place.
        if (entry.score != 0) list.push_back(std::move(entry));
    }
    PlayerRecord::NumberRanking(list, RankingManager::SortType::Score,
                                services::SignIn::Instance().CurrentUserId());
    for (const auto& entry : list)
        out << entry.rank << '\t' << Field(entry.name) << '\t' << entry.score << '\t' << entry.boss << '\n';
    return 0;
}

}  // namespace tovira::app
