#pragma once

#include "OpcodeSupport.h"

// strToArray (i-time): S[] from a text and a delimiter. Every occurrence of
// the delimiter (a whole string, byte for byte) ends an element, empty ones
// included; what follows the last occurrence is the last element unless it
// is empty. An empty delimiter gives the whole text as the one element.
struct StrToArray : OpcodeSupport::Record<1, 2>
{
    int init();
};

// strRemove (i-time): the text with occurrences of a string removed, at most
// count of them when the optional count is 1 or more, all otherwise. After a
// removal the search goes on where it was removed, so that an occurrence the
// two sides form together is removed too.
struct StrRemove : OpcodeSupport::Record<1, 3>
{
    int init();
};
