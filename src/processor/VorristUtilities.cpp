/*
 * Rewrites and measures text, reads header values out of a document, vets fonts before JUCE sees
 * them, and works out where documents, presets and user data lie. The functions keep no state
 * between calls and report failure through their result: a null typeface, an invalid tree, an
 * empty file or a default number. The path functions build on one another: the bundle test decides
 * both the document's place and the plug-in's name, and the data folder starts from the home
 * directory in the user database.
 */
#include "VorristUtilities.h"

#include "BoundedFile.h"
#include "VorristWidgetData.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
// Drops every "/*" comment up to its "*/", and every "*/" that closes none;
// an unclosed comment stays. One pass over the text: the next mark of each
// kind is looked for again only once the pass has gone beyond it.
juce::String removeBlockComments (const juce::String& text)
{
    const auto source = text.toStdString();
    std::string kept;
    kept.reserve (source.size());

    auto open = source.find ("/*");
    auto close = source.find ("*/");

    for (size_t i = 0; i < source.size();)
    {
        if (open != std::string::npos && open < i)
            open = source.find ("/*", i);

        if (close != std::string::npos && close < i)
            close = source.find ("*/", i);

        if (open == std::string::npos || close == std::string::npos)
        {
            kept.append (source, i, std::string::npos);
            break;
        }

        kept.append (source, i, juce::jmin (open, close) - i);
        i = close + 2;
    }

    // The cuts fall beside ASCII marks, so no multi-byte character is split and the bytes are
    // still valid UTF-8.
    return juce::String::fromUTF8 (kept.data(), static_cast<int> (kept.size()));
}

// Codes 9 to 13 are the tab, the line breaks, the vertical tab and the form feed. Other Unicode
// spaces stay.
juce::String trimLeadingWhitespace (const juce::String& line)
{
    int start = 0;

    while (start < line.length() && (line[start] == ' ' || (line[start] >= 9 && line[start] <= 13)))
        ++start;

    return line.substring (start);
}

// The C library's atoi (leading sign and digits, 0 without any), clamped to
// the range of int instead of overflowing.
int parseLeadingInteger (const juce::String& text)
{
    const auto value = std::strtol (text.toRawUTF8(), nullptr, 10);
    return static_cast<int> (juce::jlimit (static_cast<long> (INT_MIN), static_cast<long> (INT_MAX), value));
}

// JUCE's Linux typeface code dereferences the face of data that FreeType
// cannot open, and the first character map of a face that has none.
bool isUsableFontData (const juce::MemoryBlock& data)
{
    FT_Library library = nullptr;

    if (FT_Init_FreeType (&library) != 0)
        return false;

    // FreeType reads the caller's bytes in place, so the block must outlive the face. Only the
    // first face of a collection is tried.
    FT_Face face = nullptr;
    auto usable = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data.getData()),
                                      static_cast<FT_Long> (data.getSize()), 0, &face) == 0;

    if (usable)
    {
        // A face without a Unicode map still passes if it has some other map. This has to be asked
        // before the face is released, and the face goes before its library.
        usable = FT_Select_Charmap (face, FT_ENCODING_UNICODE) == 0 || face->num_charmaps > 0;
        FT_Done_Face (face);
    }

    FT_Done_FreeType (library);
    return usable;
}

bool isInsideLv2Bundle (const juce::File& binary)
{
    return binary.getParentDirectory().getFileExtension() == ".lv2";
}
} // namespace

juce::String VorristUtilities::convertWhitespaceEscapeChars (const juce::String& text)
{
    return replaceAll (replaceAll (text, "\\n", "\n"), "\\t", "\t");
}

juce::String VorristUtilities::replaceAll (const juce::String& text, const juce::String& target, const juce::String& replacement)
{
    // An empty target is found at every position, so the loop below would never move on.
    if (target.isEmpty())
        return text;

    const auto source = text.toStdString();
    const auto find = target.toStdString();
    const auto insert = replacement.toStdString();
    auto found = source.find (find);

    if (found == std::string::npos)
        return text;

    std::string result;
    result.reserve (source.size());
    size_t from = 0;

    // The search resumes after the match in the source, never in the inserted text, so a
    // replacement that contains the target cannot loop. Matches do not overlap: replacing "aa" by
    // "b" in "aaa" gives "ba".
    for (; found != std::string::npos; found = source.find (find, from))
    {
        result.append (source, from, found - from).append (insert);
        from = found + find.size();
    }

    result.append (source, from, std::string::npos);
    return juce::String::fromUTF8 (result.data(), static_cast<int> (result.size()));
}

