#pragma once

#include <string_view>
#include <vector>

namespace tovira::server {

/// The ranking page's files (server/web), built into the server so that it serves them from
/// memory: no file is opened per request and no path is read from a client.
struct WebFile {
    std::string_view path;  // as requested: "/", "/ranking.css", …
    std::string_view contentType;
    std::string_view body;
};

const std::vector<WebFile>& WebFiles();

}  // namespace tovira::server
