/*
 * Turns the words after the program name into an Options value or one error sentence, and holds
 * the help text. One index walks the words from left to right, and an option that takes a value
 * moves that index onto it, so the loop does not read the value as an option. Numbers must pass a
 * strict spelling check before the C library converts them. The first error ends the parse.
 * Conflicts between options are judged after the last word, so the order of the options does not
 * matter there.
 */
#include "app/command_line.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.hpp"
#include "game/autoplay/auto_player.hpp"

namespace app {

namespace {
/// Longest game time the headless host and the screenshot clock are asked to run (about 115
/// days): the host counts its frames of 1/60 s in an int.
constexpr double MAX_GAME_SECONDS = 10000000;

/// Plain decimal notation: an optional "-", digits, with `fraction` an optional fraction and
/// exponent. Spaces, "+", hex, "inf" and "nan", which strtod and strtoull would also take, are not.
bool IsPlainDecimal(const std::string& text, bool fraction) {
    // Digits before and after the point are counted together, so "5." and ".5" pass while "." and
    // "-" fail.
    size_t i = 0, digits = 0;
    auto isDigit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    if (i < text.size() && text[i] == '-') ++i;
    for (; isDigit(i); ++i)
        ++digits;
    if (fraction && i < text.size() && text[i] == '.')
        for (++i; isDigit(i); ++i)
            ++digits;
    // An exponent needs a digit somewhere before it and at least one after it: "1e3" and "1E-3"
    // pass, "e3" and "1e" do not.
    if (fraction && digits > 0 && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        if (!isDigit(i)) return false;
        while (isDigit(i))
            ++i;
    }
    // Stopping short of the end means a foreign character, as in "12x". Without `fraction` the
    // scan stops at the point of "1.5" and fails here too.
    return digits > 0 && i == text.size();
}

// Writes `out` only on success.
bool ParseDouble(const std::string& text, double& out) {
    if (!IsPlainDecimal(text, true)) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so a value left by an earlier call
    // would look like a failure.
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // "1e999" is well spelled but out of range, and errno reports it. The end check also refuses
    // "1.5" under a locale with another decimal point, where strtod would stop after the 1.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

/// Game seconds from 0 to MAX_GAME_SECONDS.
bool ParseGameSeconds(const std::string& text, double& out) {
    // Both limits are allowed. `out` is already overwritten when the range test fails, so callers
    // may use it only after true.
    return ParseDouble(text, out) && out >= 0 && out <= MAX_GAME_SECONDS;
}

bool ParseUnsigned(const std::string& text, uint64_t& out) {
    // strtoull would accept "-1" and wrap it to a huge number, so the sign is refused first.
    // Reading text[0] is fine because an empty text has already failed the spelling check.
    if (!IsPlainDecimal(text, false) || text[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    out = v;
    return true;
}

// The window's frame meter options. Returns false for an option that is not one of them; `error`
// is set when it is one but its value is missing.
bool ParseFrameMeterOption(const std::vector<std::string>& args, size_t& i, Options& o, std::string& error) {
    const std::string& a = args[i];
    if (a == "--show-fps") {
        o.showFps = true;
        return true;
    }
    if (a == "--frame-log") {
        // An empty name counts as missing, since an empty frameLog means that no log was asked
        // for.
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = "--frame-log needs a file name";
            // True although it failed: the option was recognised, so the caller reports this error
            // and not an unknown option.
            return true;
        }
        // `i` is the caller's own index, so its loop goes on after the file name.
        o.frameLog = args[++i];
        return true;
    }
    return false;
}
}  // namespace

// This text is written by hand: an option, limit or default changed in the parser or in Options
// must be changed here as well.
std::string UsageText() {
    return "usage: frostmill [options]\n"
           "       frostmill check-content [FILE]\n"
           "\n"
           "Makes ice lollies for customers. Without options it opens a window and plays.\n"
           "\n"
           "options:\n"
           "  --help                 show this text and exit\n"
           "  --version              show the version and exit\n"
           "  --headless             run without a window, audio or renderer (fixed 1/60 s step)\n"
           "  --seconds T            headless: stop after T seconds of game time and exit 0\n"
           "                         (not with --autoplay)\n"
           "  --save-dir DIR         where the save store and event log live\n"
           "                         (default: $XDG_DATA_HOME/frostmill, else ~/.local/share/frostmill)\n"
           "  --assets DIR           the asset root (default: the assets the program was built with)\n"
           "  --seed S               seed of the game's random draws (a whole number; without it\n"
           "                         each run takes a fresh one, logged at info level as \"seed N\")\n"
           "  --log-level L          error, warn, info or debug (default: warn)\n"
           "  --autoplay N           the built-in player plays N levels, printing one JSON line each\n"
           "  --skill S              the built-in player's skill: perfect, good or random\n"
           "  --screenshot FILE      render the frame at game time --at T to a PNG and exit\n"
           "  --at T                 game time of the screenshot in seconds\n"
           "  --show-fps             window: overlay the frames a second and each frame's\n"
           "                         milliseconds of update, fluid and render (F3 toggles it)\n"
           "  --frame-log FILE       window: write one line per frame (time, step, milliseconds)\n"
           "\n"
           "check-content [FILE]     check a game configuration (default: the shipped one);\n"
           "                         exit 0 when clean, 1 with one line per fault, 2 when unreadable\n";
}

// Expects the words without the program name. When `error` is set, the options hold only what was
// read up to that point. If an option with a value is repeated, the last one wins.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    auto fail = [&](std::string message) {
        r.error = std::move(message);
        return r;
    };
    size_t i = 0;
    if (!args.empty() && args[0] == "check-content") {
        o.checkContent = true;
        i = 1;
        // The file is optional: in "check-content --assets DIR" the second word starts with "--",
        // so it is left for the loop below.
        if (i < args.size() && args[i].rfind("--", 0) != 0) o.checkContentFile = args[i++];
    }
    for (; i < args.size(); ++i) {
        // Refers to the option word itself, so it still names the option after value() has moved
        // `i`.
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--seconds") {
            double d;
            if (!value(v) || !ParseGameSeconds(v, d))
                return fail("--seconds needs a number of seconds from 0 to 10000000");
            o.seconds = d;
        } else if (a == "--save-dir") {
            if (!value(v) || v.empty()) return fail("--save-dir needs a directory");
            o.saveDir = v;
        } else if (a == "--assets") {
            if (!value(v) || v.empty()) return fail("--assets needs a directory");
            o.assets = v;
        } else if (a == "--seed") {
            uint64_t s;
            if (!value(v) || !ParseUnsigned(v, s)) return fail("--seed needs a whole number >= 0");
            o.seed = s;
        } else if (a == "--log-level") {
            engine::LogLevel level;
            // The level is parsed only to check the word; the text is what gets stored, and
            // RunGame parses it again.
            if (!value(v) || !engine::Log::ParseLevel(v, level))
                return fail("--log-level needs one of error, warn, info, debug");
            o.logLevel = v;
        } else if (a == "--autoplay") {
            uint64_t n;
            // Zero is refused because it stands for no autoplay in Options, and the upper limit
            // keeps the cast to int in range.
            if (!value(v) || !ParseUnsigned(v, n) || n < 1 || n > 100000000)
                return fail("--autoplay needs a number of levels >= 1");
            o.autoplay = static_cast<int>(n);
        } else if (a == "--skill") {
            if (!value(v) || !game::ParseAutoSkill(v))
                return fail("--skill needs one of perfect, good, random");
            o.skill = v;
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty()) return fail("--screenshot needs a file name");
            o.screenshot = v;
        } else if (a == "--at") {
            double d;
            if (!value(v) || !ParseGameSeconds(v, d))
                return fail("--at needs a game time in seconds from 0 to 10000000");
            o.at = d;
        } else if (std::string error; ParseFrameMeterOption(args, i, o, error)) {
            if (!error.empty()) return fail(error);
        } else {
            return fail("unknown option '" + a + "' (see --help)");
        }
    }
    // Tests whether the option was given, not its value, so "--at 0" without a screenshot is
    // refused too.
    if (o.at && o.screenshot.empty()) return fail("--at goes with --screenshot");
    if (o.seconds && o.autoplay > 0)
        return fail("--seconds does not go with --autoplay: the built-in player stops after its levels");
    if (!o.screenshot.empty() && o.headless)
        return fail("--screenshot needs the window; leave out --headless");
    if (o.headless && (o.showFps || !o.frameLog.empty()))
        return fail("--show-fps and --frame-log need the window; leave out --headless");
    return r;
}

}  // namespace app
