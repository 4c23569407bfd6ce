// libFuzzer target: arbitrary text as an effect list ("useeffects" and the per-picture
// "effects" values). Beyond crashes it checks the round trip: the text the settings file
// would get back for a set reads as the same set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/effect_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TEffectSet set = ParseEffectList(std::string_view(reinterpret_cast<const char*>(data), size));
    if (ParseEffectList(EffectListText(set)) != set)
        std::abort();
    EffectsKeyOf(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
