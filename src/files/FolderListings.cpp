#include "FolderListings.h"

#include "WidgetFiles.h"

#include <sys/stat.h>

#include <algorithm>

bool FolderListings::Stamp::operator== (const Stamp& other) const
{
    return device == other.device && inode == other.inode && size == other.size && seconds == other.seconds
           && nanoseconds == other.nanoseconds;
}

FolderListings::Listing FolderListings::list (const juce::File& folder, const juce::String& patterns, bool reuse)
{
    const auto path = folder.getFullPathName();
    struct stat info {};

    // A missing folder, or anything but a folder, lists nothing and is not kept.
    if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return {};

    const Stamp stamp { static_cast<juce::uint64> (info.st_dev), static_cast<juce::uint64> (info.st_ino),
                        static_cast<juce::int64> (info.st_size), static_cast<juce::int64> (info.st_mtim.tv_sec),
                        static_cast<juce::int64> (info.st_mtim.tv_nsec) };
    juce::uint64 readIn = 0;

    {
        const std::lock_guard<std::mutex> lock (guard);
        readIn = generation;
        const auto found = std::find_if (kept.begin(), kept.end(), [&] (const Kept& k)
                                         { return k.path == path && k.patterns == patterns; });

        if (reuse && found != kept.end() && found->generation == generation && found->stamp == stamp)
            return found->listing;
    }

    Listing listing;
    bool full = false, readLimit = false;
    ++numReads;
    listing.entries = WidgetFiles::listFolder (folder, patterns, &full, &readLimit);
    listing.cut = full ? Listing::Cut::listFull : readLimit ? Listing::Cut::readLimit : Listing::Cut::none;

    const std::lock_guard<std::mutex> lock (guard);
    kept.erase (std::remove_if (kept.begin(), kept.end(), [&] (const Kept& k)
                                { return k.path == path && k.patterns == patterns; }),
                kept.end());

    if (kept.size() >= maxKept)
        kept.erase (kept.begin());

    kept.push_back ({ path, patterns, stamp, readIn, listing });
    return listing;
}

void FolderListings::startGeneration()
{
    const std::lock_guard<std::mutex> lock (guard);
    ++generation;
}
