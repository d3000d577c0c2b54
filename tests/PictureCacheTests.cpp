// Picture files drawn by the look-and-feels: only regular files of limited
// size are read, each once per modification, and SVG documents cannot make
// the reader open other files.

#include "DrawingTestHelpers.h"
#include "TestSupport.h"
#include "MainLookAndFeel.h"
#include "PictureCache.h"
#include "PictureStore.h"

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
// An SVG document showing one embedded picture several times, placed and
// sized in each of the ways the reader places them, draws as the reader
// draws it alone, and the store decodes the picture once.
TEST (PictureCacheTest, EmbeddedPicturesAreDecodedOnceAndPlacedAsTheReaderPlacesThem)
{
    // Four pixels wide, two high: red on the left, blue on the right.
    juce::Image picture (juce::Image::ARGB, 4, 2, true);
    picture.clear ({ 0, 0, 2, 2 }, juce::Colours::red);
    picture.clear ({ 2, 0, 2, 2 }, juce::Colours::blue);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (picture, png);
    const auto link = "data:image/png;base64," + juce::Base64::toBase64 (png.getData(), png.getDataSize());

    const auto text = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                      "width=\"60\" height=\"60\" viewBox=\"0 0 60 60\">"
                      "<image id=\"p\" x=\"2\" y=\"3\" width=\"16\" height=\"8\" xlink:href=\""
                      + link + "\"/>"
                               "<g transform=\"translate(30, 0) scale(2)\"><image x=\"1\" y=\"2\" xlink:href=\""
                      + link + "\"/></g>"
                               "<use xlink:href=\"#p\" x=\"20\" y=\"20\"/>"
                               "<g transform=\"translate(0, 40)\"><use xlink:href=\"#p\" y=\"4\"/></g>"
                               "<image x=\"40\" y=\"40\" width=\"0.5\" height=\"9\" xlink:href=\""
                      + link + "\"/></svg>";

    PictureStore store;
    juce::String reason;
    const auto ours = PictureCache::parseSvg (text, &reason, &store);
    const auto theirs = juce::Drawable::createFromSVG (*juce::XmlDocument::parse (text));
    ASSERT_NE (ours, nullptr) << reason;
    ASSERT_NE (theirs, nullptr);
    EXPECT_EQ (store.getNumDecoded(), 1);

    const auto draw = [] (const juce::Drawable& drawing)
    { return drawInto (60, 60, [&] (juce::Graphics& g) { drawing.draw (g, 1.0f); }); };

    const auto drawn = draw (*ours);
    const auto expected = draw (*theirs);
    EXPECT_EQ (ours->getDrawableBounds(), theirs->getDrawableBounds());

    // The middle of each half of each copy, and places around them.
    for (const auto& probe : { juce::Point<int> (6, 7), { 14, 7 }, { 1, 1 }, { 19, 7 }, { 34, 6 }, { 40, 6 }, { 46, 6 },
                               { 26, 27 }, { 34, 27 }, { 6, 51 }, { 14, 51 }, { 6, 46 }, { 41, 44 }, { 55, 55 } })
    {
        EXPECT_TRUE (near (drawn.getPixelAt (probe.x, probe.y), expected.getPixelAt (probe.x, probe.y)))
            << probe.toString() << ": " << describe (drawn.getPixelAt (probe.x, probe.y)) << " where the reader draws "
            << describe (expected.getPixelAt (probe.x, probe.y));
    }

    EXPECT_TRUE (isMostlyRed (drawn.getPixelAt (6, 7)));
    EXPECT_TRUE (isMostlyBlue (drawn.getPixelAt (34, 27)));
}

// Pictures held together stay within the store's budget; a picture nothing
// holds any more gives way to the next, and the same bytes are decoded once.
TEST (PictureCacheTest, StoreDecodesEachPictureOnceWithinItsBudget)
{
    const auto pngOf = [] (int side, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, side, side, true);
        image.clear (image.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    };

    const auto red = pngOf (100, juce::Colours::red);
    const auto green = pngOf (100, juce::Colours::green);
    const auto blue = pngOf (100, juce::Colours::blue);
    PictureStore store (25000);
    juce::String reason;

    auto first = store.decode (red.getData(), red.getSize(), reason);
    auto again = store.decode (red.getData(), red.getSize(), reason);
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getPixelData(), again.getPixelData());
    auto second = store.decode (green.getData(), green.getSize(), reason);
    ASSERT_TRUE (second.isValid());
    EXPECT_EQ (store.getNumDecoded(), 2);
    EXPECT_EQ (store.getHeldPixels(), 20000);

    EXPECT_FALSE (store.decode (blue.getData(), blue.getSize(), reason).isValid());
    EXPECT_EQ (reason, "is a PNG of 100 x 100 pixels, which would bring the pictures this editor holds beyond 0.0 "
                       "megapixels (0.0 are held); not decoded");

    // Once the red one is no longer held, the blue one takes its room.
    first = {};
    again = {};
    EXPECT_TRUE (store.decode (blue.getData(), blue.getSize(), reason).isValid());
    EXPECT_EQ (store.getHeldPixels(), 20000);
    EXPECT_EQ (store.getNumDecoded(), 3);
}
} // namespace

// Thousands of elements side by side are put in groups of at most 64 before
// the reader sees them (its work on a group grows with the square of its
// children), while elements with an id stay where they are: the picture and
// what references find are the same.
TEST (PictureCacheTest, LongRunsOfElementsAreReadInGroupsThatDrawTheSame)
{
    juce::MemoryOutputStream body;

    // 99 columns of 50 one-pixel rectangles, red; in the last column a blue
    // one with an id among them, drawn again lower by a <use>.
    for (int x = 0; x < 99; ++x)
        for (int y = 0; y < 50; ++y)
            body << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"1\" height=\"1\" fill=\"#ff0000\"/>";

    body << "<rect id=\"blue\" x=\"99\" y=\"0\" width=\"1\" height=\"1\" fill=\"#0000ff\"/>"
         << juce::String::repeatedString ("<rect width=\"1\" height=\"1\" fill=\"none\"/>", 100)
         << "<use xlink:href=\"#blue\" fill=\"#0000ff\" transform=\"translate(0, 30)\"/>";

    const auto text = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" "
                      "height=\"50\" viewBox=\"0 0 100 50\">"
                      + body.toString() + "</svg>";
    juce::String reason;
    const auto drawing = PictureCache::parseSvg (text, &reason);
    ASSERT_NE (drawing, nullptr) << reason;

    // The root holds groups, the rectangle with an id and the <use>, not
    // 5,000 elements.
    EXPECT_LT (drawing->getNumChildComponents(), 90);
    EXPECT_NE (drawing->findChildWithID ("blue"), nullptr);

    const auto image = drawInto (100, 50, [&] (juce::Graphics& g) { drawing->draw (g, 1.0f); });
    keepSnapshot (image, "svg-long-runs");

    for (const auto& [x, y] : { std::pair { 0, 0 }, { 50, 25 }, { 98, 49 }, { 10, 40 } })
        EXPECT_TRUE (isMostlyRed (image.getPixelAt (x, y))) << x << ", " << y;

    for (const auto y : { 0, 30 })
        EXPECT_EQ (image.getPixelAt (99, y).getBlue(), 255) << y;

    EXPECT_EQ (image.getPixelAt (99, 20).getAlpha(), 0);
}
