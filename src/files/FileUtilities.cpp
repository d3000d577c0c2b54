/*
 * Helpers for document text, numbers, fonts and the places where a plug-in's files live. The text
 * functions search the UTF-8 bytes in place and hand back the input when nothing changes; header
 * values are read line by line after the block comments are gone. Fonts pass through BoundedFile
 * and a trial opening in FreeType before JUCE gets the bytes. The path functions build on one
 * another: the user's home leads to the data folder, that to the preset folder, and
 * locatePresetFile falls back to it when the file a widget names is missing. No state is kept
 * between calls.
 */
#include "FileUtilities.h"

#include "BoundedFile.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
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
    // Read in place, and the text itself returned when it has no comment.
    const std::string_view source { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    auto open = source.find ("/*");
    auto close = source.find ("*/");

    if (open == std::string_view::npos || close == std::string_view::npos)
        return text;

    std::string kept;
    kept.reserve (source.size());

    for (size_t i = 0; i < source.size();)
    {
        // A mark still ahead of i stays valid. Searching again on each round would scan the same
        // stretch repeatedly in a text with many marks of one kind.
        if (open != std::string::npos && open < i)
            open = source.find ("/*", i);

        if (close != std::string::npos && close < i)
            close = source.find ("*/", i);

        // Without one of the two marks no further comment can be complete, so the rest is copied
        // as it stands.
        if (open == std::string::npos || close == std::string::npos)
        {
            kept.append (source.substr (i));
            break;
        }

        kept.append (source.substr (i, juce::jmin (open, close) - i));
        i = close + 2;
    }

    return juce::String::fromUTF8 (kept.data(), static_cast<int> (kept.size()));
}

// Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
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
    // strtol itself stops at the limits of long; the clamp matters where long is wider than int.
    // "44100.5" gives 44100, "99999999999" gives 2147483647 and "abc" gives 0.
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

    FT_Face face = nullptr;
    // FreeType reads from the caller's memory without copying it, so data must stay alive until
    // the face is released below.
    auto usable = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data.getData()),
                                      static_cast<FT_Long> (data.getSize()), 0, &face) == 0;

    if (usable)
    {
        // A Unicode map is preferred, but a font with some other map, such as a symbol font, is
        // accepted too.
        usable = FT_Select_Charmap (face, FT_ENCODING_UNICODE) == 0 || face->num_charmaps > 0;
        FT_Done_Face (face);
    }

    FT_Done_FreeType (library);
    return usable;
}

// Looks at the folder directly around the binary, and the extension must be in lower case.
bool isInsideLv2Bundle (const juce::File& binary)
{
    return binary.getParentDirectory().getFileExtension() == ".lv2";
}
} // namespace

// The backslash itself has no escape: two backslashes and an "n" become one backslash and a
// newline.
juce::String FileUtilities::convertWhitespaceEscapeChars (const juce::String& text)
{
    return replaceAll (replaceAll (text, "\\n", "\n"), "\\t", "\t");
}

