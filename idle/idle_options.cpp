/*
 * Parses imagesaver-idle's arguments from left to right into IdleOptions. The options start as
 * Action::Usage and turn to Run only when a valid timeout and a saver have both been seen. --help
 * or --version returns at once unless an earlier argument has already failed, and the first bad
 * argument returns with its message. The timeout may come as --timeout=N or --timeout N, and the
 * last one given counts. The saver is the first word that does not start with '-', or the single
 * word after --.
 */
#include "idle/idle_options.h"

#include <charconv>

const char* const kIdleUsage =
    "usage: imagesaver-idle --timeout SECONDS SAVER\n"
    "Starts the saver's show (SAVER /s) each time the user has given no input for SECONDS,\n"
    "through the desktop's idle notifications (Wayland, GNOME) or the X server's idle time.\n"
    "\n"
    "  --timeout SECONDS     idle time before the show, 1 to 4294967\n"
    "  --help, -h            this text\n"
    "  --version             the program's version\n";

namespace {

bool ParseSeconds(const std::string& text, unsigned& seconds)
{
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, seconds);
    // from_chars rejects an empty text, a sign, leading spaces and overflow, and at == end rejects
    // trailing text, so '10s' fails. The upper bound keeps the timeout at or below 4294967000 ms,
    // under 2^32.
    return error == std::errc() && at == end && seconds >= 1 && seconds <= kMaxIdleTimeoutSeconds;
}

}  // namespace

IdleOptions ParseIdleOptions(const std::vector<std::string>& args)
{
    IdleOptions options;
    bool timeoutGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            options.action = IdleOptions::Action::Help;
            return options;
        }
        if (a == "--version") {
            options.action = IdleOptions::Action::Version;
            return options;
        }
        std::string value;
        if (a.rfind("--timeout=", 0) == 0) {
            value = a.substr(10);
        } else if (a == "--timeout" && i + 1 < args.size()) {
            value = args[++i];
        } else if (a == "--") {
            // Exactly one argument must follow -- and no saver may have been named before it, so
            // 'x -- y' fails.
            if (i + 2 != args.size() || !options.saver.empty()) {
                options.error = "one saver after --";
                return options;
            }
            options.saver = args[++i];
            break;
        } else if (!a.empty() && a[0] != '-' && options.saver.empty()) {
            options.saver = a;
            continue;
        } else {
            options.error = "unexpected argument '" + a + "'";
            return options;
        }
        if (!ParseSeconds(value, options.timeoutSeconds)) {
            options.error = "--timeout takes a whole number of seconds from 1 to 4294967, not '" + value + "'";
            return options;
        }
        timeoutGiven = true;
    }
    if (!timeoutGiven)
        options.error = "--timeout SECONDS is needed";
    else if (options.saver.empty())
        options.error = "no saver to start";
    else
        options.action = IdleOptions::Action::Run;
    return options;
}
