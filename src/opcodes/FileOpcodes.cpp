/*
 * Opcodes that write and read text files, take paths apart, list folders and copy files. File
 * names for reading, writing, listing and copying are first resolved through one helper, which
 * reports a name that cannot be placed; the path-splitting opcode works on the text alone and
 * touches no file. File system calls take an error code instead of throwing, so a failure ends in
 * a message, a skipped file or a shorter list. Copying picks or makes the target folder, copies
 * the files one by one, and gives a folder it made its final name last.
 */
#include "FileOpcodes.h"

#include "FileUtilities.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace fs = std::filesystem;
using namespace OpcodeSupport;

namespace
{
// Closes the file on every way out of an opcode. A unique_ptr does not call its deleter for null,
// so a failed open needs no special care.
struct FileCloser
{
    void operator() (std::FILE* file) const { std::fclose (file); }
};

using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

juce::String quoted (const fs::path& path)
{
    return "'" + juce::String::fromUTF8 (path.c_str()) + "'";
}

juce::String describe (const std::error_code& error)
{
    return juce::String::fromUTF8 (error.message().c_str());
}

// Resolves a file name for an opcode; reports a relative name that has no
// document folder to resolve in.
bool resolveOrReport (csnd::Csound* csound, OPDS* opcode, const std::string& name, fs::path& file)
{
    if (resolveFile (csound, name, file))
        return true;

    message (csound, getOpcodeName (opcode) + ": no document folder to find '" + juce::String::fromUTF8 (name.c_str())
                         + "' in");
    return false;
}

// The string inputs from index first to the last one given.
template <typename Arguments>
std::vector<std::string> getStrings (Arguments& arguments, uint32_t first, uint32_t count)
{
    // Stays empty when first is not below count, so callers must check the size before they index.
    std::vector<std::string> strings;

    for (auto i = first; i < count; ++i)
        strings.push_back (getBytes (arguments.str_data (static_cast<int> (i))));

    return strings;
}

//==============================================================================
enum class EntryKind
{
    files,
    directories,
    both
};

// Words are compared exactly, and an unknown one means files, the same as giving no kind.
EntryKind getEntryKind (const std::string& word)
{
    if (word == "directories")
        return EntryKind::directories;

    if (word == "filesAndDirectories" || word == "directoriesAndFiles")
        return EntryKind::both;

    return EntryKind::files;
}

// inputs: folder, then optionally kind and wildcards; the wildcards count
// only as the third and last input, and an empty text of them matches all.
int listFolder (csnd::Csound* csound, OPDS* opcode, ARRAYDAT& output, const std::vector<std::string>& inputs)
{
    std::vector<std::string> paths;
    fs::path folder;

    if (! inputs.empty() && resolveOrReport (csound, opcode, inputs[0], folder))
    {
        const auto kind = inputs.size() > 1 ? getEntryKind (inputs[1]) : EntryKind::files;
        // Splits at ";" and ",", except inside quotes: "*.wav; *.aif" gives "*.wav" and " *.aif",
        // and the trim then removes the space that would keep the second from matching. With two
        // inputs, or more than three, the pattern is "*".
        auto wildcards = juce::StringArray::fromTokens (inputs.size() == 3 ? juce::String::fromUTF8 (inputs[2].c_str())
                                                                           : juce::String ("*"),
                                                        ";,", "\"'");
        wildcards.trim();
        wildcards.removeEmptyStrings();

        // Without this, a text such as ";" would leave no pattern and so match nothing.
        if (wildcards.isEmpty())
            wildcards.add ("*");

        std::error_code error;
        fs::directory_iterator entry (folder, error);

        // An unreadable folder ends the loop before its first pass, and an error midway keeps the
        // paths found so far. Paths are gathered in the iterator's order, which the standard
        // leaves unspecified.
        for (; ! error && entry != fs::directory_iterator(); entry.increment (error))
        {
            // Kept apart from the loop's own error, so that one entry whose type cannot be read
            // does not end the listing; such an entry counts as a file.
            std::error_code typeError;
            const auto isFolder = entry->is_directory (typeError);

            if ((isFolder && kind == EntryKind::files) || (! isFolder && kind == EntryKind::directories))
                continue;

            const auto name = juce::String::fromUTF8 (entry->path().filename().c_str());

            // The framework's own search compares case on Linux; here it never does.
            for (const auto& wildcard : wildcards)
            {
                if (name.matchesWildcard (wildcard, true))
                {
                    // Leaving at the first match lists a path once, even when several wildcards
                    // fit it.
                    paths.push_back (entry->path().string());
                    break;
                }
            }
        }
    }

    // Also reached when the folder was not resolved or not readable: the output is then given an
    // empty list.
    if (! setStringArray (csound, output, paths))
        return initError (csound, getOpcodeName (opcode) + ": the output is not a string array");

    return OK;
}

//==============================================================================
// Where a copy of the file named `written` (found at source) goes inside
// folder: its relative path as written, or its file name when the name is
// absolute or leaves the folder.
fs::path getCopyTarget (const fs::path& folder, const std::string& written, const fs::path& source)
{
    // Normalising first lets the test look at one component only: "a/../b.wav" becomes "b.wav" and
    // stays inside, while "a/../../b.wav" becomes "../b.wav" and is cut down to its file name.
    // "sub/b.wav" keeps its subfolder.
    auto relative = fs::path (written).lexically_normal();
    const auto leavesFolder = relative.is_absolute() || written.rfind ('~', 0) == 0 || relative.empty()
                              || *relative.begin() == "..";

    auto target = folder / (leavesFolder ? source.filename() : relative);
    std::error_code error;

    // When a folder already has the target's name, the file goes inside it under its own file
    // name.
    if (fs::is_directory (target, error))
        target /= source.filename();

    return target;
}

void copyInto (csnd::Csound* csound, OPDS* opcode, const fs::path& folder, const std::string& written)
{
    fs::path source;

    if (! resolveOrReport (csound, opcode, written, source))
        return;

    std::error_code error;

    // A missing file and a folder get the same warning, and the caller goes on with its next file.
    if (! fs::exists (source, error) || fs::is_directory (source, error))
    {
        message (csound, "vorristCopyFile - Warning: The file '" + juce::String::fromUTF8 (source.c_str()) + "' does not exist.");
        return;
    }

    const auto target = getCopyTarget (folder, written, source);

    // Compares the files themselves, not their paths, so a link to the source is caught too. The
    // target must exist first, since equivalent reports an error for a missing file.
    if (fs::exists (target, error) && fs::equivalent (source, target, error))
    {
        message (csound, "vorristCopyFile will not copy " + quoted (source) + " onto itself.");
        return;
    }

    // Replaces an existing target. Missing subfolders are not made: copying "sub/b.wav" fails with
    // a message unless "sub" already exists in the folder.
    if (! fs::copy_file (source, target, fs::copy_options::overwrite_existing, error))
        message (csound, "vorristCopyFile could not copy " + quoted (source) + " to " + quoted (target) + ": " + describe (error));
}
} // namespace

