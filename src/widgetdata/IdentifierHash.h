#pragma once

#include <cstdint>

// Hash of an identifier's UTF-8 bytes: the sum of byte[i] * 101^i with each
// byte taken as a signed char, wrapping modulo 2^64. The empty text gives the
// seed; any longer text ignores it. constexpr so that it can key a switch.
constexpr std::int64_t HashStringToInt (const char* bytes, unsigned long long seed)
{
    if (bytes == nullptr || *bytes == 0)
        return static_cast<std::int64_t> (seed);

    std::uint64_t hash = 0, power = 1;

    for (; *bytes != 0; ++bytes)
    {
        hash += static_cast<std::uint64_t> (static_cast<std::int64_t> (static_cast<signed char> (*bytes))) * power;
        power *= 101u;
    }

    return static_cast<std::int64_t> (hash);
}
