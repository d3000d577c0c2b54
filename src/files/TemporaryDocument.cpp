/*
 * Keeps one merged copy of a document on disk and removes it when the object goes. A write first
 * has getPrivateFolder create and check the folder, then settles the file's name, fills a scratch
 * file and moves it over the target. The name stays in the file member, so later writes for the
 * same document replace the same file.
 */
#include "TemporaryDocument.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

TemporaryDocument::~TemporaryDocument()
{
    if (file != juce::File())
        file.deleteFile();
}

juce::File TemporaryDocument::getPrivateFolder (juce::String& error)
{
    const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto folder = base.getChildFile ("vorrist-" + juce::String (static_cast<juce::int64> (::geteuid())));
    const auto path = folder.getFullPathName();

    // A folder that already exists is accepted here; the checks below decide whether it may be
    // used.
    if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
    {
        error = "Could not create the folder " + path + ": " + juce::String::fromUTF8 (std::strerror (errno));
        return {};
    }

    // Another user may have made the folder first, or put a link there.
    struct stat info {};

    // lstat does not follow a link, so a link to a folder fails the S_ISDIR test.
    if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
    {
        error = "The folder " + path + " is not a folder of this user";
        return {};
    }

    // 077 masks the rights of group and others: mode 0755 leaves 055 and is tightened, 0700 leaves
    // 0 and needs no chmod.
    if ((info.st_mode & 077) != 0 && ::chmod (path.toRawUTF8(), 0700) != 0)
    {
        error = "Could not make the folder " + path + " private: " + juce::String::fromUTF8 (std::strerror (errno));
        return {};
    }

    return folder;
}

juce::File TemporaryDocument::write (const juce::File& document, const juce::String& text, juce::String& error)
{
    const auto folder = getPrivateFolder (error);

    if (folder == juce::File())
        return {};

    const auto suffix = "_" + document.getFileNameWithoutExtension() + "_temp.csd";

    // Reused while it stays in the same folder and names the same document.
    if (file == juce::File() || file.getParentDirectory() != folder || ! file.getFileName().endsWith (suffix))
    {
        // The old copy goes before its name is overwritten, as the destructor deletes just the
        // last one stored.
        if (file != juce::File())
            file.deleteFile();

        // A name no other processor of this user holds.
        do
            file = folder.getChildFile (juce::String::toHexString (juce::Random().nextInt64()) + suffix);
        while (file.exists());
    }

    // The scratch file is deleted with this object, so the early returns below leave none behind.
    juce::TemporaryFile scratch (file, juce::TemporaryFile::useHiddenFile);

    {
        // The inner scope closes the stream before the scratch file is moved.
        juce::FileOutputStream out (scratch.getFile());

        if (! out.openedOk() || ! out.writeText (text, false, false, "\r\n"))
        {
            error = "Could not write " + file.getFullPathName() + ": " + out.getStatus().getErrorMessage();
            return {};
        }

        // Text may still sit in the stream's buffer, so a full disk may first show up on this
        // flush.
        out.flush();

        if (out.getStatus().failed())
        {
            error = "Could not write " + file.getFullPathName() + ": " + out.getStatus().getErrorMessage();
            return {};
        }
    }

    if (! scratch.overwriteTargetFileWithTemporary())
    {
        error = "Could not replace " + file.getFullPathName();
        return {};
    }

    return file;
}