juce::String VorristUtilities::decodeCodeEscapes (const juce::String& text)
{
    auto decoded = text;

    // Each escape gets its own pass. The characters put in cannot start an escape of a later pass,
    // so text is decoded one level only: "&amp;amp;" becomes "&amp;".
    for (const auto& [escape, character] : { std::pair { "$lt;", "<" }, { "&amp;", "&" }, { "$quote;", "\"" }, { "$gt;", ">" } })
        decoded = replaceAll (decoded, escape, character);

    return decoded;
}

// Counts characters, not bytes. In a"b,c",d the comma at 3 is inside quotes, so a search for a
// comma returns 6. An unclosed quote hides all that follows it, and a search for the quote mark
// itself returns -1.
int VorristUtilities::indexOfUnquoted (const juce::String& text, juce::juce_wchar character)
{
    bool quoted = false;
    int index = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p, ++index)
    {
        if (*p == '"')
            quoted = ! quoted;
        else if (*p == character && ! quoted)
            return index;
    }

    return -1;
}

// Casting a double outside the range of int is undefined, so the value is clamped first, and NaN,
// which clamping would not catch, becomes 0. Thus -3.9 gives -3 and 1e12 gives 2147483647.
int VorristUtilities::truncateToInt (double value)
{
    if (std::isnan (value))
        return 0;

    return static_cast<int> (juce::jlimit (static_cast<double> (std::numeric_limits<int>::min()),
                                           static_cast<double> (std::numeric_limits<int>::max()), std::trunc (value)));
}

// The search starts at the line that is exactly the opening tag, and the first assignment to the
// name wins. Without one the result is -1, or 2 for nchnls.
int VorristUtilities::getHeaderInfo (const juce::String& csdText, const juce::String& headerName)
{
    const auto lines = juce::StringArray::fromLines (removeBlockComments (csdText));
    const auto first = lines.indexOf ("<CsInstruments>");

    if (first >= 0)
    {
        for (int i = first; i < lines.size(); ++i)
        {
            // The line comment goes first, so that an equals sign inside it is not taken for an
            // assignment. The line "ksmps = 32 ; size" leaves "ksmps" before the sign and 32 after
            // it.
            auto line = lines[i].upToFirstOccurrenceOf (";", false, false);
            line = trimLeadingWhitespace (line.removeCharacters ("\t"));

            const auto equals = line.indexOfChar ('=');

            // The whole left side must equal the name, case included; a name that merely contains
            // it does not match.
            if (equals >= 0 && line.substring (0, equals).trimEnd() == headerName)
                return parseLeadingInteger (line.substring (equals + 1, 100).trim());
        }
    }

    return headerName == "nchnls" ? 2 : -1;
}

void VorristUtilities::searchDirectoryForFiles (const juce::String& directory,
                                                const juce::String& wildcard,
                                                juce::Array<juce::File>& files,
                                                juce::StringArray& names,
                                                int& count,
                                                const juce::File& baseFolder)
{
    // An empty directory means the base folder itself, and an absolute one replaces it, as
    // getChildFile does with absolute paths.
    const auto folder = directory.isEmpty() ? baseFolder : baseFolder.getChildFile (directory);

    if (folder.isDirectory())
        files.addArray (folder.findChildFiles (juce::File::findFiles, false, wildcard));

    files.sort();

    // Names are added for the whole of files, not just for what was found here. The two arrays
    // match by index only if both come in empty.
    for (const auto& file : files)
        names.add (file.getFileNameWithoutExtension());

    count = files.size();
}

