#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <vector>

// The folder listings of one plug-in instance (WidgetFiles::listFolder),
// kept so that a folder that many widgets list is read once: by the host
// parameters and channels of one load, and again once by the widgets of one
// editor as it is built. A listing is reused within the generation it was
// read in while the folder's device, inode, size and modification time stay
// the same; a load or an editor starts a new generation, and a widget that
// lists its folder again later (its `populate` changed, a preset was saved)
// reads it afresh. Any thread; the folder is read outside the guard.
class FolderListings
{
public:
    struct Listing
    {
        juce::Array<juce::File> entries;

        // Why the folder was read no further: its entries passed the list's
        // cap, or it was read up to maxReadEntries.
        enum class Cut
        {
            none,
            listFull,
            readLimit
        };

        Cut cut = Cut::none;
    };

    static constexpr size_t maxKept = 64;

    // The most entries a listing holds: a menu or list of more is of no
    // use, and building it takes the editor long.
    static constexpr int maxListedItems = 10000;

    // The most entries of one folder read for a listing, matching or not.
    static constexpr int maxReadEntries = 1000000;

    // The direct entries of a folder, files and folders alike, hidden ones
    // too, whose names match one of the wildcard patterns (separated by ";"
    // or ","; blanks around them ignored; "*" when there are none), ignoring
    // case; sorted by full path ignoring case. The folder's names are read
    // (nothing is looked up about each entry) only until maxListedItems
    // entries match, or maxReadEntries have been read: `full` or `readLimit`
    // then tells that more may follow, and the entries listed are those the
    // folder gave first, in no set order before sorting. Empty for a missing
    // folder.
    static juce::Array<juce::File> read (const juce::File& folder, const juce::String& patterns,
                                         bool* full = nullptr, bool* readLimit = nullptr);

    // The listing of a folder for those patterns; a kept one when reuse is
    // true and the folder has not changed in this generation.
    Listing list (const juce::File& folder, const juce::String& patterns, bool reuse);

    void startGeneration();

    // How many times a folder was read.
    int getNumReads() const noexcept { return numReads.load(); }

private:
    struct Stamp
    {
        juce::uint64 device = 0;
        juce::uint64 inode = 0;
        juce::int64 size = 0;
        juce::int64 seconds = 0;
        juce::int64 nanoseconds = 0;

        bool operator== (const Stamp& other) const;
    };

    struct Kept
    {
        juce::String path;
        juce::String patterns;
        Stamp stamp;
        juce::uint64 generation = 0;
        Listing listing;
    };

    std::mutex guard;
    std::vector<Kept> kept;
    juce::uint64 generation = 1;
    std::atomic<int> numReads { 0 };
};
