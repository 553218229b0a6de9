/*
 * Joins the privacy-policy host and path with exactly one slash between them.
 */
#include "game/core/GameConst.h"

#include <cstdlib>

namespace tovira {

std::string GameConst::URL_Velst_PrivacyPolicy() {
    const char* host = std::getenv("TOVIRA_PRIVACY_HOST");
    // A variable set to an empty string also gives the default.
    std::string base = host && *host ? host : DefaultPrivacyPolicyHost;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + PrivacyPolicyPath;
}

}  // namespace tovira