//==============================================================================
int StrToFile::init()
{
    return guarded (csound, this, true, [this]
    {
        auto& written = outargs[0];
        // Set before anything can fail, so that each early return below reports 0.
        written = 0;
        fs::path file;

        if (! resolveOrReport (csound, this, getBytes (inargs.str_data (1)), file))
            return OK;

        // Only 1 appends. Any other value opens with "wb", which empties an existing file at once,
        // before the text is written.
        const auto append = FileUtilities::truncateToInt (inargs[2]) == 1;
        FileHandle handle (std::fopen (file.c_str(), append ? "ab" : "wb"));

        if (handle == nullptr)
        {
            message (csound, "*** strToFile could not open file for writing ***");
            return OK;
        }

        const auto text = getBytes (inargs.str_data (0));
        // An empty text counts as complete, since 0 bytes written equals its size; the result is
        // an empty file and an output of 1.
        const auto complete = std::fwrite (text.data(), 1, text.size(), handle.get()) == text.size();

        // Buffered bytes may reach the disk only on closing, so the result of fclose counts as
        // well. Releasing the handle prevents a second close; after a short write the right side
        // is not evaluated, and the handle closes the file itself.
        if (! complete || std::fclose (handle.release()) != 0)
        {
            message (csound, "*** strToFile could not write to file ***");
            return OK;
        }

        written = 1;
        return OK;
    });
}

int FileToStr::init()
{
    return guarded (csound, this, true, [this]
    {
        fs::path file;

        if (! resolveOrReport (csound, this, getBytes (inargs.str_data (0)), file))
            return NOTOK;

        std::string text;

        // Failing here returns NOTOK, unlike StrToFile, which returns OK and reports through its
        // output.
        if (! readFile (file, text))
        {
            message (csound, "fileToStr could not open file for reading");
            return NOTOK;
        }

        // Every line ends in a line feed, the last one too.
        if (! text.empty() && text.back() != '\n')
            text += '\n';

        setString (csound, outargs.str_data (0), text);
        return OK;
    });
}

