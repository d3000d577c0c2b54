/*
 * Decodes picture bytes once and gives out the same image when they come again, within a budget of
 * pixels. decode() searches by both hashes and the size, then reads the header, makes room for its
 * pixel count and only then decodes. Reference counts show which images are still used elsewhere.
 * Each change to `entries` goes with one to `heldPixels`.
 */
#include "PictureStore.h"

#include <algorithm>
#include <cstring>

namespace
{
// Two 64-bit hashes of the bytes, taken eight bytes at a time: pictures of
// tens of megabytes are told apart in a few milliseconds.
std::pair<juce::uint64, juce::uint64> hashBytes (const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    juce::uint64 a = 0x9e3779b97f4a7c15ull ^ size;
    juce::uint64 b = 0xc2b2ae3d27d4eb4full + size;

    const auto mix = [&] (juce::uint64 word)
    {
        a = (a ^ word) * 0x100000001b3ull;
        a ^= a >> 29;
        b = (b + word) * 0xff51afd7ed558ccdull;
        b ^= b >> 32;
    };

    size_t at = 0;

    for (; at + 8 <= size; at += 8)
    {
        juce::uint64 word;
        // Copied, as the bytes need not be aligned for a 64-bit read.
        std::memcpy (&word, bytes + at, 8);
        mix (word);
    }

    // Unfilled bytes stay zero. The byte 5 alone and the bytes 5, 0 give the same word, but the
    // size in the starting values sets them apart.
    juce::uint64 tail = 0;
    std::memcpy (&tail, bytes + at, size - at);
    mix (tail);
    return { a, b };
}

juce::String megapixels (juce::int64 pixels)
{
    return juce::String (static_cast<double> (pixels) / (1024.0 * 1024.0), 1);
}
} // namespace

PictureStore::PictureStore (juce::int64 pixelBudget) : budget (pixelBudget) {}

PictureStore::~PictureStore() = default;

juce::Image PictureStore::decode (const void* data, size_t size, juce::String& reason)
{
    const auto [hash, check] = hashBytes (data, size);
    const auto found = std::find_if (entries.begin(), entries.end(), [&, h = hash, c = check] (const Entry& entry)
                                     { return entry.hash == h && entry.check == c && entry.size == size; });

    if (found != entries.end())
        return found->image;

    const auto header = PictureDecoder::inspect (data, size, reason);

    if (! header.has_value())
        return {};

    // Pictures let go here stay gone even if the new one is then refused or fails to decode.
    if (! makeRoom (header->getPixels()))
    {
        reason = "is " + header->describe() + ", which would bring the pictures this editor holds beyond "
                 + megapixels (budget) + " megapixels (" + megapixels (heldPixels)
                 + " are held); not decoded";
        return {};
    }

    auto image = PictureDecoder::decode (data, size, reason);

    if (! image.isValid())
        return {};

    ++numDecoded;

    // Many small pictures that nothing shows any more are let go as well.
    if (entries.size() >= maxKept)
        letGoUnheld();

    const auto pixels = juce::int64 (image.getWidth()) * image.getHeight();
    heldPixels += pixels;
    entries.push_back ({ hash, check, size, image, pixels });
    return image;
}

bool PictureStore::makeRoom (juce::int64 needed)
{
    // Pictures that no widget shows any more, oldest first.
    for (auto entry = entries.begin(); entry != entries.end() && heldPixels + needed > budget;)
        entry = isHeldOutside (*entry) ? entry + 1 : letGo (entry);

    // Reaching the budget exactly still fits.
    return heldPixels + needed <= budget;
}

// When all entries are in use nothing goes, and the list grows past maxKept.
void PictureStore::letGoUnheld()
{
    for (auto entry = entries.begin(); entry != entries.end();)
        entry = isHeldOutside (*entry) ? entry + 1 : letGo (entry);
}

bool PictureStore::isHeldOutside (const Entry& entry)
{
    // Copies of a juce::Image share their pixels, and the entry's own accounts for one reference.
    return entry.image.getReferenceCount() > 1;
}

std::vector<PictureStore::Entry>::iterator PictureStore::letGo (std::vector<Entry>::iterator entry)
{
    heldPixels -= entry->pixels;
    // Erasing moves the later entries, so callers must go on from the returned iterator.
    return entries.erase (entry);
}
