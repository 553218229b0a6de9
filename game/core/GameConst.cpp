/*
 * Joins a host, stripped of trailing slashes, to the fixed policy path.
 */
#include "game/core/GameConst.h"

namespace tovira {

std::string GameConst::URL_Velst_PrivacyPolicy(std::string host) {
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + PrivacyPolicyPath;
}

}  // namespace tovira