//==============================================================================
juce::String getFilePart (const juce::String& absolutePath, FilePart part)
{
    // For "/a/b.tar.gz" the parts are "b.tar.gz", "/a", ".gz" and "b.tar": the extension starts at
    // the last dot and includes it.
    const juce::File file (absolutePath);

    switch (part)
    {
        case FilePart::name:        return file.getFileName();
        case FilePart::path:        return file.getParentDirectory().getFullPathName();
        case FilePart::extension:   return file.getFileExtension();
        case FilePart::noExtension: return file.getFileNameWithoutExtension();
    }

    return {};
}

template <FilePart part>
int VorristFileInfo<part>::getFileInfo (bool atInit)
{
    return guarded (csound, this, atInit, [this]
    {
        const auto input = getBytes (inargs.str_data (0));
        const auto* const previous = previousInput.data();

        // Unchanged input leaves the output as it is, which spares the work in every control
        // period. Before the first store the previous text counts as empty, so an empty first
        // input also ends here.
        if (input == (previous != nullptr ? previous : ""))
            return OK;

        // The extra byte holds the terminating null that the comparison above relies on. The text
        // is stored before it is judged, so a rejected one is not examined again while it stays
        // the same.
        previousInput.allocate (csound, static_cast<int> (input.size() + 1));
        std::memcpy (previousInput.data(), input.c_str(), input.size() + 1);

        // Only text that starts like a full path is split, since juce::File expects an absolute
        // path. Other text leaves the output untouched.
        if (input.empty() || (input[0] != '/' && input[0] != '~'))
            return OK;

        setString (csound, outargs.str_data (0), getFilePart (juce::String::fromUTF8 (input.c_str()), part).toStdString());
        return OK;
    });
}

// The member template is defined in this source file, so each part must be instantiated here; a
// new FilePart without its own line would fail to link where it is used.
template struct VorristFileInfo<FilePart::name>;
template struct VorristFileInfo<FilePart::path>;
template struct VorristFileInfo<FilePart::extension>;
template struct VorristFileInfo<FilePart::noExtension>;

//==============================================================================
int VorristFindFilesI::init()
{
    return guarded (csound, this, true, [this]
    {
        return listFolder (csound, this, getArray (outargs (0)), getStrings (inargs, 0, in_count()));
    });
}

int VorristFindFilesK::findFiles (bool atInit)
{
    return guarded (csound, this, atInit, [this]
    {
        // Lists only while the trigger is exactly 1; otherwise the output array keeps its
        // contents. The strings start at input 1, so that listFolder sees folder, kind and
        // wildcards at the positions it expects.
        if (inargs[0] != 1.0)
            return OK;

        return listFolder (csound, this, getArray (outargs (0)), getStrings (inargs, 1, in_count()));
    });
}

int VorristCopyFile::init()
{
    return guarded (csound, this, true, [this]
    {
        const auto inputs = getStrings (args, 0, in_count());

        if (inputs.size() < 2)
        {
            message (csound, "Not enough parameters passed to vorristCopyFile.\n");
            return NOTOK;
        }

        fs::path destination;

        if (! resolveOrReport (csound, this, inputs[0], destination))
            return OK;

        std::error_code error;
        auto folder = destination;
        auto created = false;

        if (fs::exists (destination, error))
        {
            if (! fs::is_directory (destination, error))
            {
                message (csound, "vorristCopyFile: " + quoted (destination) + " is not a folder; nothing copied.");
                return OK;
            }
        }
        else
        {
            // A missing destination is first made without its extension: for "/p/set.ext" the
            // files are copied into "/p/set", which is renamed at the end. Only this last folder
            // is made, so its parent must exist.
            const auto destinationFile = juce::File (juce::String::fromUTF8 (destination.c_str()));
            folder = destination.parent_path() / destinationFile.getFileNameWithoutExtension().toStdString();
            // False without an error when the folder was already there. The files then go into it,
            // and it is not renamed below.
            created = fs::create_directory (folder, error);

            if (error || ! fs::is_directory (folder, error))
            {
                message (csound, "vorristCopyFile could not make the folder " + quoted (folder) + ": " + describe (error));
                return OK;
            }
        }

        for (size_t i = 1; i < inputs.size(); ++i)
            copyInto (csound, this, folder, inputs[i]);

        // Without an extension both paths are equal and there is nothing to rename. The rename
        // comes after the copies, which used the first name; if it fails, the files stay in that
        // folder.
        if (created && folder != destination)
        {
            fs::rename (folder, destination, error);

            if (error)
                message (csound, "vorristCopyFile could not rename " + quoted (folder) + " to " + quoted (destination)
                                     + ": " + describe (error));
        }

        return OK;
    });
}
