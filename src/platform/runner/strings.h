#pragma once

#include <string>
#include <string_view>

namespace runner {

// Joins pieces of a message by appending. (GCC 12 at -O3 misreads
// `"literal" + std::string(...)` as an overlapping copy and warns.)
template <class... Parts>
std::string cat(const Parts&... parts) {
    std::string out;
    ((out += parts), ...);
    return out;
}

} // namespace runner
