/*
 * Parses a 32-bit integer spelled in decimal or hex. StrToInt skips blanks, reads the sign and the
 * prefix, and then picks the limit that ParseDigits enforces. ParseDigits builds the value digit
 * by digit within that limit.
 */
#include "config/profile_integer.h"

#include "config/ini_line.h"

namespace config {

namespace {

bool ParseDigits(std::string_view digits, unsigned base, uint64_t limit, uint64_t& value)
{
    if (digits.empty())
        return false;
    value = 0;
    for (char c : digits) {
        unsigned d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        value = value * base + d;
        // The check runs after each digit, so value never exceeds limit before the next multiply,
        // and value * base stays well inside 64 bits.
        if (value > limit)
            return false;
    }
    return true;
}

}  // namespace

std::optional<int32_t> StrToInt(std::string_view text)
{
    while (!text.empty() && ini_line::IsBlank(text.front()))
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    uint64_t value;
    if (!text.empty() && text.front() == '$') {
        if (!ParseDigits(text.substr(1), 16, 0xFFFFFFFFu, value))
            return std::nullopt;
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (!ParseDigits(text.substr(2), 16, 0xFFFFFFFFu, value))
            return std::nullopt;
    } else {
        // The decimal limit depends on the sign: "-2147483648" fits under 0x80000000, but
        // "2147483648" is over 0x7FFFFFFF and fails.
        if (!ParseDigits(text, 10, negative ? 0x80000000u : 0x7FFFFFFFu, value))
            return std::nullopt;
        int64_t v = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
        return static_cast<int32_t>(v);
    }
    // Hex may use all 32 bits; the sign then applies to the 32-bit pattern.
    uint32_t bits = static_cast<uint32_t>(value);
    if (negative)
        bits = 0u - bits;
    return static_cast<int32_t>(bits);
}

std::optional<int32_t> ParseProfileInteger(std::string_view text)
{
    return StrToInt(text);
}

}  // namespace config
