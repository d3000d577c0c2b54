#include "WholeFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String describeError (int error)
{
    return juce::String::fromUTF8 (std::strerror (error));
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

bool WholeFile::write (const std::filesystem::path& file, const std::string& bytes, juce::String& reason)
{
    const auto path = juce::String::fromUTF8 (file.c_str());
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
