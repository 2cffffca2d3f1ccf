#pragma once

#include <string>
#include <string_view>

namespace web {

// Keeps A-Z a-z 0-9 - . _ ~ and writes every other byte as %XX (upper-case
// hex), so the result can stand as one query value or path segment.
std::string percentEncode(std::string_view s);

// True when the address starts with http:// or https:// (any letter case)
// followed by a host.
bool isWebAddress(std::string_view url);

// Writes the bytes that cannot stand in an address as they are (spaces,
// control bytes, bytes from 0x7F up, and " < > \ ^ ` { | }) as %XX and keeps
// everything else, including existing %XX escapes, untouched.
std::string escapeAddress(std::string_view url);

} // namespace web
