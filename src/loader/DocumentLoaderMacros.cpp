// The widget-section macros: reading the #define lines and expanding
// references in widget lines.

#include "DocumentLoader.h"

#include "FileUtilities.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
const juce::String screenWidthMacro { "$SCREEN_WIDTH" };
const juce::String screenHeightMacro { "$SCREEN_HEIGHT" };

bool isBreak (char32_t c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isNameCharacter (char32_t c)
{
    return juce::CharacterFunctions::isLetterOrDigit (static_cast<juce::juce_wchar> (c)) || c == '_';
}

std::u32string toUtf32 (const juce::String& text)
{
    return std::u32string (reinterpret_cast<const char32_t*> (text.toUTF32().getAddress()));
}

juce::String fromUtf32 (const std::u32string& text)
{
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (text.c_str())));
}

// The references of a line and what each becomes, matched where they stand
// by walking a trie of their code points: at each "$" the longest reference
// that ends a word is taken, those that name a macro before those that do not.
class ReferenceTrie
{
public:
    void add (const std::u32string& reference, const juce::String* replacement, bool resolved)
    {
        if (replacement != nullptr)
            replacements.push_back (toUtf32 (*replacement));

        int node = 0;

        for (const auto c : reference)
        {
            const auto key = edgeKey (node, c);
            const auto edge = edges.find (key);

            if (edge != edges.end())
            {
                node = edge->second;
            }
            else
            {
                nodes.push_back ({});
                node = static_cast<int> (nodes.size()) - 1;
                edges.emplace (key, node);
            }
        }

        nodes[static_cast<size_t> (node)] = { resolved ? static_cast<int> (replacements.size()) - 1 : -1, resolved, true };
    }

    // The length of the reference at `start` and its replacement (nullptr
    // when the reference is removed); 0 when none stands there.
    size_t match (const std::u32string& text, size_t start, const std::u32string*& replacement) const
    {
        size_t resolvedLength = 0, unresolvedLength = 0;
        int resolvedText = -1;
        int node = 0;

        for (auto i = start; i < text.size(); ++i)
        {
            const auto edge = edges.find (edgeKey (node, text[i]));

            if (edge == edges.end())
                break;

            node = edge->second;
            const auto& reached = nodes[static_cast<size_t> (node)];

            if (! reached.isEnd)
                continue;

            // A reference ending in a name character must not run on into one.
            const auto next = i + 1 < text.size() ? text[i + 1] : U'\0';

            if (isNameCharacter (text[i]) && isNameCharacter (next))
                continue;

            if (reached.resolved)
            {
                resolvedLength = i + 1 - start;
                resolvedText = reached.replacement;
            }
            else
            {
                unresolvedLength = i + 1 - start;
            }
        }

        replacement = resolvedLength > 0 ? &replacements[static_cast<size_t> (resolvedText)] : nullptr;
        return resolvedLength > 0 ? resolvedLength : unresolvedLength;
    }

private:
    struct Node
    {
        int replacement = -1;
        bool resolved = false;
        bool isEnd = false;
    };

    static std::uint64_t edgeKey (int node, char32_t c)
    {
        return (static_cast<std::uint64_t> (node) << 32) | static_cast<std::uint64_t> (c);
    }

    std::vector<Node> nodes { Node() };
    std::vector<std::u32string> replacements;
    std::unordered_map<std::uint64_t, int> edges;
};
} // namespace

void DocumentLoader::getMacros (const juce::StringArray& lines)
{
    // Only the macros of this document count: a reload forgets deleted ones.
    macroText.clear();

    juce::Array<juce::var> names, strings;
    juce::int64 documentSize = 0;

    for (const auto& line : lines)
    {
        documentSize += static_cast<juce::int64> (line.getNumBytesAsUTF8()) + 1;

        if (! line.containsIgnoreCase ("define"))
            continue;

        const auto copy = line.replace ("\n", " ");
        juce::StringArray tokens;
        tokens.addTokens (copy, " \n\r\t", "\"");
        tokens.removeEmptyStrings (true);

        if (tokens.size() < 2)
            continue;

        const auto& name = tokens[1];
        juce::String text (" ");

        if (FileUtilities::indexOfUnquoted (copy, ';') < 0)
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

    macroExpansion = { juce::jmax (MacroExpansion::minimum, MacroExpansion::factor * documentSize) };
}

void DocumentLoader::expandMacroText (juce::String& line)
{
    if (macroExpansion.stopped || ! line.containsChar ('$'))
        return;

    const auto text = toUtf32 (line);

    // A reference is a token that begins with "$": tokens end at blanks
    // outside double quotes, and a "(" ends one as if a blank followed it.
    // Its name is the token without ",", "(", ")" and blanks.
    std::unordered_set<std::u32string> references;
    std::u32string token;
    bool quoted = false, atTokenStart = true, inReference = false, tooLong = false, sawLongReference = false;

    const auto endToken = [&]
    {
        if (inReference && ! tooLong)
            references.insert (token);

        sawLongReference = sawLongReference || tooLong;
        inReference = tooLong = false;
        atTokenStart = true;
        token.clear();
    };

    const auto read = [&] (char32_t c)
    {
        if (! quoted && isBreak (c))
            return endToken();

        if (atTokenStart)
            inReference = c == '$';

        atTokenStart = false;

        if (inReference && ! tooLong)
        {
            tooLong = token.size() >= maxMacroReferenceLength;
            token += c;
        }

        if (c == '"')
            quoted = ! quoted;
    };

    for (const auto c : text)
    {
        read (c);

        if (c == '(')
            read (' ');
    }

    endToken();

    if (sawLongReference)
        logMessage ("A macro reference longer than " + juce::String (maxMacroReferenceLength)
                    + " characters is left as it stands: " + line.substring (0, 200));

    if (references.empty())
        return;

    ReferenceTrie trie;

    for (const auto& reference : references)
    {
        std::u32string name;

        for (const auto c : reference)
            if (c != ',' && c != '(' && c != ')' && c != ' ')
                name += c;

        if (const auto* replacement = macroText.find (fromUtf32 (name).toStdString()))
            trie.add (name, replacement, true);
        else
            trie.add (reference, nullptr, false);
    }

    // A resolved macro replaces each whole reference to it anywhere in the
    // line; an unresolved reference goes with the punctuation glued to it.
    // No replacement text is read again. What the expansion adds counts
    // against what this document's macros may add in all.
    const auto limit = text.size() + static_cast<size_t> (juce::jmax<juce::int64> (0, macroExpansion.left));
    std::u32string result;
    result.reserve (text.size());

    for (size_t i = 0; i < text.size();)
    {
        const std::u32string* replacement = nullptr;
        const auto length = text[i] == U'$' ? trie.match (text, i, replacement) : 0;

        if (length == 0)
        {
            result += text[i++];
            continue;
        }

        if (replacement != nullptr)
        {
            if (result.size() + replacement->size() > limit)
            {
                macroExpansion.stopped = true;
                logMessage ("The widget section's macros expand to more than "
                            + juce::String (macroExpansion.limit / (1024 * 1024))
                            + " MB; no macro is expanded from this line on: " + line.substring (0, 200));
                return;
            }

            result += *replacement;
        }

        i += length;
    }

    macroExpansion.left -= static_cast<juce::int64> (result.size()) - static_cast<juce::int64> (text.size());
    line = fromUtf32 (result);
}
