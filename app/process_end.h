#pragma once
// The very end of the process, once its window has closed and the music has stopped.

// When background work still runs (a picture being read for a window that has closed: a
// key during a long decode, the preview's host gone), ends the process now with code
// instead of waiting for work nobody will see: a large PNG kept a closed preview for 4 s.
// The static teardown is left out, as it would take the decoders' libraries down under the
// job; stdio is flushed. Returns when no background work runs, for main to return.
void EndAtOnceIfBackgroundBusy(int code);
