// The families that are not built yet: no rules, so their effects render as "no
// effect" (see effect_families.h). Delete a family's line when its file lands.
#include "transitions/effect_families.h"

