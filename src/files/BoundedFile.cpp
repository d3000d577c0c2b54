/*
 * Turns a file path into a stream, a block of bytes or a text, once the kind and size of the file
 * behind it have been checked. The stream and byte readers both get their descriptor from
 * openRegularFile, which checks by path, opens, then checks the opened file again; readText builds
 * on readBytes. A failure comes back as an empty result with the cause in reason. The path helpers
 * compare locations after links are resolved, and the XML check scans a text already in memory, so
 * it has to run before that text is parsed.
 */
#include "BoundedFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Takes the code as an argument, so a caller can save errno before other calls change it.
juce::String describeError (int error)
{
    return juce::String::fromUTF8 (std::strerror (error));
}

// Why a file of this kind and size is not read; empty when it may be.
juce::String refusalFor (const struct stat& status, const juce::String& path, juce::int64 cap)
{
    if (S_ISDIR (status.st_mode))
        return path + " is a folder";

    if (! S_ISREG (status.st_mode))
        return path + " is not a regular file (a device, FIFO or socket); not read";

    // A file of exactly cap bytes passes; one byte more is refused.
    if (static_cast<juce::int64> (status.st_size) > cap)
        return path + " is larger than " + BoundedFile::describeSize (cap) + ", the most that is read of such a file; not read";

    return {};
}

// Owns one descriptor and closes it when it goes out of scope. A negative handle is allowed and
// closes nothing, so the result of a failed open can be wrapped unchecked.
struct Descriptor
{
    explicit Descriptor (int fd) : handle (fd) {}
    ~Descriptor()
    {
        if (handle >= 0)
            ::close (handle);
    }

    // A copy would close the same number twice, and the second close could hit a descriptor opened
    // elsewhere in the meantime.
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    const int handle;
};
} // namespace

namespace
{
// Opens a regular file within the cap for reading, or gives -1 and a reason.
int openRegularFile (const juce::String& path, juce::int64 cap, struct stat& status, juce::String& reason)
{
    reason.clear();

    if (path.isEmpty())
    {
        reason = "No file was named";
        return -1;
    }

    // The kind is checked before opening: opening a device can have effects
    // of its own.
    if (::stat (path.toRawUTF8(), &status) != 0)
    {
        // Saved first, because building the message could change errno before describeError uses
        // it.
        const auto error = errno;
        reason = path + (error == ENOENT ? juce::String (" does not exist") : " cannot be read: " + describeError (error));
        return -1;
    }

    if (reason = refusalFor (status, path, cap); reason.isNotEmpty())
        return -1;

    // Without O_NONBLOCK the open of a FIFO that replaced the file since the
    // check would wait for a writer.
    const auto handle = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (handle < 0)
    {
        reason = path + " cannot be opened: " + describeError (errno);
        return -1;
    }

    // What was opened is what counts.
    if (::fstat (handle, &status) != 0)
        reason = path + " cannot be read: " + describeError (errno);
    else
        reason = refusalFor (status, path, cap);

    // No Descriptor owns the handle yet, so a refusal has to close it here.
    if (reason.isNotEmpty())
    {
        ::close (handle);
        return -1;
    }

    // status now describes the opened file, and the callers take the size from it.
    return handle;
}

// A stream on a descriptor that openRegularFile gave; closes it.
class DescriptorStream final : public juce::InputStream
{
public:
    // The length is the size at opening. isExhausted goes by it, while read goes by what the file
    // still yields.
    DescriptorStream (int fd, juce::int64 size) : descriptor (fd), length (size) {}

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit<juce::int64> (0, length, newPosition);
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        if (maxBytes <= 0)
            return 0;

        for (;;)
        {
            // pread takes the offset as an argument, so position alone decides where reading goes
            // on, and setPosition needs no seek.
            const auto got = ::pread (descriptor.handle, destination, static_cast<size_t> (maxBytes), position);

            if (got < 0 && errno == EINTR)
                continue;

            // An error and the end of the file both give 0 and leave position where it was.
            if (got <= 0)
                return 0;

            position += got;
            return static_cast<int> (got);
        }
    }

private:
    const Descriptor descriptor;
    const juce::int64 length;
    juce::int64 position = 0;
};
} // namespace

std::unique_ptr<juce::InputStream> BoundedFile::openStream (const juce::File& file, juce::String& reason)
{
    // With the largest int64 as cap the size test refuses nothing; the tests for the kind of file
    // still apply.
    struct stat status {};
    const auto handle = openRegularFile (file.getFullPathName(), std::numeric_limits<juce::int64>::max(), status, reason);

    if (handle < 0)
        return {};

    return std::make_unique<DescriptorStream> (handle, static_cast<juce::int64> (status.st_size));
}

