#pragma once
// The path the program was started under, which names the saver: a link named after the
// saver, in the saver's folder, beside its settings file.
#include <string>
#include <string_view>

// argv[0] with a "/" is that path made absolute (links are kept, not followed). A bare
// name was found by the shell (or xscreensaver) through PATH: the first PATH entry
// holding an executable file of that name gives the path, an empty entry meaning the
// current folder. Empty when nothing is found; the real executable then stands.
std::string ProgramPathAsStarted(std::string_view argv0, const char* pathVariable);
