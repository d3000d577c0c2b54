/*
 * Lists a folder's matching names and remembers the result under its path and pattern text, so
 * that a repeated request can be answered with one stat instead of a full read. list() takes the
 * folder's stamp, looks for a kept listing under the guard, reads with the guard released, then
 * takes it again to store the result. startGeneration() removes nothing: kept listings merely stop
 * matching the new number. read() touches none of this state and can be called by itself.
 */
#include "FolderListings.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

bool FolderListings::Stamp::operator== (const Stamp& other) const
{
    // Device and inode tell apart two folders that stood at the same path one after the other,
    // even when size and time agree.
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

    // Taken before the folder is read: if it changes during the read, the listing keeps the older
    // stamp, and a later stat can show the difference.
    const Stamp stamp { static_cast<juce::uint64> (info.st_dev), static_cast<juce::uint64> (info.st_ino),
                        static_cast<juce::int64> (info.st_size), static_cast<juce::int64> (info.st_mtim.tv_sec),
                        static_cast<juce::int64> (info.st_mtim.tv_nsec) };
    juce::uint64 readIn = 0;

    {
        const std::lock_guard<std::mutex> lock (guard);
        // Noted before the read and stored with the listing, so that one whose read began before
        // startGeneration() counts as old even if it finishes afterwards.
        readIn = generation;
        const auto found = std::find_if (kept.begin(), kept.end(), [&] (const Kept& k)
                                         { return k.path == path && k.patterns == patterns; });

        if (reuse && found != kept.end() && found->generation == generation && found->stamp == stamp)
            return found->listing;
    }

    Listing listing;
    bool full = false, readLimit = false;
    ++numReads;
    listing.entries = read (folder, patterns, &full, &readLimit);
    listing.cut = full ? Listing::Cut::listFull : readLimit ? Listing::Cut::readLimit : Listing::Cut::none;

    const std::lock_guard<std::mutex> lock (guard);
    // Another thread may have stored the same path and patterns during the read. Removing that
    // entry, or the outdated one, keeps each pair in the list at most once.
    kept.erase (std::remove_if (kept.begin(), kept.end(), [&] (const Kept& k)
                                { return k.path == path && k.patterns == patterns; }),
                kept.end());

    // New entries go to the back, so the front one was read longest ago. Reuse does not move an
    // entry.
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

juce::Array<juce::File> FolderListings::read (const juce::File& folder, const juce::String& patterns, bool* full, bool* readLimit)
{
    juce::StringArray wildcards;
    wildcards.addTokens (patterns, ";,", {});
    wildcards.trim();
    wildcards.removeEmptyStrings();

    // " *.png ; ,*.jpg" leaves "*.png" and "*.jpg", while " ; " leaves nothing and so lists
    // everything.
    if (wildcards.isEmpty())
        wildcards.add ("*");

    for (auto* flag : { full, readLimit })
        if (flag != nullptr)
            *flag = false;

    juce::Array<juce::File> entries;
    auto path = folder.getFullPathName();

    if (path.isEmpty())
        return entries;

    // Names only, as the folder gives them: no entry is looked up, and the
    // reading stops once the list is full.
    auto* const directory = ::opendir (path.toRawUTF8());

    if (directory == nullptr)
        return entries;

    struct Entry
    {
        juce::String name;
        juce::File file;
    };

    if (! path.endsWithChar ('/'))
        path << '/';

    std::vector<Entry> found;
    int read = 0;

    while (const auto* entry = ::readdir (directory))
    {
        if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0)
            continue;

        // Counted before the patterns are tried, so the limit bounds the work even in a folder
        // where nothing matches.
        if (++read > maxReadEntries)
        {
            if (readLimit != nullptr)
                *readLimit = true;

            break;
        }

        const auto name = juce::String::fromUTF8 (entry->d_name);

        if (! std::any_of (wildcards.begin(), wildcards.end(), [&] (const juce::String& wildcard)
                           { return name.matchesWildcard (wildcard, true); }))
            continue;

        // Tested only once a further name has matched: exactly 10000 matches leave `full` false,
        // and the next one sets it.
        if (found.size() == static_cast<size_t> (maxListedItems))
        {
            if (full != nullptr)
                *full = true;

            break;
        }

        // Built from the path, never with getChildFile, which takes a name
        // that starts with "~" for one in the home folder.
        found.push_back ({ name, juce::File (path + name) });
    }

    ::closedir (directory);

    // All entries share the folder's path: their names order them as their
    // full paths would. Names that differ only in case keep a fixed order.
    std::sort (found.begin(), found.end(), [] (const Entry& a, const Entry& b)
               {
                   const auto caseless = a.name.compareIgnoreCase (b.name);
                   return caseless != 0 ? caseless < 0 : a.name.compare (b.name) < 0;
               });

    entries.ensureStorageAllocated (static_cast<int> (found.size()));

    for (const auto& entry : found)
        entries.add (entry.file);

    return entries;
}
