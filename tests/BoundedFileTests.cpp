/*
 * Checks how files are read under a size limit and how a path is judged to lie inside a folder.
 * Each test builds real files, links and FIFOs in a scratch folder and passes them to BoundedFile
 * together with a cap. A read gives back an optional: either the contents, or nothing and a
 * sentence in `reason`. The table-driven tests hold one row per kind of file, so a new kind needs
 * only a new row.
 */
#include <gtest/gtest.h>

#include "BoundedFile.h"
#include "TestSupport.h"

#include <functional>
#include <unistd.h>

using TestSupport::ScratchFolder;

using TestSupport::makeFifo;
using TestSupport::makeLink;

// Whatever a name leads to, only a regular file no larger than the cap is
// read, and the refusal names the file and why; a FIFO never blocks.
TEST (BoundedFile, ReadsOnlyRegularFilesWithinTheCap)
{
    ScratchFolder scratch;
    const auto& folder = scratch.folder;

    struct Case
    {
        const char* name;
        // Called when the loop reaches the row, so each file is made just before it is read. The
        // rows share one folder, so each must use names of its own.
        std::function<juce::File()> make;
        juce::int64 cap;
        const char* text;   // what is read, or nullptr when refused
        const char* reason; // what the refusal says after the path
    };

    const Case cases[] {
        { "plain file", [&] { return scratch.write ("a.txt", "hello"); }, 100, "hello", nullptr },
        { "exactly the cap", [&] { return scratch.write ("b.txt", "12345"); }, 5, "12345", nullptr },
        { "one byte over the cap", [&] { return scratch.write ("c.txt", "123456"); }, 5, nullptr,
          " is larger than 5 bytes, the most that is read of such a file; not read" },
        { "empty file", [&] { return scratch.write ("d.txt", ""); }, 5, "", nullptr },
        { "link to a file", [&] { scratch.write ("e.txt", "linked"); return makeLink (folder.getChildFile ("e-link"), "e.txt"); },
          100, "linked", nullptr },
        { "UTF-16 with a byte-order mark", [&]
          {
              const auto file = folder.getChildFile ("f.txt");
              // Six bytes: the little-endian mark ff fe, then "h" as 68 00 and U+00E9 as e9 00.
              // The text read must hold that second character, which is c3 a9 in the UTF-8 the row
              // expects.
              const unsigned char bytes[] { 0xff, 0xfe, 'h', 0, 0xe9, 0 };
              file.replaceWithData (bytes, sizeof (bytes));
              return file;
          },
          100, "h\xc3\xa9", nullptr },
        { "missing file", [&] { return folder.getChildFile ("missing.txt"); }, 100, nullptr, " does not exist" },
        { "folder", [&] { return folder; }, 100, nullptr, " is a folder" },
        { "link to a device", [&] { return makeLink (folder.getChildFile ("zero"), "/dev/zero"); }, 1 << 30, nullptr,
          " is not a regular file (a device, FIFO or socket); not read" },
        { "FIFO", [&] { return makeFifo (folder.getChildFile ("fifo")); }, 100, nullptr,
          " is not a regular file (a device, FIFO or socket); not read" },
        { "link to a FIFO", [&] { makeFifo (folder.getChildFile ("fifo2")); return makeLink (folder.getChildFile ("fifo-link"), "fifo2"); },
          100, nullptr, " is not a regular file (a device, FIFO or socket); not read" },
        { "dangling link", [&] { return makeLink (folder.getChildFile ("dangling"), "nowhere"); }, 100, nullptr, " does not exist" },
    };

    for (const auto& c : cases)
    {
        const auto file = c.make();
        juce::String reason;
        const auto text = BoundedFile::readText (file, c.cap, reason);

        if (c.text != nullptr)
        {
            // An ASSERT, because the next line dereferences the optional. Failing here ends the
            // whole test, so later rows do not run.
            ASSERT_TRUE (text.has_value()) << c.name << ": " << reason;
            EXPECT_EQ (*text, juce::String::fromUTF8 (c.text)) << c.name;
            EXPECT_TRUE (reason.isEmpty()) << c.name;
        }
        else
        {
            EXPECT_FALSE (text.has_value()) << c.name;
            // The path is the one passed in. For a link the refusal therefore names the link, not
            // what it leads to.
            EXPECT_EQ (reason, file.getFullPathName() + c.reason) << c.name;
        }

        // Both readers must accept and refuse the same files. The bytes themselves are not
        // compared, since the text may have been decoded from another encoding.
        const auto bytes = BoundedFile::readBytes (file, c.cap, reason);
        EXPECT_EQ (bytes.has_value(), c.text != nullptr) << c.name << ": " << reason;
    }
}

