#include "config/effect_list.h"

#include "config/utils.h"

const char* const DefaultUseEffects =
    "59,58,70,69,82,83,81,80,84,85,6,5,23,22,7,8,14,15,31,32,113,112,111,110,114,115,116,65,66,76,77,100,"
    "102,101,103,106,107,104,105,67,68,78,79,108,109,86,88,87,89,93,91,92,90,96,97,94,95,98,99,16,17,33,34,"
    "123,124,125,126,60,61,71,72,63,62,73,74,75,64,11,12,28,29,53,54,55,57,24,25,45,44,46,43,117,118,127,"
    "129,128,133,132,131,130,135,134,142,143,144,";

namespace {

// A decimal integer as the platform's StrToInt reads one: leading blanks, an optional
// sign, digits and nothing after them. Leading zeros are digits like any other, so the
// length of a token says nothing; a value too large for 32 bits is not an integer.
bool ParseDecimal(std::string_view t, long long& value)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty())
        return false;
    const long long limit = negative ? 2147483648LL : 2147483647LL;
    value = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > limit)
            return false;
    }
    if (negative)
        value = -value;
    return true;
}

}  // namespace

TEffectSet ParseEffectList(std::string_view text)
{
    TEffectSet set;
    size_t comma;
    while ((comma = text.find(',')) != std::string_view::npos) {
        long long n;
        if (ParseDecimal(text.substr(0, comma), n) && n >= 0 && n < static_cast<long long>(TEffectSet().size()))
            set.set(static_cast<size_t>(n));
        text.remove_prefix(comma + 1);
    }
    return set;
}

std::string EffectListText(const TEffectSet& set)
{
    std::string out;
    for (size_t i = 0; i < set.size(); ++i) {
        if (set.test(i))
            out += std::to_string(i) + ",";
    }
    return out;
}

std::string EffectsKeyOf(const std::string& picturePath)
{
    return RemoveChars(ExtractFileName(picturePath), "[]");
}
