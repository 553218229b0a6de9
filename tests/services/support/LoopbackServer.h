#pragma once

// A real tovira-server on loopback for the services' contract suites, over a fresh SQLite or
// PostgreSQL store; on PostgreSQL without TOVIRA_TEST_POSTGRESQL the test is skipped.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/server/ServerFixture.h"

namespace tovira::testing {

inline void SkipWithoutPostgres() {
    GTEST_SKIP() << "PostgreSQL tests need TOVIRA_TEST_POSTGRESQL=postgresql://… "
                    "(tools/with-postgresql starts a temporary one; .ci/run does)";
}

template <server::test::StoreKind Kind>
class LoopbackServer {
public:
    /// `maxBodyBytes`: the largest request the server reads (it answers 413 to a larger one).
    explicit LoopbackServer(size_t maxBodyBytes = server::HttpServer::Limits{}.maxBodyBytes)
        : testStore_(Kind), maxBodyBytes_(maxBodyBytes) {
        if (!testStore_.IsAvailable()) {
            SkipWithoutPostgres();
            return;
        }
        store_ = testStore_.Open();
        Start();
    }

    std::string Url() const { return url_; }
    server::Store& GetStore() { return *store_; }
    /// The server stops answering (its port is closed) until `Start`, which opens the same port
    /// again, so that clients find it where it was.
    void Stop() { server_.reset(); }
    void Start() {
        server::ApiServer::Settings settings;
        settings.http.handlerThreads = 16;
        settings.http.networkThreads = 2;
        settings.rateLimit = 0;
        settings.addressRateLimit = 0;
        settings.rankingCacheMs = 0;
        settings.trustDocumentScores = true;  // the services' suites rank what they save
        settings.http.maxBodyBytes = maxBodyBytes_;
        server_ = std::make_unique<server::test::RunningServer>(*store_, settings, port_);
        port_ = server_->Port();
        url_ = "http://127.0.0.1:" + std::to_string(port_);
    }

private:
    server::test::TestStore testStore_;
    size_t maxBodyBytes_;
    std::unique_ptr<server::Store> store_;
    std::unique_ptr<server::test::RunningServer> server_;
    std::string url_;
    int port_ = 0;
};

}  // namespace tovira::testing