std::optional<juce::MemoryBlock> BoundedFile::readBytes (const juce::File& file, juce::int64 cap, juce::String& reason)
{
    const auto path = file.getFullPathName();
    struct stat status {};
    // Wrapped at once, so each return below closes the descriptor.
    const Descriptor descriptor (openRegularFile (path, cap, status, reason));

    if (descriptor.handle < 0)
        return {};

    // A file that grows while it is read is still cut off at the cap.
    juce::MemoryBlock data (static_cast<size_t> (status.st_size) + 1);
    size_t used = 0;

    for (;;)
    {
        // The buffer starts one byte larger than the file, so an unchanged file meets its end
        // without growing it. It may reach cap + 1, so that a byte too many is noticed: with a cap
        // of 10000 and a size of 1000 it goes from 1001 to 6098 to 10001.
        if (used == data.getSize())
            data.setSize (juce::jmin (static_cast<size_t> (cap) + 1, data.getSize() * 2 + 4096));

        const auto got = ::read (descriptor.handle, static_cast<char*> (data.getData()) + used, data.getSize() - used);

        if (got < 0)
        {
            if (errno == EINTR)
                continue;

            reason = path + " cannot be read: " + describeError (errno);
            return {};
        }

        // The buffer has room at each read, so 0 means the end of the file and not an empty
        // request.
        if (got == 0)
            break;

        used += static_cast<size_t> (got);

        if (static_cast<juce::int64> (used) > cap)
        {
            reason = path + " grew beyond " + describeSize (cap) + " while it was read; not read";
            return {};
        }
    }

    data.setSize (used);
    return data;
}

std::optional<juce::String> BoundedFile::readText (const juce::File& file, juce::int64 cap, juce::String& reason)
{
    // createStringFromData takes its size as an int, so the cap is held to that range.
    const auto bytes = readBytes (file, juce::jmin (cap, static_cast<juce::int64> (INT_MAX)), reason);

    if (! bytes.has_value())
        return {};

    return juce::String::createStringFromData (bytes->getData(), static_cast<int> (bytes->getSize()));
}

juce::String BoundedFile::getResolvedPath (const juce::File& file)
{
    char resolved[PATH_MAX];

    if (file.getFullPathName().isEmpty() || ::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};

    return juce::String::fromUTF8 (resolved);
}

bool BoundedFile::liesInside (const juce::File& file, const juce::File& folder)
{
    const auto filePath = getResolvedPath (file);
    const auto folderPath = getResolvedPath (folder);

    // The comparison goes by whole path steps, and the folder does not lie inside itself.
    return filePath.isNotEmpty() && folderPath.isNotEmpty() && juce::File (filePath).isAChildOf (juce::File (folderPath));
}

juce::String BoundedFile::describeSize (juce::int64 bytes)
{
    constexpr juce::int64 megabyte = 1024 * 1024;

    if (bytes >= megabyte && bytes % megabyte == 0)
        return juce::String (bytes / megabyte) + " MB";

    return juce::String (bytes) + " bytes";
}

bool BoundedFile::nestsXmlTooDeeply (const juce::String& text)
{
    const auto* p = text.toRawUTF8();
    int depth = 0;

    // Without the end mark p stops at the terminating zero, which ends the main loop.
    const auto skipPast = [&p] (const char* end)
    {
        const auto* found = std::strstr (p, end);
        p = found == nullptr ? p + std::strlen (p) : found + std::strlen (end);
    };

    while (*p != 0)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        // Comments and CDATA are tested before the general "!" case, because their content may
        // hold a ">" that does not end them.
        if (std::strncmp (p, "<!--", 4) == 0)
        {
            skipPast ("-->");
        }
        else if (std::strncmp (p, "<![CDATA[", 9) == 0)
        {
            skipPast ("]]>");
        }
        else if (p[1] == '?' || p[1] == '!')
        {
            skipPast (">");
        }
        else if (p[1] == '/')
        {
            // Held at 0, so that surplus closing tags cannot offset elements opened later.
            depth = juce::jmax (0, depth - 1);
            skipPast (">");
        }
        else
        {
            // An opening tag: up to its ">" outside quoted values.
            char quote = 0;
            // The last character before ">" tells an element closed in its own tag, as in "<b/>".
            char previous = 0;

            for (++p; *p != 0 && (quote != 0 || *p != '>'); ++p)
            {
                if (quote != 0 && *p == quote)
                    quote = 0;
                else if (quote == 0 && (*p == '"' || *p == '\''))
                    quote = *p;

                previous = *p;
            }

            // A self-closing tag leaves depth alone: "<a><b/></a>" goes to 1 and back to 0. 256
            // open elements pass, the 257th gives true.
            if (previous != '/' && ++depth > maxXmlDepth)
                return true;

            if (*p != 0)
                ++p;
        }
    }

    return false;
}