// A missing file gives null silently; one that cannot be read or used gives null and a log entry.
juce::Typeface::Ptr VorristUtilities::getFontFromFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;

    juce::String reason;
    const auto data = BoundedFile::readBytes (file, BoundedFile::mediaCap, reason);

    if (! data.has_value())
    {
        juce::Logger::writeToLog ("Could not read a font: " + reason);
        return nullptr;
    }

    if (! isUsableFontData (*data))
    {
        juce::Logger::writeToLog ("Could not read a font from " + file.getFullPathName());
        return nullptr;
    }

    return juce::Typeface::createSystemTypefaceFor (data->getData(), data->getSize());
}

// "Synth.lv2/plug.so" leads to "Synth.lv2/Synth.csd", while "a/b/Synth.so" leads to "a/Synth.csd",
// one folder above the binary's. Whether the document exists is not checked.
juce::File VorristUtilities::getDocumentForBinary (const juce::File& binary)
{
    const auto folder = binary.getParentDirectory();

    if (isInsideLv2Bundle (binary))
        return folder.getChildFile (folder.getFileNameWithoutExtension() + ".csd");

    return folder.getParentDirectory().getChildFile (binary.getFileNameWithoutExtension() + ".csd");
}

juce::ValueTree VorristUtilities::readFormLine (const juce::String& line)
{
    // This spares most lines the parsing. The word may also stand elsewhere in a line, so the
    // parsed type decides below.
    if (! line.contains (VorristWidgetTypes::form))
        return {};

    juce::ValueTree tree ("temp");
    VorristWidgetData::setWidgetState (tree, line, 0);

    if (VorristWidgetData::getStringProp (tree, VorristIdentifierIds::type) != VorristWidgetTypes::form)
        return {};

    return tree;
}

// Gives the same stem that getDocumentForBinary uses for the document, so the two must change
// together.
juce::String VorristUtilities::getPluginName (const juce::File& binary)
{
    if (isInsideLv2Bundle (binary))
        return binary.getParentDirectory().getFileNameWithoutExtension();

    return binary.getFileNameWithoutExtension();
}

juce::File VorristUtilities::getRealUserHomeDirectory()
{
    // The result is -1 when the system states no limit, hence the fixed size. The strings of the
    // entry lie in this buffer, which must live until the path has been copied.
    auto bufferSize = sysconf (_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer (static_cast<size_t> (bufferSize > 0 ? bufferSize : 16384));
    passwd entry {};
    passwd* found = nullptr;

    if (getpwuid_r (getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // The empty file tells callers that the user has an entry but no home; getUserDataFolder then
    // asks JUCE instead.
    if (found->pw_dir == nullptr || *found->pw_dir == 0)
        return {};

    return juce::File (juce::String::fromUTF8 (found->pw_dir));
}

juce::File VorristUtilities::getUserDataFolder()
{
    const auto* configured = std::getenv ("XDG_DATA_HOME");

    // A relative value is ignored, as the XDG rules require, and the default under the home
    // directory is used.
    if (configured != nullptr && juce::File::isAbsolutePath (juce::String::fromUTF8 (configured)))
        return juce::File (juce::String::fromUTF8 (configured));

    auto home = getRealUserHomeDirectory();

    if (home == juce::File())
        home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    return home.getChildFile (".local/share");
}

juce::File VorristUtilities::getUserPresetFolder (const juce::String& pluginName, const juce::File& dataFolder)
{
    return dataFolder.getChildFile (presetVendorFolder).getChildFile (pluginName);
}

juce::String VorristUtilities::vorristString (const juce::String& text, const juce::Font& font, float maxWidth)
{
    const auto textWidth = juce::jmax (1.0f, font.getStringWidthFloat (text));

    if (! (textWidth > maxWidth))
        return text;

    const auto characters = juce::jmax (1, text.length());
    // Estimates from the average character width and gives up two characters for the dots. For 20
    // characters 200 wide and a limit of 95, 9.5 + 0.5 - 2 keeps 8. A very small limit makes this
    // negative, and only the dots remain.
    const auto keep = truncateToInt (maxWidth / (textWidth / (float) characters) + 0.5 - 2.0);
    return text.substring (0, juce::jmax (0, keep)) + "..";
}
