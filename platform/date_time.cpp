#include "platform/date_time.h"

#include "platform/backend.h"

namespace platform {

std::time_t secondsSince1970() {
    std::time_t seconds;
    std::tm local;
    detail::backendInUse().dateTime(seconds, local);
    return seconds;
}

std::tm localDateTime() {
    std::time_t seconds;
    std::tm local;
    detail::backendInUse().dateTime(seconds, local);
    return local;
}

} // namespace platform