TEST (BoundedFile, SizesAreNamedInMegabytesWhereTheyAreWhole)
{
    EXPECT_EQ (BoundedFile::describeSize (BoundedFile::textCap), "16 MB");
    EXPECT_EQ (BoundedFile::describeSize (BoundedFile::mediaCap), "64 MB");
    // 1000 bytes make no whole number of megabytes, so the count is given in bytes rather than
    // rounded to 0 MB.
    EXPECT_EQ (BoundedFile::describeSize (1000), "1000 bytes");
}

// A sparse file larger than a cap costs no disk and is refused unread.
TEST (BoundedFile, AFileLargerThanTheTextCapIsRefusedUnread)
{
    ScratchFolder scratch;
    const auto file = scratch.write ("large.csd", "<Vorrist>");
    // Growing the nine-character file leaves a hole up to one byte past the cap. Without this step
    // the file would be small enough to read, hence the ASSERT.
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), BoundedFile::textCap + 1), 0);

    juce::String reason;
    EXPECT_FALSE (BoundedFile::readText (file, BoundedFile::textCap, reason).has_value());
    EXPECT_EQ (reason, file.getFullPathName() + " is larger than 16 MB, the most that is read of such a file; not read");
    // The same file is read under the larger cap, so the refusal above came from the cap passed in
    // and not from the file itself.
    EXPECT_TRUE (BoundedFile::readBytes (file, BoundedFile::mediaCap, reason).has_value()) << reason;
}

// What a link leads to decides whether a file lies inside a folder.
TEST (BoundedFile, LiesInsideFollowsLinks)
{
    ScratchFolder scratch;
    const auto& folder = scratch.folder;
    const auto inner = folder.getChildFile ("document");
    inner.createDirectory();
    scratch.write ("document/part.txt", "x");
    scratch.write ("outside.txt", "x");

    struct Case
    {
        const char* name;
        juce::File file;
        bool inside;
    };

    // The links are made while this array is built, so the folder and its files must exist by now.
    // A relative target counts from the link's own folder: "../outside.txt" in "document" is the
    // file beside "document".
    const Case cases[] {
        { "file in the folder", inner.getChildFile ("part.txt"), true },
        { "link to a file in the folder", makeLink (inner.getChildFile ("in-link"), "part.txt"), true },
        { "link to a file outside", makeLink (inner.getChildFile ("out-link"), "../outside.txt"), false },
        { "absolute link outside", makeLink (inner.getChildFile ("passwd"), "/etc/passwd"), false },
        { "missing file", inner.getChildFile ("missing.txt"), false },
        { "the folder itself", inner, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (BoundedFile::liesInside (c.file, inner), c.inside) << c.name;

    // The folder may itself be reached through a link.
    const auto folderLink = makeLink (folder.getChildFile ("document-link"), "document");
    EXPECT_TRUE (BoundedFile::liesInside (folderLink.getChildFile ("part.txt"), folderLink));
    // Here only the folder is named through the link and the file by its real path, so comparing
    // the two paths as text would fail.
    EXPECT_TRUE (BoundedFile::liesInside (inner.getChildFile ("part.txt"), folderLink));
}
