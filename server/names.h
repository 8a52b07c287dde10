#pragma once
// Names that reach the file system.

#include <cstddef>
#include <string_view>

#include "protocol/wire_format.h"

namespace zqc::server {

/// The longest name the server stores a record or file under.
inline constexpr std::size_t MaxNameBytes = 64;

/// True when name is 1 to 64 bytes of letters, digits, ".", "-" and "_" and
/// does not begin with ".": such a name stays inside its directory on every
/// system and never clashes with the server's own hidden working files.
bool IsSafeName(std::string_view name);

/// The name part of a client's file name: the text after its last backslash
/// or slash (the client sends a full Windows path).
std::string_view NamePart(std::string_view filename);

}  // namespace zqc::server