juce::String FileUtilities::replaceAll (const juce::String& text, const juce::String& target, const juce::String& replacement)
{
    // An empty target would be found at the same place again and again, and the loop below would
    // not end.
    if (target.isEmpty())
        return text;

    // Searched in place: a large text is not copied unless it changes.
    const std::string_view source { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    const std::string_view find { target.toRawUTF8(), target.getNumBytesAsUTF8() };
    const std::string_view insert { replacement.toRawUTF8(), replacement.getNumBytesAsUTF8() };
    auto found = source.find (find);

    if (found == std::string::npos)
        return text;

    std::string result;
    result.reserve (source.size());
    size_t from = 0;

    for (; found != std::string::npos; found = source.find (find, from))
    {
        // The search goes on behind the match in the source, so inserted text is not searched:
        // "aaa" with "aa" replaced by "a" gives "aa".
        result.append (source.substr (from, found - from)).append (insert);
        from = found + find.size();
    }

    result.append (source.substr (from));
    return juce::String::fromUTF8 (result.data(), static_cast<int> (result.size()));
}

juce::String FileUtilities::decodeCodeEscapes (const juce::String& text)
{
    auto decoded = text;

    // No replacement character occurs in a later escape, so nothing is decoded twice: "&amp;amp;"
    // becomes "&amp;" and stays so.
    for (const auto& [escape, character] : { std::pair { "$lt;", "<" }, { "&amp;", "&" }, { "$quote;", "\"" }, { "$gt;", ">" } })
        decoded = replaceAll (decoded, escape, character);

    return decoded;
}

// The index counts characters, not bytes. For a comma, the text a "b,c", d gives 7, since the
// comma at 4 is quoted. A backslash does not escape a quote, an unclosed quote hides the rest, and
// a double quote as the character sought is never found.
int FileUtilities::indexOfUnquoted (const juce::String& text, juce::juce_wchar character)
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

int FileUtilities::truncateToInt (double value)
{
    // NaN has to be caught first, since clamping does not remove it and converting it to int is
    // undefined.
    if (std::isnan (value))
        return 0;

    // Clamped while still a double, because converting a value outside int is undefined too. -2.7
    // gives -2 and 3e9 gives 2147483647.
    return static_cast<int> (juce::jlimit (static_cast<double> (std::numeric_limits<int>::min()),
                                           static_cast<double> (std::numeric_limits<int>::max()), std::trunc (value)));
}

int FileUtilities::getHeaderInfo (const juce::String& csdText, const juce::String& headerName)
{
    const auto value = getHeaderText (csdText, headerName);

    // An empty text means that no line was found. A line such as "sr =" arrives here as "0" and
    // gives 0, not the default.
    if (value.isNotEmpty())
        return parseLeadingInteger (value);

    return headerName == "nchnls" ? 2 : -1;
}

juce::String FileUtilities::getHeaderText (const juce::String& csdText, const juce::String& headerName)
{
    // Block comments go before the split into lines, as one may span several of them.
    const auto lines = juce::StringArray::fromLines (removeBlockComments (csdText));
    int first = 0;

    // Without the tag first ends at the number of lines, and the search below has nothing to look
    // at.
    while (first < lines.size() && ! isSectionTag (lines[first], "<CsInstruments>"))
        ++first;

    for (int i = first; i < lines.size(); ++i)
    {
        // Cutting at ";" first keeps a commented-out "; sr = 44100" from answering.
        auto line = lines[i].upToFirstOccurrenceOf (";", false, false);
        line = trimLeadingWhitespace (line.removeCharacters ("\t"));

        const auto equals = line.indexOfChar ('=');

        // The whole name must match, so a line for "nchnls_i" does not answer for "nchnls".
        if (equals >= 0 && line.substring (0, equals).trimEnd() == headerName)
        {
            // A line without a value still answers (with 0, as atoi reads it).
            const auto value = line.substring (equals + 1, 100).trim();
            // The value ends before character 100 of the shortened line, counted from the line's
            // start and not from the equals sign.
            return value.isNotEmpty() ? value : juce::String ("0");
        }
    }

    return {};
}

bool FileUtilities::isSectionTag (const juce::String& line, const juce::String& tag)
{
    return line.trim() == tag;
}

void FileUtilities::searchDirectoryForFiles (const juce::String& directory,
                                                const juce::String& wildcard,
                                                juce::Array<juce::File>& files,
                                                juce::StringArray& names,
                                                int& count,
                                                const juce::File& baseFolder)
{
    // getChildFile returns a full path as it is, so an absolute directory does not end up inside
    // baseFolder.
    const auto folder = directory.isEmpty() ? baseFolder : baseFolder.getChildFile (directory);

    if (folder.isDirectory())
        files.addArray (folder.findChildFiles (juce::File::findFiles, false, wildcard));

    files.sort();

    // Runs over all of files, including those a caller had put there before, and names is not
    // cleared. Start with both empty to keep names[i] the name of files[i]; a second call with the
    // same arrays would add the earlier names again.
    for (const auto& file : files)
        names.add (file.getFileNameWithoutExtension());

    count = files.size();
}

juce::Typeface::Ptr FileUtilities::getFontFromFile (const juce::File& file)
{
    // A missing file or a folder gives null without a log entry; the failures further down are
    // logged.
    if (! file.existsAsFile())
        return nullptr;

    juce::String reason;
    const auto data = BoundedFile::readBytes (file, BoundedFile::mediaCap, reason);

    if (! data.has_value())
    {
        juce::Logger::writeToLog ("Could not read a font: " + reason);
        return nullptr;
    }

    // Has to come before createSystemTypefaceFor, which gets no chance to reject the data itself.
    if (! isUsableFontData (*data))
    {
        juce::Logger::writeToLog ("Could not read a font from " + file.getFullPathName());
        return nullptr;
    }

    return juce::Typeface::createSystemTypefaceFor (data->getData(), data->getSize());
}

juce::File FileUtilities::getDocumentForBinary (const juce::File& binary)
{
    const auto folder = binary.getParentDirectory();

    if (isInsideLv2Bundle (binary))
        return folder.getChildFile (getPluginName (binary) + ".csd");

    // One level above the binary's folder: Contents/x86_64-linux/Name.so leads to
    // Contents/Name.csd.
    return folder.getParentDirectory().getChildFile (binary.getFileNameWithoutExtension() + ".csd");
}

juce::String FileUtilities::getPluginName (const juce::File& binary)
{
    // A binary called just "lib" keeps its name, so removing the prefix cannot leave an empty one.
    const auto name = binary.getFileNameWithoutExtension();

    // The bundle may have been copied or linked under any name; the binary
    // keeps the plug-in's own, with the "lib" in front that LV2 builds give.
    if (isInsideLv2Bundle (binary) && name.startsWith ("lib") && name.length() > 3)
        return name.substring (3);

    return name;
}

juce::File FileUtilities::getRealUserHomeDirectory()
{
    // sysconf gives -1 when the system states no size, and 16384 bytes are used then.
    auto bufferSize = sysconf (_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer (static_cast<size_t> (bufferSize > 0 ? bufferSize : 16384));
    // The strings of the entry lie in buffer, so the path must be copied into a File before buffer
    // goes away.
    passwd entry {};
    passwd* found = nullptr;

    // A user without an entry is no error for getpwuid_r: it returns 0 and leaves found null, so
    // both are tested.
    if (getpwuid_r (getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    if (found->pw_dir == nullptr || *found->pw_dir == 0)
        return {};

    return juce::File (juce::String::fromUTF8 (found->pw_dir));
}

juce::File FileUtilities::getUserDataFolder()
{
    const auto* configured = std::getenv ("XDG_DATA_HOME");

    // An empty or relative value counts as not set.
    if (configured != nullptr && juce::File::isAbsolutePath (juce::String::fromUTF8 (configured)))
        return juce::File (juce::String::fromUTF8 (configured));

    auto home = getRealUserHomeDirectory();

    // The user's entry may name no home. Without this step ".local/share" would be taken from an
    // invalid File.
    if (home == juce::File())
        home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    return home.getChildFile (".local/share");
}

// Builds the path and nothing more; neither folder is created or looked for.
juce::File FileUtilities::getUserPresetFolder (const juce::String& pluginName, const juce::File& dataFolder)
{
    return dataFolder.getChildFile (presetVendorFolder).getChildFile (pluginName);
}

FileUtilities::UserFolders FileUtilities::UserFolders::forCurrentUser()
{
    using F = juce::File;
    // The values must follow the order of the struct's fields. All are of type File, so a swapped
    // pair would still compile.
    return { F::getSpecialLocation (F::userHomeDirectory),    F::getSpecialLocation (F::userDesktopDirectory),
             F::getSpecialLocation (F::userMusicDirectory),   F::getSpecialLocation (F::userApplicationDataDirectory),
             F::getSpecialLocation (F::userDocumentsDirectory), getUserDataFolder() };
}

juce::String FileUtilities::expandDirectoryMacro (const juce::String& text, const UserFolders& folders)
{
    const std::pair<const char*, const juce::File*> macros[] {
        { "#USER_HOME_DIRECTORY", &folders.home },
        { "#USER_DESKTOP_DIRECTORY", &folders.desktop },
        { "#USER_MUSIC_DIRECTORY", &folders.music },
        { "#USER_APPLICATION_DATA_DIRECTORY", &folders.applicationData },
        { "#USER_DOCUMENTS_DIRECTORY", &folders.documents },
    };

    // The order of the table decides, not the place in the text: with "#USER_MUSIC_DIRECTORY" in
    // front of "#USER_HOME_DIRECTORY", the home macro is replaced and the music one stays.
    for (const auto& [macro, folder] : macros)
        if (text.contains (macro))
            return replaceAll (text, macro, folder->getFullPathName());

    return text;
}

bool FileUtilities::isBarePresetFileType (const juce::String& fileType, PresetFileUser user)
{
    switch (user)
    {
        // ".snaps" has six characters and is bare, while "a.snaps" has seven and names a file. An
        // empty text is bare as well.
        case PresetFileUser::listBox:
            // "*.snaps" is a wildcard, never the name of a file of its own.
            return fileType.length() < 7 || fileType == "*.snaps";
        case PresetFileUser::fileButton:
            if (fileType == "*")
                return true;
            // The button also takes what a combo box takes.
            [[fallthrough]];
        case PresetFileUser::comboBox:
            return fileType == "*.snaps" || fileType == ".snaps";
    }

    return false;
}

juce::File FileUtilities::locatePresetFile (const juce::String& fileType, const juce::File& document,
                                               PresetFileUser user, const UserFolders& folders)
{
    const auto hasDocument = document != juce::File() && document.getFileName().isNotEmpty();
    juce::File candidate;

    // Tested before the full path, so for a list box even "/a.txt", six characters long, stands
    // for the document's own preset file.
    if (isBarePresetFileType (fileType, user))
    {
        if (hasDocument)
            candidate = document.withFileExtension ("snaps");
    }
    else if (juce::File::isAbsolutePath (fileType))
    {
        candidate = juce::File (fileType);
    }
    else if (hasDocument && fileType.isNotEmpty())
    {
        candidate = document.getParentDirectory().getChildFile (fileType);
    }

    // An invalid File ends here, and a file that exists is used without a look at the user's
    // preset folder.
    if (candidate == juce::File() || candidate.existsAsFile())
        return candidate;

    // Just the file name is carried over: "sets/Pad.snaps" of Song.csd is looked for as Pad.snaps
    // in the user's preset folder for Song.
    const auto fallback = getUserPresetFolder (document.getFileNameWithoutExtension(), folders.data)
                              .getChildFile (candidate.getFileName());

    // Without a document the preset folder has no plug-in name to go by, so a full path is
    // returned even though it is missing.
    return hasDocument && fallback.existsAsFile() ? fallback : candidate;
}
