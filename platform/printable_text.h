// Text taken from outside (a script's line, a setting's value, a file's name) made fit to be
// shown on a terminal.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Every byte that is no printable ASCII as \xNN (an escape as \x1b); with a limit, at most that
// many bytes of the text, then "..." when more followed.
std::string printableText(std::string_view text, size_t limit = std::string_view::npos);

} // namespace platform
