#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <string>

// Writes the files a user keeps (presets, snapshots): whole or not at all.
namespace WholeFile
{
// Replaces the file with bytes: they go to a new file beside it, which is
// synced and renamed over it only when every write succeeded. False, leaving
// any earlier file as it was, when that fails, when the name is a folder or
// when the earlier file is read-only; reason then says why. A name that is a
// symbolic link (or a chain of them) stays a link: the file it names is the
// one replaced, and a chain that loops is refused.
bool write (const std::filesystem::path& file, const std::string& bytes, juce::String& reason);

inline bool write (const std::filesystem::path& file, const std::string& bytes)
{
    juce::String reason;
    return write (file, bytes, reason);
}
} // namespace WholeFile
