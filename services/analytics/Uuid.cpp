/*
 * Wraps the system's uuid library to return identifiers as strings.
 */
#include "services/analytics/Uuid.h"

#include <uuid/uuid.h>

namespace tovira::services {

std::string NewUuid() {
    uuid_t id;
    uuid_generate_random(id);
    // 36 characters plus the terminating zero.
    char text[37];
    uuid_unparse_lower(id, text);
    return text;
}

}  // namespace tovira::services
