// Picture files drawn by the look-and-feels: only regular files of limited
// size are read, each once per modification, and SVG documents cannot make
// the reader open other files.

#include "DrawingTestHelpers.h"
#include "TestSupport.h"
#include "MainLookAndFeel.h"
#include "PictureCache.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

using namespace DrawingTest;

namespace
{
juce::Image drawSvgFile (const juce::File& file, PictureCache* cache = nullptr)
{
    return drawInto (20, 20, [&] (juce::Graphics& g)
                     { MainLookAndFeel::drawFromSVG (g, file, 20, 20, 20, 20, {}, cache); });
}

TEST (PictureCacheTest, DrawsAnSvgFileStretchedOverTheArea)
{
    TestSupport::ScratchFolder scratch;
    const auto file = scratch.write ("square.svg", squareSvg ("#ff0000"));

    const auto image = drawSvgFile (file);
    EXPECT_TRUE (isMostlyRed (image.getPixelAt (0, 0)));
    EXPECT_TRUE (isMostlyRed (image.getPixelAt (19, 19)));

    // Without a positive area the picture keeps its natural 10 × 10 size,
    // and the transform applies on top.
    const auto natural = drawInto (20, 20, [&] (juce::Graphics& g)
                                   { MainLookAndFeel::drawFromSVG (g, file, 0, 20, 0, 0,
                                                                       juce::AffineTransform::translation (5.0f, 5.0f)); });
    EXPECT_EQ (natural.getPixelAt (2, 2).getAlpha(), 0);
    EXPECT_TRUE (isMostlyRed (natural.getPixelAt (10, 10)));
    EXPECT_EQ (natural.getPixelAt (17, 17).getAlpha(), 0);
}

TEST (PictureCacheTest, UnreadableOrBrokenFilesDrawNothing)
{
    TestSupport::ScratchFolder scratch;
    scratch.folder.getChildFile ("folder.svg").createDirectory();

    const juce::File cases[] {
        {},
        scratch.folder.getChildFile ("missing.svg"),
        scratch.folder.getChildFile ("folder.svg"),
        scratch.write ("broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect"),
        scratch.write ("not svg.svg", "<html><body/></html>"),
        scratch.write ("empty.svg", ""),
    };

    for (const auto& file : cases)
    {
        PictureCache cache;
        EXPECT_EQ (cache.getDrawable (file), nullptr) << file.getFullPathName();
        EXPECT_FALSE (cache.getImage (file).isValid()) << file.getFullPathName();
        EXPECT_TRUE (isBlank (drawSvgFile (file, &cache))) << file.getFullPathName();
    }
}

TEST (PictureCacheTest, FifoIsNeverOpenedForReading)
{
    TestSupport::ScratchFolder scratch;
    const auto fifo = scratch.folder.getChildFile ("pipe.svg");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    auto drawing = std::async (std::launch::async, [&]
                               {
                                   PictureCache cache;
                                   juce::MemoryBlock content;
                                   return ! PictureCache::readRegularFile (fifo, content)
                                          && cache.getDrawable (fifo) == nullptr
                                          && ! cache.getImage (fifo).isValid();
                               });

    if (drawing.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
    {
        // Release the blocked reader before failing.
        const auto writer = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close (writer);

        drawing.wait();
        FAIL() << "reading a FIFO blocked";
    }

    EXPECT_TRUE (drawing.get());
}

TEST (PictureCacheTest, FilesOverTheSizeLimitAreNotRead)
{
    TestSupport::ScratchFolder scratch;
    const auto path = scratch.folder.getChildFile ("huge.svg").getFullPathName();

    // Sparse: takes no room on the disk.
    for (const auto size : { PictureCache::maximumFileBytes, PictureCache::maximumFileBytes + 1 })
    {
        const auto descriptor = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE (descriptor, 0);
        ASSERT_EQ (::ftruncate (descriptor, static_cast<off_t> (size)), 0);
        ::close (descriptor);

        juce::MemoryBlock content;
        const auto read = PictureCache::readRegularFile (juce::File (path), content);
        EXPECT_EQ (read, size <= PictureCache::maximumFileBytes) << size;
        EXPECT_EQ (static_cast<juce::int64> (content.getSize()), read ? size : 0) << size;
    }
}

TEST (PictureCacheTest, ReadsOncePerModification)
{
    TestSupport::ScratchFolder scratch;
    const auto file = scratch.write ("square.svg", squareSvg ("#ff0000"));
    const auto png = writePng (scratch.folder.getChildFile ("square.png"), juce::Colours::red);

    PictureCache cache;
    const auto* first = cache.getDrawable (file);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (cache.getDrawable (file), first) << "parsed once";
    EXPECT_EQ (cache.getImage (png).getPixelData(), cache.getImage (png).getPixelData()) << "decoded once";

    // A new content with a new modification time is read again.
    const auto modified = file.getLastModificationTime();
    file.replaceWithText (squareSvg ("#0000ff"));
    file.setLastModificationTime (modified + juce::RelativeTime::seconds (10));

    EXPECT_TRUE (isMostlyBlue (drawSvgFile (file, &cache).getPixelAt (10, 10)));

    // A removed file is forgotten.
    file.deleteFile();
    EXPECT_EQ (cache.getDrawable (file), nullptr);
}

TEST (PictureCacheTest, KeepsABoundedNumberOfPictures)
{
    TestSupport::ScratchFolder scratch;
    PictureCache cache;

    for (size_t i = 0; i < PictureCache::maximumEntries + 5; ++i)
        ASSERT_NE (cache.getDrawable (scratch.write ("p" + juce::String (static_cast<int> (i)) + ".svg", squareSvg ("#00ff00"))),
                   nullptr);

    // The first ones made room for the newest and are read again when asked for.
    EXPECT_NE (cache.getDrawable (scratch.folder.getChildFile ("p0.svg")), nullptr);
}

// The XML reader recurses once per level: a picture nested far beyond any
// drawing's needs is refused before it is parsed, one within the bound drawn.
TEST (PictureCacheTest, DeeplyNestedSvgIsRefusedBeforeParsing)
{
    const auto nested = [] (int levels)
    {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
               + juce::String::repeatedString ("<g>", levels) + "<rect width=\"10\" height=\"10\" fill=\"#ff0000\"/>"
               + juce::String::repeatedString ("</g>", levels) + "</svg>";
    };

    // The svg element is one level, the rectangle opens none.
    EXPECT_NE (PictureCache::parseSvg (nested (BoundedFile::maxXmlDepth - 1)), nullptr);
    EXPECT_EQ (PictureCache::parseSvg (nested (BoundedFile::maxXmlDepth)), nullptr);
    EXPECT_EQ (PictureCache::parseSvg (nested (200000)), nullptr);
}

TEST (PictureCacheTest, SvgImagesOnlyFromEmbeddedData)
{
    TestSupport::ScratchFolder scratch;
    const auto png = writePng (scratch.folder.getChildFile ("linked.png"), juce::Colours::red, 10, 10);

    juce::MemoryBlock pngData;
    png.loadFileAsData (pngData);
    const auto embedded = "data:image/png;base64," + juce::Base64::toBase64 (pngData.getData(), pngData.getSize());

    struct Case
    {
        const char* name;
        juce::String link;
        bool drawn;
    };

    const Case cases[] {
        { "embedded", embedded, true },
        { "absolute link", png.getFullPathName(), false },
        { "relative link", "linked.png", false },
    };

    for (const auto& c : cases)
    {
        const auto svg = scratch.write (juce::String (c.name) + ".svg",
                                        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                        "width=\"10\" height=\"10\"><image x=\"0\" y=\"0\" width=\"10\" height=\"10\" xlink:href=\""
                                            + c.link + "\"/></svg>");

        EXPECT_EQ (isMostlyRed (drawSvgFile (svg).getPixelAt (10, 10)), c.drawn) << c.name;
    }
}
} // namespace
