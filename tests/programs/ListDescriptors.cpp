// Writes the descriptors it was started with to the file its one argument
// names, one "number target" line each, for the launcher's tests.

#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    std::string lines;
    auto* folder = ::opendir ("/proc/self/fd");

    if (folder == nullptr)
        return 1;

    while (const auto* entry = ::readdir (folder))
    {
        const std::string name (entry->d_name);

        if (name == "." || name == ".." || std::stoi (name) == ::dirfd (folder))
            continue;

        char target[4096] {};
        const auto length = ::readlink (("/proc/self/fd/" + name).c_str(), target, sizeof (target) - 1);
        lines += name + " " + std::string (target, length > 0 ? static_cast<size_t> (length) : 0) + "\n";
    }

    ::closedir (folder);
    // Whole or not at all: the test waits for the file to appear.
    const auto part = std::string (argv[1]) + ".part";
    std::ofstream (part) << lines;
    return std::rename (part.c_str(), argv[1]) == 0 ? 0 : 1;
}
