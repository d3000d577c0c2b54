#include "VorristPluginProcessor.h"

#include "VorristUtilities.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
const juce::String screenWidthMacro { "$SCREEN_WIDTH" };
const juce::String screenHeightMacro { "$SCREEN_HEIGHT" };

// Blank-separated tokens; a double-quoted run stays inside one token.
juce::StringArray tokenise (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, " \n\r\t", "\"");
    return tokens;
}

bool isNameCharacter (char32_t c)
{
    return juce::CharacterFunctions::isLetterOrDigit (static_cast<juce::juce_wchar> (c)) || c == '_';
}

// Whether text holds `word` at index, not followed by a further name character.
bool holdsWholeWordAt (const std::u32string& text, size_t index, const std::u32string& word)
{
    if (text.compare (index, word.size(), word) != 0)
        return false;

    const auto next = index + word.size() < text.size() ? text[index + word.size()] : U'\0';
    return ! (isNameCharacter (word.back()) && isNameCharacter (next));
}

std::u32string toUtf32 (const juce::String& text)
{
    return std::u32string (reinterpret_cast<const char32_t*> (text.toUTF32().getAddress()));
}

void sortLongestFirst (juce::StringArray& words)
{
    std::stable_sort (words.begin(), words.end(),
                      [] (const juce::String& a, const juce::String& b) { return a.length() > b.length(); });
}
} // namespace

void VorristPluginProcessor::getMacros (const juce::StringArray& lines)
{
    // Only the macros of this document count: a reload forgets deleted ones.
    macroText.clear();

    juce::Array<juce::var> names, strings;

    for (const auto& line : lines)
    {
        const auto copy = line.replace ("\n", " ");
        auto tokens = tokenise (copy);
        tokens.removeEmptyStrings (true);

        if (tokens.size() < 2 || ! tokens[0].containsIgnoreCase ("define"))
            continue;

        const auto& name = tokens[1];
        juce::String text (" ");

        if (VorristUtilities::indexOfUnquoted (copy, ';') < 0)
        {
            const auto nameStart = copy.indexOf (copy.indexOf (tokens[0]) + tokens[0].length(), name);
            text = copy.substring (nameStart + name.length()) + " ";
        }

        macroText.set ("$" + name, " " + text);
        names.add ("$" + name);
        strings.add (" " + text.trim());
    }

    macroText.set (screenWidthMacro, juce::String (screenWidth));
    macroText.set (screenHeightMacro, juce::String (screenHeight));

    names.add (screenWidthMacro);
    names.add (screenHeightMacro);
    strings.add (juce::String (screenWidth));
    strings.add (juce::String (screenHeight));

    macroNames = names;
    macroStrings = strings;
}

void VorristPluginProcessor::expandMacroText (juce::String& line)
{
    // A reference begins a token: at the start of the line, after white space
    // or directly after "(". Outside double quotes.
    juce::StringArray resolved, unresolved;

    for (const auto& token : tokenise (line.replace ("(", "( ")))
    {
        if (! token.startsWithChar ('$'))
            continue;

        const auto name = token.removeCharacters (",() ");

        if (macroText.contains (name))
            resolved.addIfNotAlreadyThere (name);
        else
            unresolved.addIfNotAlreadyThere (token);
    }

    if (resolved.isEmpty() && unresolved.isEmpty())
        return;

    // A resolved macro replaces each whole reference to it anywhere in the
    // line; an unresolved reference goes with the punctuation glued to it.
    // The longest name is tried first, and no replacement text is read again.
    sortLongestFirst (resolved);
    sortLongestFirst (unresolved);

    std::vector<std::pair<std::u32string, std::u32string>> replacements;

    for (const auto& name : resolved)
        replacements.emplace_back (toUtf32 (name), toUtf32 (macroText[juce::Identifier (name)].toString()));

    for (const auto& token : unresolved)
        replacements.emplace_back (toUtf32 (token), std::u32string());

    const auto text = toUtf32 (line);
    std::u32string result;
    result.reserve (text.size() + 16);

    for (size_t i = 0; i < text.size();)
    {
        bool replaced = false;

        if (text[i] == U'$')
        {
            for (const auto& [reference, replacement] : replacements)
            {
                if (holdsWholeWordAt (text, i, reference))
                {
                    result += replacement;
                    i += reference.size();
                    replaced = true;
                    break;
                }
            }
        }

        if (! replaced)
            result += text[i++];
    }

    line = juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (result.c_str())));
}
