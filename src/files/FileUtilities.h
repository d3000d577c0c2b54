#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

// Static helpers shared across the plug-in. Never instantiated.
class FileUtilities
{
public:
    FileUtilities() = delete;

    // Turns the two-character escapes \n and \t into a newline and a tab.
    static juce::String convertWhitespaceEscapeChars (const juce::String& text);

    // Every occurrence of target replaced from left to right, as
    // String::replace does, but in one pass: String::replace searches from
    // the start again after each replacement.
    static juce::String replaceAll (const juce::String& text, const juce::String& target, const juce::String& replacement);

    // Code escaped for a plant file read back: "$lt;", "&amp;", "$quote;"
    // and "$gt;" become "<", "&", a double quote and ">", in this order.
    static juce::String decodeCodeEscapes (const juce::String& text);

    // Index of the first `character` outside double quotes, or -1.
    static int indexOfUnquoted (const juce::String& text, juce::juce_wchar character);

    // The value truncated toward zero and kept inside the range of int; NaN
    // gives 0.
    static int truncateToInt (double value);

    // One integer of the orchestra header ("nchnls", "nchnls_i", "ksmps",
    // "sr") read from the whole document text: the first line from
    // "<CsInstruments>" on whose name left of "=" is headerName. Block and ";"
    // comments are skipped. Without such a line: 2 for "nchnls", else -1.
    static int getHeaderInfo (const juce::String& csdText, const juce::String& headerName);

    // The value of that header line as written (trimmed, at most what
    // getHeaderInfo reads); empty when no line answers.
    static juce::String getHeaderText (const juce::String& csdText, const juce::String& headerName);

    // Whether a line is the section tag (for example "<CsInstruments>"),
    // with any blanks, tabs or line-end characters around it.
    static bool isSectionTag (const juce::String& line, const juce::String& tag);

    // Appends the files of one folder that match wildcard (no subfolders, no
    // folders) to files, sorts files by path, appends the name without
    // extension of every element of files to names and sets count to the
    // size of files. An empty or relative directory is taken inside
    // baseFolder (the document's folder), never the working directory.
    static void searchDirectoryForFiles (const juce::String& directory,
                                         const juce::String& wildcard,
                                         juce::Array<juce::File>& files,
                                         juce::StringArray& names,
                                         int& count,
                                         const juce::File& baseFolder);

    // A typeface made from the bytes of a font file; null when the file does
    // not exist, is a folder, is no regular file or larger than
    // BoundedFile::mediaCap, or holds no font that FreeType can open (logged).
    static juce::Typeface::Ptr getFontFromFile (const juce::File& file);

    // Where the document of a plug-in binary lives: beside the folder that
    // holds the binary, named after it (VST3 Name.vst3/Contents/Name.csd,
    // Standalone .../Standalone/Name gives .../Name.csd); for a binary inside
    // an LV2 bundle, in the bundle, named after the binary whatever the
    // bundle is called (Name.lv2/libName.so gives Name.lv2/Name.csd).
    static juce::File getDocumentForBinary (const juce::File& binary);

    // The home folder of the process's real user in the system's user
    // database; an empty File when that entry names none, the framework's
    // home folder when there is no entry. Safe from any thread.
    static juce::File getRealUserHomeDirectory();

    // The user's data folder: $XDG_DATA_HOME when it names a full path,
    // otherwise .local/share in the user's home folder.
    static juce::File getUserDataFolder();

    // The folder of the user's own preset files of a plug-in (on macOS the
    // vendor's folder in the user's Library folder): the vendor's folder in
    // dataFolder, and in it one named after the plug-in.
    static juce::File getUserPresetFolder (const juce::String& pluginName,
                                           const juce::File& dataFolder = getUserDataFolder());

    static inline const juce::String presetVendorFolder { "QUELTAudio" };

    // The user's standard folders, as folder macros and the per-user preset
    // fallback name them. Tests build their own; the plug-in asks for the
    // current user's each time it needs them.
    struct UserFolders
    {
        juce::File home;
        juce::File desktop;
        juce::File music;
        juce::File applicationData;
        juce::File documents;
        juce::File data; // where getUserPresetFolder looks

        static UserFolders forCurrentUser();
    };

    // The text with the first of "#USER_HOME_DIRECTORY",
    // "#USER_DESKTOP_DIRECTORY", "#USER_MUSIC_DIRECTORY",
    // "#USER_APPLICATION_DATA_DIRECTORY" and "#USER_DOCUMENTS_DIRECTORY" that
    // occurs in it (case-sensitive, anywhere) replaced at each occurrence by
    // that folder's full path; the others stay. Unchanged without a macro.
    static juce::String expandDirectoryMacro (const juce::String& text,
                                              const UserFolders& folders = UserFolders::forCurrentUser());

    // Who asks for a preset file: each takes a different `fileType` for the
    // document's own preset file ("bare").
    enum class PresetFileUser
    {
        comboBox,   // "*.snaps" and ".snaps"
        fileButton, // "*.snaps", ".snaps" and "*"
        listBox     // any text of fewer than 7 characters, and "*.snaps"
    };

    static bool isBarePresetFileType (const juce::String& fileType, PresetFileUser user);

    // The preset file a widget's `fileType` stands for. A bare one names the
    // document with its extension replaced by ".snaps"; any other is taken in
    // the document's folder (a full path as it is). When that file is missing
    // or a folder and a file of its name exists in the user's preset folder
    // of the plug-in (getUserPresetFolder, named after the document without
    // extension), that one is the result; otherwise the first, which may not
    // exist. Creates nothing. An invalid File when a relative name has no
    // document folder to be taken in.
    static juce::File locatePresetFile (const juce::String& fileType, const juce::File& document, PresetFileUser user,
                                        const UserFolders& folders = UserFolders::forCurrentUser());

    // The plug-in's name for a binary: the binary's name without extension,
    // and without the "lib" in front for a binary inside an LV2 bundle.
    static juce::String getPluginName (const juce::File& binary);
};
