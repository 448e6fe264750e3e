#include "app/page_query.hpp"

#include <cctype>
#include <sstream>
#include <vector>

namespace app {

namespace {
/// Undoes the URL's encoding of a query word: %xx and + for a space.
std::string Decode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

/// The options of the page's query ("?seed=5&autoplay=1"), as the command line's words
/// ("--seed", "5", "--autoplay", "1"). Only options that make sense in a page are taken; any other
/// is an error, as an unknown option is on the command line.
ParseResult ParseQuery(const std::string& query) {
    static const char* const TAKEN[] = {"seed", "autoplay", "skill", "log-level"};
    std::vector<std::string> args;
    std::string q = query.rfind('?', 0) == 0 ? query.substr(1) : query;
    std::stringstream in(q);
    std::string pair;
    while (std::getline(in, pair, '&')) {
        if (pair.empty()) continue;
        const size_t eq = pair.find('=');
        const std::string key = Decode(pair.substr(0, eq));
        const std::string value = eq == std::string::npos ? "" : Decode(pair.substr(eq + 1));
        bool taken = false;
        for (const char* t : TAKEN)
            taken = taken || key == t;
        if (!taken) {
            ParseResult bad;
            bad.error = "the page has no option '" + key + "' (it takes seed, autoplay, skill and log-level)";
            return bad;
        }
        args.push_back("--" + key);
        args.push_back(value);
    }
    return ParseCommandLine(args);
}

}  // namespace app
