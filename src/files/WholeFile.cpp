#include "WholeFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String describeError (int error)
{
    return juce::String::fromUTF8 (std::strerror (error));
}

// The file a name stands for: the end of its chain of symbolic links (a
// relative link is read from the folder holding it). The name itself when it
// is no link or names nothing yet; nothing, and the reason, for a chain too
// long or looping.
std::optional<std::filesystem::path> linkedFile (const std::filesystem::path& file, juce::String& reason)
{
    constexpr int maxLinks = 40;
    auto current = file;

    for (int link = 0; link <= maxLinks; ++link)
    {
        struct stat info {};

        if (::lstat (current.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return current;

        std::vector<char> target (static_cast<size_t> (PATH_MAX) + 1);
        const auto length = ::readlink (current.c_str(), target.data(), target.size() - 1);

        if (length < 0)
        {
            reason = "cannot read the link " + juce::String::fromUTF8 (current.c_str()) + ": " + describeError (errno);
            return {};
        }

        const std::filesystem::path next (std::string (target.data(), static_cast<size_t> (length)));
        current = next.is_absolute() ? next : current.parent_path() / next;
    }

    reason = juce::String::fromUTF8 (file.c_str()) + " is a chain of more than " + juce::String (maxLinks)
             + " symbolic links, or a loop of them";
    return {};
}

bool writeAll (int descriptor, const std::string& bytes)
{
    for (size_t written = 0; written < bytes.size();)
    {
        const auto result = ::write (descriptor, bytes.data() + written, bytes.size() - written);

        if (result < 0 && errno == EINTR)
            continue;

        if (result <= 0)
        {
            if (result == 0)
                errno = EIO;

            return false;
        }

        written += static_cast<size_t> (result);
    }

    return true;
}
} // namespace

bool WholeFile::write (const std::filesystem::path& name, const std::string& bytes, juce::String& reason)
{
    // A symbolic link stays as it is: the file it names is replaced.
    const auto linked = linkedFile (name, reason);

    if (! linked.has_value())
        return false;

    const auto& file = *linked;
    auto path = juce::String::fromUTF8 (name.c_str());

    if (file != name)
        path << " (a link to " << juce::String::fromUTF8 (file.c_str()) << ")";

    struct stat existing {};
    const auto exists = ::stat (file.c_str(), &existing) == 0;

    // A read-only file stays as it is, even for a user whom the system would
    // let replace it.
    if (exists)
    {
        if (S_ISDIR (existing.st_mode))
        {
            reason = path + " is a folder";
            return false;
        }

        if (! S_ISREG (existing.st_mode))
        {
            reason = path + " is not a regular file";
            return false;
        }

        if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access (file.c_str(), W_OK) != 0)
        {
            reason = path + " is read-only";
            return false;
        }
    }

    std::filesystem::path temporary;
    auto descriptor = -1;
    juce::Random random;

    for (int attempt = 0; attempt < 8 && descriptor < 0; ++attempt)
    {
        const auto suffix = juce::String::toHexString (random.nextInt64()).toStdString();
        temporary = file.parent_path() / ("." + file.filename().string() + "." + suffix + ".tmp");
        descriptor = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (descriptor < 0 && errno != EEXIST)
        {
            reason = "cannot write in the folder of " + path + ": " + describeError (errno);
            return false;
        }
    }

    if (descriptor < 0)
    {
        reason = "cannot make a temporary file beside " + path;
        return false;
    }

    // The new file keeps the permissions of the one it replaces.
    auto written = (! exists || ::fchmod (descriptor, existing.st_mode & 07777) == 0)
                   && writeAll (descriptor, bytes) && ::fsync (descriptor) == 0;
    auto error = written ? 0 : errno;

    if (::close (descriptor) != 0 && written)
    {
        written = false;
        error = errno;
    }

    if (written && ::rename (temporary.c_str(), file.c_str()) != 0)
    {
        written = false;
        error = errno;
    }

    if (! written)
    {
        ::unlink (temporary.c_str());
        reason = "could not write " + path + ": " + describeError (error);
    }

    return written;
}
