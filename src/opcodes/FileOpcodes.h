#pragma once

#include "OpcodeSupport.h"

// Opcodes that work with files, file names and folders. File names that are
// not absolute are taken in the instance's document folder.

// strToFile (i-time): writes a text to a file as it is, appending when the
// optional flag truncated toward zero is 1, replacing otherwise. Outputs 1
// when the file was written, 0 (with a message) when not.
struct StrToFile : OpcodeSupport::Record<1, 3>
{
    int init();
};

// fileToStr (i-time): a text file's lines, each followed by one line feed.
// A file that cannot be read leaves the output as it was, prints a message
// and fails, so the instance does not perform.
struct FileToStr : OpcodeSupport::Record<1, 1>
{
    int init();
};

// The part of an absolute path (one starting with "/" or "~") that the four
// file-name opcodes give: vorristGetFilename, vorristGetFilePath,
// vorristGetFileExtension and vorristGetFileNoExtension. They run at i-time
// and in every control period, but work only when their input differs from
// the one of their previous call; any other input leaves the output as it is.
enum class FilePart
{
    name,
    path,
    extension,
    noExtension
};

juce::String getFilePart (const juce::String& absolutePath, FilePart part);

template <FilePart part>
struct VorristFileInfo : OpcodeSupport::Record<1, 1>
{
    int init() { return getFileInfo (true); }
    int kperf() { return getFileInfo (false); }
    int getFileInfo (bool atInit);

    // The input of the previous call; empty at first.
    csnd::AuxMem<char> previousInput;
};

using VorristGetFilename = VorristFileInfo<FilePart::name>;
using VorristGetFilePath = VorristFileInfo<FilePart::path>;
using VorristGetFileExtension = VorristFileInfo<FilePart::extension>;
using VorristGetFileNoExtension = VorristFileInfo<FilePart::noExtension>;

// vorristFindFiles: the full paths of a folder's own entries, hidden ones
// included, in the order the folder lists them. Inputs: folder, optional kind
// ("directories", "filesAndDirectories" or "directoriesAndFiles"; any other
// word or none lists files), optional ";"- or ","-separated wildcards matched
// regardless of case, used only when nothing follows them. A missing folder
// gives an empty array.
struct VorristFindFilesI : OpcodeSupport::Record<1, OpcodeSupport::variadicInputSlots>
{
    int init();
};

// The same, run at i-time and in every control period in which the first
// input, a trigger, is exactly 1.
struct VorristFindFilesK : OpcodeSupport::Record<1, OpcodeSupport::variadicInputSlots>
{
    int init() { return findFiles (true); }
    int kperf() { return findFiles (false); }
    int findFiles (bool atInit);
};

// vorristCopyFile (i-time): copies files into a folder. The first input names
// the folder. When nothing exists there, the folder named like it without its
// extension is made and, after the copies, renamed to the name given. Each
// further input names a file; its copy goes to the input's own relative path
// inside the folder, or under its file name when that path is absolute or
// leaves the folder. Missing sources, copies onto the source and failed
// copies are reported and skipped; the instance goes on.
struct VorristCopyFile : OpcodeSupport::Record<0, OpcodeSupport::variadicInputSlots>
{
    int init();
};
