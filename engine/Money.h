// Money is integer pence everywhere; this shows it as pounds and pence.
#pragma once

#include <cstdio>
#include <string>

/// "%d.%02d" of amount / 100 and amount % 100 (a negative amount keeps its sign once).
inline std::string formatMoney(long pence)
{
    char text[32];
    const char* sign = pence < 0 ? "-" : "";
    const long magnitude = pence < 0 ? -pence : pence;
    std::snprintf(text, sizeof text, "%s%ld.%02ld", sign, magnitude / 100, magnitude % 100);
    return text;
}
