#pragma once
// alsa-lib keeps one error handler for the whole process. libout123's ALSA module, opened
// quietly, points it at a function of its own and leaves it there when the module is
// unloaded: after its device failed to open (no sound card) and at every close. The next
// ALSA error anywhere in the process (the next out123 module tried, which reaches ALSA
// through PortAudio; SDL's own sound) then jumps into unloaded code and the program dies.
//
// QuietAlsaErrors points the handler, when alsa-lib is loaded at all, at a silent function
// of this library, which is linked never to unload (-z nodelete). Called after every
// out123_open and out123_close, on the thread that made them.

namespace mpegdll {

void QuietAlsaErrors();

}  // namespace mpegdll
