#pragma once
// Switch between the fast paths of the layer and the plain reference loops that state
// their rules. Tests compare the two on random inputs; setting the environment variable
// IMAGESAVER_REFERENCE=1 makes every fast path call its reference loop for a whole run,
// so that a fault can be pinned on one side or the other.
namespace graphics {

// True when IMAGESAVER_REFERENCE is set to a value other than "" or "0" (read once).
bool UseReferencePaths();

}  // namespace graphics
