/*
 * Checks a web address, a document's file or a folder, and hands what passes to a starter function
 * as the one argument of xdg-open. The three opening calls share a pattern: check first, start
 * second, and return false with nothing started when the check fails or no starter is set. Paths
 * are resolved by realPathOf before they are compared or examined, so a link is judged by where it
 * leads. startDetached, the default starter, forks twice and reports on the forks, not on the
 * program.
 */
#include "VorristLauncher.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
bool isAsciiAlnum (juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The real path of a file (links and ".." resolved), or empty when it does
// not exist.
juce::String realPathOf (const juce::String& path)
{
    char resolved[PATH_MAX];

    if (::realpath (path.toRawUTF8(), resolved) == nullptr)
        return {};

    return juce::String::fromUTF8 (resolved);
}
} // namespace

bool VorristLauncher::isSafeWebAddress (const juce::String& address)
{
    juce::String rest;

    if (address.startsWith ("https://"))
        rest = address.substring (8);
    else if (address.startsWith ("http://"))
        rest = address.substring (7);
    else
        return false;

    // Characters an address carries unescaped, less those a program that
    // hands the address on might take for quoting or substitution.
    for (auto c : address)
        if (! isAsciiAlnum (c) && juce::String ("-._~:/?#[]@!&()*+,;=%").indexOfChar (c) < 0)
            return false;

    // The host ends at the first '/', '?' or '#', or with the address: "host:80/a?b=1" gives
    // "host:80". The '@' allowed above is missing from the host's own set, so a "user@host" form
    // is refused.
    const auto hostEnd = rest.indexOfAnyOf ("/?#");
    const auto host = hostEnd < 0 ? rest : rest.substring (0, hostEnd);

    if (host.isEmpty() || ! host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.:[]")
        || host.startsWithChar ('.') || host.startsWithChar (':'))
        return false;

    return true;
}

juce::File VorristLauncher::findLocalFile (const juce::String& fileName, const juce::File& documentFolder)
{
    if (fileName.isEmpty() || fileName.containsChar (0) || documentFolder == juce::File())
        return {};

    for (const auto& part : juce::StringArray::fromTokens (fileName, "/", ""))
        if (part == "..")
            return {};

    const auto folder = realPathOf (documentFolder.getFullPathName());

    if (folder.isEmpty())
        return {};

    // An absolute name is taken as it stands, but has to pass the same folder test below.
    const auto named = juce::File::isAbsolutePath (fileName) ? juce::File (fileName)
                                                             : documentFolder.getChildFile (fileName);
    const auto real = realPathOf (named.getFullPathName());

    // The added slash keeps sibling folders out: with the folder "/docs", the path "/docs2/a" must
    // not match. The root folder already ends in one.
    if (real.isEmpty() || ! real.startsWith (folder.endsWithChar ('/') ? folder : folder + "/"))
        return {};

    struct stat info {};

    // One execute bit, be it the owner's, the group's or the others', is enough to refuse: 0644 &
    // 0111 is 0, 0744 & 0111 is 0100.
    if (::stat (real.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode) || (info.st_mode & 0111) != 0)
        return {};

    return juce::File (real);
}

juce::String VorristLauncher::toFileUri (const juce::File& file)
{
    juce::String uri ("file://");
    const auto path = file.getFullPathName().toStdString();

    for (const auto byte : path)
    {
        // The path is escaped by UTF-8 byte, so a space becomes "%20" and "é" becomes "%C3%A9".
        // Where char is signed, 0xC3 would be negative and give eight hex digits without this
        // cast.
        const auto c = static_cast<unsigned char> (byte);

        if (isAsciiAlnum (c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
            uri += static_cast<char> (c);
        else
            uri += "%" + juce::String::toHexString (static_cast<int> (c)).paddedLeft ('0', 2).toUpperCase();
    }

    return uri;
}

bool VorristLauncher::openWebAddress (const juce::String& address) const
{
    return isSafeWebAddress (address) && start != nullptr && start ("xdg-open", { address });
}

bool VorristLauncher::openLocalFile (const juce::String& fileName, const juce::File& documentFolder) const
{
    const auto file = findLocalFile (fileName, documentFolder);
    return file != juce::File() && start != nullptr && start ("xdg-open", { toFileUri (file) });
}

bool VorristLauncher::startDetached (const juce::String& program, const juce::StringArray& arguments)
{
    // Everything the child needs is made before the fork.
    std::vector<std::string> words { program.toStdString() };

    for (const auto& argument : arguments)
        words.push_back (argument.toStdString());

    // These pointers lead into the strings of `words`, which must therefore stay unchanged until
    // the exec.
    std::vector<char*> argv;

    for (auto& word : words)
        argv.push_back (word.data());

    argv.push_back (nullptr);

    // The highest descriptor to close in the child when the kernel cannot
    // close a range at once.
    struct rlimit limit {};
    // With a limit of 1024 the fallback loop closes 3 to 1023; the cap keeps a huge limit from
    // making it run for long.
    const auto highestDescriptor = ::getrlimit (RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                                       ? static_cast<int> (juce::jmin (limit.rlim_cur, static_cast<rlim_t> (65536)))
                                       : 65536;

    const auto child = ::fork();

    if (child < 0)
        return false;

    if (child == 0)
    {
        ::setsid();

        // The middle process exits at once, so the system adopts the grandchild and reaps it when
        // it ends.
        const auto grandchild = ::fork();

        if (grandchild == 0)
        {
            // Opened before the descriptors from 3 up are closed, which also drops this one once
            // it has been copied to 0 and 1.
            const auto devNull = ::open ("/dev/null", O_RDWR);

            if (devNull >= 0)
            {
                ::dup2 (devNull, 0);
                ::dup2 (devNull, 1);
            }

            // The host's descriptors (its sockets, pipes and open files)
            // are not the program's: only the standard three go along.
            if (::close_range (3u, ~0u, 0) != 0)
                for (int descriptor = 3; descriptor < highestDescriptor; ++descriptor)
                    ::close (descriptor);

            ::execvp (argv[0], argv.data());
            ::_exit (127);
        }

        ::_exit (grandchild > 0 ? 0 : 1);
    }

    int status = 0;
    ::waitpid (child, &status, 0);
    // True means that the second fork worked. A failed exec ends the grandchild with 127, which is
    // not seen here.
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

bool VorristLauncher::revealFolder (const juce::File& folder) const
{
    if (folder == juce::File())
        return false;

    const auto real = realPathOf (folder.getFullPathName());
    struct stat info {};

    if (real.isEmpty() || ::stat (real.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return false;

    return start != nullptr && start ("xdg-open", { real });
}
