#pragma once
// The web page's options come from its URL query ("?seed=5&autoplay=1&skill=perfect"): the same
// options as the command line's, under the same names without the dashes. Only those that make
// sense in a page are taken (seed, autoplay, skill, log-level); any other is refused, as an unknown
// option is on the command line.

#include <string>

#include "app/command_line.hpp"

namespace app {

/// `query` with or without its leading '?'. Words are URL-decoded (%xx, + for a space).
ParseResult ParseQuery(const std::string& query);

}  // namespace app
