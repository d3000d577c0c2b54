/*
 * Splits a text into a string array and removes occurrences of a substring, both byte by byte and
 * at init time only. Two plain functions do the work on std::string values; the opcodes' init
 * methods fetch the arguments and store the result.
 */
#include "StringOpcodes.h"

#include "FileUtilities.h"

namespace
{
std::vector<std::string> split (const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> parts;

    // An empty delimiter would match at every position without moving start, and the loop below
    // would never end.
    if (delimiter.empty())
    {
        if (! text.empty())
            parts.push_back (text);

        return parts;
    }

    size_t start = 0;

    for (auto found = text.find (delimiter); found != std::string::npos; found = text.find (delimiter, start))
    {
        parts.push_back (text.substr (start, found - start));
        start = found + delimiter.size();
    }

    // With the delimiter "," the text "a,,b," gives "a", "" and "b": the inner empty piece is
    // kept, the one after the last comma is not.
    if (start < text.size())
        parts.push_back (text.substr (start));

    return parts;
}

std::string removeOccurrences (std::string text, const std::string& unwanted, int count)
{
    // An empty string is found everywhere and erasing it changes nothing, so the loop would not
    // end without a positive count.
    if (unwanted.empty())
        return text;

    int removed = 0;

    for (auto found = text.find (unwanted); found != std::string::npos; found = text.find (unwanted, found))
    {
        text.erase (found, unwanted.size());

        // For "a-b-c" without "-", a count of 1 gives "ab-c" and 0 gives "abc". Negative counts
        // act like 0.
        if (count >= 1 && ++removed == count)
            break;
    }

    return text;
}
} // namespace

int StrToArray::init()
{
    return OpcodeSupport::guarded (csound, this, true, [this]
    {
        using namespace OpcodeSupport;
        const auto parts = split (getBytes (inargs.str_data (0)), getBytes (inargs.str_data (1)));

        if (! setStringArray (csound, getArray (outargs (0)), parts))
            return initError (csound, "strToArray: the output is not a string array");

        return OK;
    });
}

int StrRemove::init()
{
    return OpcodeSupport::guarded (csound, this, true, [this]
    {
        using namespace OpcodeSupport;
        // An omitted count arrives as 0, the default of the "o" input type, and so removes without
        // limit.
        setString (csound, outargs.str_data (0),
                   removeOccurrences (getBytes (inargs.str_data (0)), getBytes (inargs.str_data (1)),
                                      FileUtilities::truncateToInt (inargs[2])));
        return OK;
    });
}
