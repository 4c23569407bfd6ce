#pragma once
// The program's own loadable modules: parts built apart with the large libraries only they
// need (the decoders of today's picture formats, the media player on SDL), loaded through
// the installed LibraryLoader when first needed rather than linked at start.
//
// They lie in the program's library folder, beside the MP3 library. The show's program may
// be a copy beside a saver's settings file, so its own folder is not enough: the folders
// searched are the real program's folder, the library folder as seen from there (an
// installation unpacked or moved elsewhere finds its own), and the library folder fixed
// when the program was built.
#include <string>
#include <vector>

namespace platform {

// Sets the folders from the real program file (/proc/self/exe on Linux; empty when
// unknown). Until then only the library folder fixed at build time is searched.
void LookForModulesBeside(const std::string& realProgramFile);

// Every path the module file is looked for at, in order.
std::vector<std::string> ModulePaths(const char* file);

// Loads the module from the first path where it loads and has entry, and returns the
// entry's address; the module then stays loaded for the process (its code may run on any
// thread until the end). nullptr when none does, with why naming every path tried and
// what was wrong there.
void* LoadModuleEntry(const char* file, const char* entry, std::string& why);

}  // namespace platform
