// Documents made to take a host down once the editor opens: damaged or huge
// pictures on every widget that draws one, forms and widgets too large for a
// window, ranges too wide for single precision and a 0dbfs of 0. The editor
// opens and draws, the audio stays finite, and the log names each refusal.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "ScreenCapture.h"

#include "HostParameter.h"
#include "PictureStore.h"
#include "SvgBudget.h"
#include "ShownText.h"
#include "VorristEventSequencer.h"
#include "VorristGenTable.h"
#include "VorristTextEditor.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

namespace
{
using EditorTest::LoadedDocument;
using TestSupport::LogCapture;
using TestSupport::ScratchFolder;

// Goes straight after a case's orchestraHeader with nothing put between them, which is why the
// headers in the tables end in a newline ("0dbfs = 0\n"). The tone has an amplitude of 0.1, so the
// blocks rendered later carry a real signal whose samples can be checked for being finite.
const juce::String soundingInstrument { "instr 1\naOut oscili 0.1, 440\nouts aOut, aOut\nendin" };

// Overwrites four bytes in place, highest byte first, and does not enlarge the block: it must
// already hold at + 4 bytes. 60000, which is 0x0000ea60, is stored as 00 00 ea 60.
void putBigEndian32 (juce::MemoryBlock& block, size_t at, juce::uint32 value)
{
    for (size_t i = 0; i < 4; ++i)
        block[at + i] = static_cast<char> ((value >> (24 - 8 * i)) & 0xff);
}

// The appendable form of putBigEndian32(), for the numbers that pngChunk() and validGreyPng() add
// to the end of a growing block.
juce::MemoryBlock bigEndian32 (juce::uint32 value)
{
    juce::MemoryBlock block (4);
    putBigEndian32 (block, 0, value);
    return block;
}

// One PNG chunk: length, type, data and the CRC of type and data.
juce::MemoryBlock pngChunk (const char* type, const juce::MemoryBlock& data)
{
    // The length counts the data alone, without the type and the CRC, so a chunk takes 12 bytes
    // more than its data. validGreyPng() relies on this for its fixed sizes: 13 + 12 = 25 bytes
    // for IHDR and 0 + 12 for IEND.
    juce::MemoryBlock chunk (bigEndian32 (static_cast<juce::uint32> (data.getSize())));
    chunk.append (type, 4);
    chunk.append (data.getData(), data.getSize());
    // Taken before the CRC itself is appended, so the size less the 4 length bytes is exactly type
    // plus data. With empty data the CRC still covers the four letters of the type.
    const auto crc = ::crc32 (0, static_cast<const Bytef*> (chunk.getData()) + 4, static_cast<uInt> (chunk.getSize() - 4));
    chunk.append (bigEndian32 (static_cast<juce::uint32> (crc)).getData(), 4);
    return chunk;
}

// A well-formed file from the framework's own encoder, which damagedPng() and hugeHeaderPng() then
// patch. Starting from valid bytes means that the patched field is the one thing wrong with the
// result.
juce::MemoryBlock smallPng()
{
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    image.clear (image.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// Gives the offset of the type's first letter, not of the length before it, so the chunk's data
// starts 4 bytes further on. It compares bytes at each position after the 8-byte signature and
// does not step from chunk to chunk, so the first match wins. When nothing matches, the test is
// marked as failed and 0 comes back, and the caller carries on with that.
size_t findChunk (const juce::MemoryBlock& png, const char* type)
{
    const auto* bytes = static_cast<const char*> (png.getData());

    for (size_t i = 8; i + 4 <= png.getSize(); ++i)
        if (std::memcmp (bytes + i, type, 4) == 0)
            return i;

    ADD_FAILURE() << "no " << type << " chunk";
    return 0;
}

// A small PNG with one byte of its compressed data flipped.
juce::MemoryBlock damagedPng()
{
    // The first two data bytes are the zlib header, so data + 2 is the first byte of the deflate
    // stream. XOR with a non-zero value is certain to change it. The chunk's CRC is left as it was
    // and so no longer fits the data, while the header still describes an ordinary 8 x 8 picture.
    auto png = smallPng();
    const auto data = findChunk (png, "IDAT") + 4;
    png[data + 2] = static_cast<char> (png[data + 2] ^ 0x5a);
    return png;
}

// A small PNG whose header, checksum and all, claims 60000 x 60000 pixels.
juce::MemoryBlock hugeHeaderPng()
{
    // The encoder puts IHDR first, which fixes the offsets: 8 bytes of signature, 4 of length, the
    // type at 12, the width at 16, the height at 20 and the CRC at 29. The pixel data still
    // belongs to an 8 x 8 picture.
    auto png = smallPng();
    putBigEndian32 (png, 16, 60000);
    putBigEndian32 (png, 20, 60000);
    // Covers the 4 bytes of the type and the 13 of the header data, 17 from offset 12. Without a
    // new CRC a reader could turn the file down for its checksum, and the case would not show that
    // the claimed size is what gets refused.
    const auto crc = ::crc32 (0, static_cast<const Bytef*> (png.getData()) + 12, 17);
    putBigEndian32 (png, 29, static_cast<juce::uint32> (crc));
    return png;
}

// A valid square PNG of one bit per pixel, black but for the first `mark`
// pixels of its first row: a few kB on disk for millions of pixels.
juce::MemoryBlock validGreyPng (juce::uint32 side, juce::uint32 mark = 0)
{
    // `side` has to be a multiple of 8, as 8192 and 20000 are, because a row is given side / 8
    // bytes of pixels. `mark` may be at most `side`. Different marks give pictures of the same
    // size with different bytes, which keeps them from passing for one and the same picture.
    juce::MemoryBlock header (bigEndian32 (side));
    header.append (bigEndian32 (side).getData(), 4);
    const char depthAndKind[] { 1, 0, 0, 0, 0 }; // 1 bit, grey, deflate, adaptive filter, no interlace
    header.append (depthAndKind, sizeof (depthAndKind));

    // Zeroing the struct leaves its allocator fields null, which tells zlib to use its default
    // allocator; deflateInit reads those fields, so they have to be set before the call.
    z_stream stream {};
    deflateInit (&stream, Z_BEST_COMPRESSION);
    // A row is one filter byte, 0 for no filter, followed by the packed pixels: 1 + 8192 / 8 =
    // 1025 bytes. One row buffer serves the whole picture, so the memory needed here does not grow
    // with the number of pixels.
    std::vector<Bytef> row (1 + side / 8, 0), out (1 << 16);
    juce::MemoryBlock compressed;

    // Runs one step past the last row. The steps 0 to side - 1 feed a row each; the step y == side
    // feeds nothing and passes Z_FINISH, which makes zlib write out what it still holds and close
    // the stream.
    for (juce::uint32 y = 0; y <= side; ++y)
    {
        // The buffer is used again for the next row, so without this the marked pixels of row 0
        // would appear in the rows below it too.
        std::fill (row.begin(), row.end(), Bytef (0));

        // The leftmost pixel is the highest bit of its byte, and a set bit is white in one-bit
        // grey. A mark of 5 sets 0x80, 0x40, 0x20, 0x10 and 0x08, so the first pixel byte, at
        // row[1] behind the filter byte, becomes 0xf8.
        for (juce::uint32 x = 0; y == 0 && x < mark; ++x)
            row[1 + x / 8] |= static_cast<Bytef> (0x80 >> (x % 8));

        stream.next_in = row.data();
        stream.avail_in = y < side ? static_cast<uInt> (row.size()) : 0;

        // An output buffer that came back full may mean that more is waiting, so deflate is called
        // again with an empty one. Room left over means that this step's output is complete. The
        // size appended is what was used, out.size() - avail_out, not the whole 65536 bytes.
        do
        {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt> (out.size());
            deflate (&stream, y < side ? Z_NO_FLUSH : Z_FINISH);
            compressed.append (out.data(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }

    deflateEnd (&stream);

    // The eight signature bytes come first, then header, data and end in that order. The length 8
    // is passed explicitly because the text is binary data and not a string to be measured.
    juce::MemoryBlock png ("\x89PNG\r\n\x1a\n", 8);
    png.append (pngChunk ("IHDR", header).getData(), 25);
    const auto data = pngChunk ("IDAT", compressed);
    png.append (data.getData(), data.getSize());
    png.append (pngChunk ("IEND", {}).getData(), 12);
    return png;
}

// picture() takes a maker without arguments, which validGreyPng() is not, so this wrapper fixes
// the size. Unlike hugeHeaderPng(), the claimed size is true here: 400 million pixels really are
// in the file, and 20000 lies above the 16384 per side that the refusals name.
juce::MemoryBlock hugeValidPng()
{
    return validGreyPng (20000);
}

juce::String base64Of (const juce::MemoryBlock& bytes)
{
    return juce::Base64::toBase64 (bytes.getData(), bytes.getSize());
}

// An <image> of a 64-megapixel PNG embedded as data, shown again by 40 <use>.
juce::String fortyUsesOfOnePicture()
{
    // The attributes are in single quotes because the body is placed inside svgElement("..."),
    // where a double quote would end the item early. The picture has the id p, and the elements
    // added below refer to it by that id, so its data stands in the document once.
    juce::String body ("<image id='p' width='50' height='50' xlink:href='data:image/png;base64,"
                       + base64Of (validGreyPng (8192, 5)) + "'/>");

    for (int i = 0; i < 40; ++i)
        body << "<use xlink:href='#p' x='" << i << "'/>";

    return body;
}

// Image widgets each showing a different 64-megapixel picture as Base64.
juce::String imagesOfLargePictures (int count)
{
    // Ten pictures a row at 40 pixels each, so 30 of them fill 400 x 120 of the form. The mark i +
    // 1 differs from picture to picture, so each has bytes of its own and needs its own share of
    // the pixel budget.
    juce::String lines ("form size(400, 200)\n");

    for (int i = 0; i < count; ++i)
        lines << "image bounds(" << (i % 10) * 40 << ", " << (i / 10) * 40 << ", 40, 40) channel(\"big" << i << "\") file(\""
              << base64Of (validGreyPng (8192, static_cast<juce::uint32> (i + 1))) << "\")\n";

    return lines;
}

// A GIF whose screen descriptor claims 60000 x 60000 pixels.
juce::MemoryBlock hugeGif()
{
    // GIF stores its sizes low byte first: the pair 0x60, 0xea is 0xea60, which is 60000. No frame
    // follows, so the claim in the screen descriptor is the one size there is to refuse.
    const unsigned char bytes[] { 'G', 'I', 'F', '8', '9', 'a', 0x60, 0xea, 0x60, 0xea, 0, 0, 0, ';' };
    return { bytes, sizeof (bytes) };
}

// A GIF of a 1 x 1 screen holding frames of the given sizes, each with one
// code of image data: a few bytes per frame whatever the sizes say.
juce::MemoryBlock gifOfFrames (std::initializer_list<std::pair<int, int>> frames)
{
    // The screen stays at 1 x 1 whatever the frames say, so a check that looked at the screen's
    // size alone would let such a file pass. The frames are numbered from 1 in the log, in the
    // order given here.
    juce::MemoryOutputStream out;
    out.write ("GIF89a", 6);
    const unsigned char screen[] { 1, 0, 1, 0, 0, 0, 0 };
    out.write (screen, sizeof (screen));

    for (const auto& [width, height] : frames)
    {
        // Width and height get two bytes each, low byte first, so a size may be at most 65535. For
        // 30000, which is 0x7530, the bytes are 0x30 and then 0x75.
        const unsigned char frame[] { ',', 0, 0, 0, 0, static_cast<unsigned char> (width & 0xff),
                                      static_cast<unsigned char> (width >> 8), static_cast<unsigned char> (height & 0xff),
                                      static_cast<unsigned char> (height >> 8), 0, 2, 2, 0x4c, 0x01, 0 };
        out.write (frame, sizeof (frame));
    }

    out.writeByte (';');
    return out.getMemoryBlock();
}

// An SVG document of one path of 12,000 segments (about 80 kB).
juce::MemoryBlock hugeSvg()
{
    // The segments step forward and back between two points, so the drawing stays tiny and inside
    // the view box; it is the number of segments that makes the document costly. Its double quotes
    // have to become single ones before the text can go into an svgElement, as one case below
    // does.
    juce::MemoryOutputStream text;
    text << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\"><path d=\"M0 0";

    for (int i = 0; i < 12000; ++i)
        text << (i % 2 == 0 ? " l1 1" : " l-1 -1");

    text << "\" stroke=\"black\"/></svg>";
    return text.getMemoryBlock();
}

// An SVG document showing a damaged PNG embedded as data.
juce::MemoryBlock svgEmbeddingDamagedPng()
{
    // The outer SVG document is sound and just the picture inside it is damaged. The case that
    // uses it expects no particular log line: what it checks is that the editor opens and draws,
    // and that the audio stays finite.
    const auto png = damagedPng();
    juce::MemoryOutputStream text;
    text << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
            "viewBox=\"0 0 8 8\"><image width=\"8\" height=\"8\" xlink:href=\"data:image/png;base64,"
         << juce::Base64::toBase64 (png.getData(), png.getSize()) << "\"/></svg>";
    return text.getMemoryBlock();
}

juce::MemoryBlock svgOf (const juce::String& body)
{
    // Wraps a body in a root that declares the xlink prefix, without which the xlink:href
    // attributes would have an unbound prefix. The view box of 50 x 50 matches the 50-pixel
    // widgets of picturedWidgets(), so a unit in the body is about a pixel there. The block holds
    // the UTF-8 bytes without a closing zero.
    const auto text = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                      "viewBox=\"0 0 50 50\">"
                      + body + "</svg>";
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// The shortest possible loop: the element refers to its own id, so a reader that follows
// references without keeping track would go round until the stack is used up.
const juce::String useNamingItself { "<use id='a' xlink:href='#a'/>" };
// The loop runs through a clip path: the rectangle inside c is itself clipped by c. The second
// rectangle, outside the definition, is what makes a reader apply the clip path at all.
const juce::String clipPathClippingItself { "<clipPath id='c'><g><rect width='5' height='5' clip-path='url(#c)'/></g>"
                                            "</clipPath><rect width='9' height='9' clip-path='url(#c)'/>" };

// Dashed strokes that the framework's reader would dash without end or into
// more dashes than memory holds.
const juce::String dashedScaledRectangle { "<g transform='scale(1e30)'><rect width='1' height='1' "
                                           "stroke-dasharray='1 1' stroke='red'/></g>" };
// 100000 units at 0.001 a dash come to about a hundred million dashes. The case below looks for
// the leading digits 99999 of the count, which leaves room for rounding in the rest.
const juce::String longLineOfShortDashes { "<line x1='0' y1='5' x2='100000' y2='5' stroke='black' stroke-dasharray='0.001'/>" };
// The outline is 2 x pi x 1000000, about 6.28 million units, so dashes of 0.01 would number some
// 628 million. The case checks the wording before the count and not the count itself.
const juce::String wideCircleOfShortDashes { "<circle cx='0' cy='0' r='1000000' stroke='black' stroke-dasharray='0.01'/>" };

// Each level doubles the scale, so the total is 2 to the power of depth. At 254 that is about
// 2.9e76, far past the largest single-precision number of about 3.4e38, and the case expects the
// refusal to speak of dashes without end in place of a number.
juce::String nestedScalesOfADash (int depth)
{
    return juce::String::repeatedString ("<g transform='scale(2)'>", depth)
           + "<rect width='1' height='1' stroke='red' stroke-dasharray='1'/>" + juce::String::repeatedString ("</g>", depth);
}

// 190,000 empty rules of a class and 6,000 elements of it: about 990 kB.
juce::String rulesOfOneClass()
{
    // The cost is in the product. The rules take 190,000 x 4 = 760,000 characters, and one search
    // through them for each of the 6,000 elements comes to about 4.6 billion characters, from a
    // file of less than a megabyte.
    return "<style>" + juce::String::repeatedString (".a{}", 190000) + "</style>"
           + juce::String::repeatedString ("<rect class='a' width='1' height='1'/>", 6000);
}

// 9,000 <use> elements, each through the same chain of 14 at the end.
juce::String usesThroughAChain()
{
    // The chain's definitions come after the 9,000 elements, so a lookup from the top of the
    // document passes those first. One element needs 15 lookups, for u14 down to u0, which makes
    // 9,000 x 15 x 9,000, or about 1.2 billion elements looked at.
    juce::String body (juce::String::repeatedString ("<use xlink:href='#u14'/>", 9000));
    body << "<rect id='u0' width='5' height='5'/>";

    for (int i = 1; i <= 14; ++i)
        body << "<use id='u" << i << "' xlink:href='#u" << (i - 1) << "'/>";

    return body;
}

// A stroke may have as many dashes as 2,000,000 pixel rows swept allow: in
// a widget 50 pixels high, 40,000; in one of 100, 20,000.
const auto tooManyDashes = "that would make 4.000e+30 dashes at the size it is drawn, more than the";
const auto inFifty = " 40000 a stroke may have there; it is drawn solid";
const auto inAHundred = " 20000 a stroke may have there; it is drawn solid";
// The 6000 is the number of rectangles that rulesOfOneClass() writes, so the two have to change
// together. The text stops in mid-sentence because the cases look for a part of the logged line.
const auto tooMuchStyle = "is an SVG document whose 6000 lookups of class rules would each search its";
const auto tooManySearches = "is an SVG document whose references would have the reader search through more than";

// Every widget kind that draws a picture file, each given the same file.
juce::String picturedWidgets (const juce::String& file)
{
    // The channel names pic, strip, knob, btn and box are what eachPicturedWidget() and the log
    // lines in the tables refer to. The button names the file twice, for its on and off pictures.
    // With 50-pixel widgets at steps of 60 the row ends at 290, inside the 400 x 200 that the
    // first test draws.
    return "form size(400, 200)\n"
           "image bounds(0, 0, 50, 50) channel(\"pic\") file(\"" + file + "\")\n"
           "rslider bounds(60, 0, 50, 50) channel(\"strip\") filmstrip(\"" + file + "\", 4)\n"
           "rslider bounds(120, 0, 50, 50) channel(\"knob\") imgFile(\"slider\", \"" + file + "\")\n"
           "button bounds(180, 0, 50, 50) channel(\"btn\") imgFile(\"on\", \"" + file + "\") imgFile(\"off\", \"" + file + "\")\n"
           "groupbox bounds(240, 0, 50, 50) channel(\"box\") imgFile(\"" + file + "\")\n";
}

// Returns the first widget of that name, or null when the editor has none. It reports nothing
// itself: findWidgetOf() turns a null into a test failure, and direct callers have to check.
juce::Component* findWidget (const VorristPluginEditor& editor, const juce::String& name)
{
    for (auto* widget : editor.getWidgets())
        if (widget->getName() == name)
            return widget;

    return nullptr;
}

// Entries of the parameter list that are not a HostParameter are passed over by the cast. Null
// means that no parameter has the identifier, so callers assert on the result before reading its
// range or value.
HostParameter* findParameter (VorristPluginProcessor& processor, const juce::String& identifier)
{
    for (auto* parameter : processor.getParameters())
        if (auto* hostParameter = dynamic_cast<HostParameter*> (parameter);
            hostParameter != nullptr && hostParameter->paramID == identifier)
            return hostParameter;

    return nullptr;
}

// Writes the files a case's lines name into the document's folder; gives
// the full path that "@" stands for in the case's log lines.
using FileWriter = std::function<juce::String (const juce::File& folder)>;

// Makes nothing yet: the bytes are produced when the returned function runs, so a large picture is
// built when its case is reached and not while the table is filled. The name is kept as a pointer,
// so it has to be a string literal or something else that lives as long as the function.
FileWriter picture (const char* name, std::function<juce::MemoryBlock()> make)
{
    return [name, make] (const juce::File& folder)
    {
        const auto bytes = make();
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file.getFullPathName();
    };
}

// Numbering starts at 1, so the entry at index n reads "item n + 1". The case below uses that:
// index 9999 must be "item 10000", which shows that the first 10000 lines were kept and not some
// others.
FileWriter itemLines (int count)
{
    return [count] (const juce::File& folder)
    {
        juce::MemoryOutputStream lines;

        for (int i = 1; i <= count; ++i)
            lines << "item " << i << "\n";

        EXPECT_TRUE (folder.getChildFile ("items.txt").replaceWithText (lines.toString()));
        return folder.getChildFile ("items.txt").getFullPathName();
    };
}

// An SVG document of 100 x 100 with lines across it, each dashed by `dash`
// and stroked so (10 lines dashed by 0.0010001 make 99,990 dashes each).
juce::MemoryBlock dashedLines (int lines, double dash, const juce::String& stroke = {})
{
    // The background rectangle is the first outline in the document, so the first dashed line is
    // outline 2, the number that the logged refusals give. The stroke argument is added as further
    // attributes to each line.
    juce::MemoryOutputStream text;
    text << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
            "<rect width=\"100\" height=\"100\" fill=\"#eee\"/>";

    for (int i = 0; i < lines; ++i)
    {
        // Spreads the lines from 5 towards 95, which keeps them inside the view box for whatever
        // number is asked: ten lines lie at 5, 14, 23 and so on up to 86. Different heights also
        // make them separate strokes on separate pixel rows.
        const auto y = juce::String (5.0 + 90.0 * i / lines);
        text << "<line x1=\"0\" y1=\"" << y << "\" x2=\"100\" y2=\"" << y << "\" stroke=\"black\" stroke-dasharray=\""
             << juce::String (dash) << "\" " << stroke << "/>";
    }

    text << "</svg>";
    return text.getMemoryBlock();
}

// <use> elements of a group held in a group before them: the reader finds
// the group, which is no shape, and searches on through the rest of the
// document, as a path, a text and an image.
juce::String usesOfANestedGroup (int uses)
{
    // The group comes before the elements that use it, so a search that goes on after finding it
    // passes through the whole run of <use> elements. The work therefore grows with the square of
    // `uses`, which is how a short document comes to millions of steps.
    return "<g><g id='group'><rect width='5' height='5'/></g></g><g>"
           + juce::String::repeatedString ("<use xlink:href='#group'/>", uses) + "</g>";
}

// Image widgets of `side` pixels, each showing a picture file of its own,
// pic0.svg, pic1.svg and so on, named pic0, pic1 ...
juce::String imagesOfFiles (int count, int side)
{
    // Fifteen pictures a row, with the number of rows rounded up: 150 pictures need 10 rows, 40
    // need 3 and 8 need 1. The size also sets the limit on dashes: at 40 pixels high, 2,000,000 /
    // 40 = 50,000 a stroke, the number in the refusal of the 150 pictures.
    juce::String lines ("form size(" + juce::String (15 * side) + ", " + juce::String (side * ((count + 14) / 15)) + ")\n");

    for (int i = 0; i < count; ++i)
        lines << "image bounds(" << (i % 15) * side << ", " << (i / 15) * side << ", " << side << ", " << side
              << ") channel(\"pic" << i << "\") file(\"pic" << i << ".svg\")\n";

    return lines;
}

// The picture is made once and the same bytes are written under each name, so the files are
// separate for the editor while the making costs no more than one. It gives the folder's path and
// not a file's, so the log lines in the table read "@/pic0.svg".
FileWriter pictureFiles (int count, std::function<juce::MemoryBlock()> make)
{
    return [count, make] (const juce::File& folder)
    {
        const auto bytes = make();

        for (int i = 0; i < count; ++i)
            EXPECT_TRUE (folder.getChildFile ("pic" + juce::String (i) + ".svg").replaceWithData (bytes.getData(), bytes.getSize()));

        return folder.getFullPathName();
    };
}

// Image widgets of 100 pixels, each with an svgElement of those lines.
juce::String imagesOfElements (int count, const juce::MemoryBlock& picture)
{
    // An svgElement holds the inside of a document, so the root's opening and closing tags are cut
    // away, and double quotes become single ones because the item is itself in double quotes. The
    // view box goes with the root; the widgets are 100 pixels a side, the size of the view box in
    // dashedLines(), so the drawing keeps its scale.
    const auto inner = picture.toString().fromFirstOccurrenceOf (">", false, false).upToLastOccurrenceOf ("</svg>", false, false)
                           .replace ("\"", "'");
    juce::String lines ("form size(1000, " + juce::String (100 * ((count + 9) / 10)) + ")\n");

    for (int i = 0; i < count; ++i)
        lines << "image bounds(" << (i % 10) * 100 << ", " << (i / 10) * 100 << ", 100, 100) channel(\"inline" << i
              << "\") svgElement(\"" << inner << "\")\n";

    return lines;
}

// What the editor's pictures hold stays within what an editor may have.
void expectWithinTheEditorsBudget (VorristPluginEditor& editor)
{
    // Two separate limits are checked: the cost of dashes as one number, and the remaining work,
    // for which describeExcess() gives a text that is empty when nothing is exceeded. That text is
    // also the failure message, so it says which limit was passed.
    const auto held = editor.getPictureStore().getSvgBudget().getHeld();
    EXPECT_LE (held.dashCost, SvgBudget::dashCostPerEditor);
    EXPECT_TRUE (held.work.describeExcess (SvgBudget::perEditor).isEmpty()) << held.work.describeExcess (SvgBudget::perEditor);
}

const auto beyondTheEditor = "would bring the dashes of the editor's pictures beyond what they may have together";

// Draws the whole editor, each picture at the size it has there, and checks
// what its pictures hold against what an editor may have.
void drawWholly (VorristPluginEditor& editor)
{
    // The first test's own snapshots cover at most 400 x 200 pixels, while the tables of pictures
    // here reach 600 x 400 and 1500 x 300. Drawing the full editor first brings in the pictures
    // outside that corner, so the check of the budget comes after the drawing and not before.
    EXPECT_TRUE (editor.createComponentSnapshot (editor.getLocalBounds()).isValid());
    expectWithinTheEditorsBudget (editor);
}

// The text is stored in the returned function when the table is built, unlike the contents of
// picture(), which are made when the case runs.
FileWriter textFile (const char* name, const juce::String& text)
{
    return [name, text] (const juce::File& folder)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file.getFullPathName();
    };
}

// The files are empty, since a list needs no more than their names. Five digits keep the order by
// name the same as the order by number. The default folder name is the one that the list box case
// gives to populate(); the combo box case passes its own name to match its line.
FileWriter folderOfFiles (int count, const char* name = "sounds")
{
    return [count, name] (const juce::File& folder)
    {
        const auto sounds = folder.getChildFile (name);
        EXPECT_TRUE (sounds.createDirectory());

        for (int i = 0; i < count; ++i)
            sounds.getChildFile (juce::String::formatted ("%05d.wav", i)).create();

        return sounds.getFullPathName();
    };
}

// A missing widget or one of another type fails the test but does not stop it, so callers must
// still check for null. The cast may also go sideways: the list box case asks for
// juce::ListBoxModel, which is not a component itself, and gets it if the widget's class derives
// from both.
template <typename Widget>
Widget* findWidgetOf (VorristPluginEditor& editor, const juce::String& name)
{
    auto* widget = dynamic_cast<Widget*> (findWidget (editor, name));
    EXPECT_NE (widget, nullptr) << name;
    return widget;
}

// The text editor txt shows a cut text, and stands for the whole text.
void expectTheWholeTextKept (VorristPluginEditor& editor, int characters)
{
    // Compares two views of one text: getText() must still give the full length, while the field
    // inside holds no more than the limit. The field has to be read-only, because its cut contents
    // would otherwise be edited as if they were the whole.
    auto* field = findWidgetOf<VorristTextEditor> (editor, "txt");

    if (field == nullptr)
        return;

    EXPECT_TRUE (field->isShowingCutText());
    EXPECT_TRUE (field->getField().isReadOnly());
    EXPECT_EQ (field->getText().length(), characters);
    // The bound is looser than the character limit by one for each line that may be shown and two
    // more, so it still fails at once if millions of characters reach the field.
    EXPECT_LE (field->getField().getTotalNumChars(), ShownText::maxCharacters + ShownText::maxLines + 2);
}

// One row of the first test. The rows are written by position, with {} standing for a field left
// out, so a new field belongs at the end: one put in the middle would shift the values of the rows
// after it.
struct HostileCase
{
    const char* name;
    juce::String widgetLines;
    FileWriter files;         // none when empty
    juce::StringArray logged; // each is part of one logged line
    // Placed before the instrument without a separator, so it must end in a newline when it is not
    // empty.
    juce::String orchestraHeader = {};
    // Runs last, after the drawing and the rendering, while the editor is still open. An ASSERT
    // inside it leaves this function and not the test, so the log lines of the case are still
    // compared.
    std::function<void (VorristPluginProcessor&, VorristPluginEditor&)> check = {};
    std::function<void (LoadedDocument&)> beforeEditor = {}; // after the files are written
};

// Fifty grids of 64 x 64 cells over one another.
juce::String fiftySequencers()
{
    // The last grid starts at 196, 98 and ends at 596, 498, so the fifty lie within the form and
    // overlap almost wholly. At 64 x 64 cells each they come to 204,800 cells, too many to have a
    // component apiece.
    juce::String lines ("form size(800, 600)\n");

    for (int i = 0; i < 50; ++i)
        lines << "eventsequencer bounds(" << 4 * i << ", " << 2 * i << ", 400, 400) channel(\"seq" << i
              << "\") matrixSize(64, 64)\n";

    return lines;
}

// Builds one expected line for each of the five widgets of picturedWidgets(), for refusals that
// all five report in the same words. The "@" stays in the text until the test knows the path of
// the file.
juce::StringArray eachPicturedWidget (const juce::String& refusal)
{
    juce::StringArray lines;

    for (const auto* widget : { "pic", "strip", "knob", "btn", "box" })
        lines.add (juce::String ("The widget ") + widget + " cannot use its picture: @ " + refusal);

    return lines;
}
} // namespace

// Loads one document per case, writes its files, opens the editor, draws, renders audio and runs
// the case's check, then closes the editor and compares the log. The log and the document are made
// anew for each case, so a line logged by one cannot satisfy another.
TEST (HostileEditorDocuments, EachOpensDrawsStaysFiniteAndLogsEachRefusal)
{
    // Static, so the lambdas in the table can use it without capturing it, and so the file's
    // length, the checked length and the number in the expected log line come from one place.
    static constexpr int longLine = 16000000;

    // A sanitizer's build fills 64 lists of 10,000 entries so slowly as the
    // orchestra starts that it passes the start's time limit: 16 boxes on
    // 20,000 files in it.
    static constexpr int boxes = TestSupport::underSanitizer ? 16 : 64;
    // Both values lie well above the 10000 entries at which a list stops, so the sanitizer's
    // smaller case still reaches the limit and expects the same log line.
    static constexpr int files = TestSupport::underSanitizer ? 20000 : 100000;

    // The "@" in a log line stands for the path that the case's `files` returns. The rows are
    // built before the first case runs, which includes the Base64 pictures and the long texts in
    // them; picture files are made later, when their case is reached.
    const std::vector<HostileCase> cases {
        { "damaged PNG", picturedWidgets ("bad.png"), picture ("bad.png", damagedPng),
          eachPicturedWidget ("is a damaged PNG") },
        { "PNG header of 60000 x 60000", picturedWidgets ("wide.png"), picture ("wide.png", hugeHeaderPng),
          eachPicturedWidget ("is a PNG of 60000 x 60000 pixels, more than the 16384 per side") },
        { "valid PNG of 20000 x 20000", picturedWidgets ("huge.png"), picture ("huge.png", hugeValidPng),
          eachPicturedWidget ("is a PNG of 20000 x 20000 pixels") },
        { "GIF screen of 60000 x 60000", picturedWidgets ("huge.gif"), picture ("huge.gif", hugeGif),
          { "The widget pic cannot use its picture: @ is a GIF of 60000 x 60000 pixels" } },
        { "GIF of a 1 x 1 screen with a frame of 65535 x 65535", picturedWidgets ("frame.gif"),
          picture ("frame.gif", [] { return gifOfFrames ({ { 65535, 65535 } }); }),
          { "The widget pic cannot use its picture: @ is a GIF whose frame 1 is 65535 x 65535 pixels, more than the 16384",
            "The widget strip cannot use its picture: @ is a GIF whose frame 1 is 65535 x 65535 pixels" } },
        { "GIF whose second frame is 30000 x 30000", picturedWidgets ("second.gif"),
          picture ("second.gif", [] { return gifOfFrames ({ { 1, 1 }, { 30000, 30000 } }); }),
          { "The widget pic cannot use its picture: @ is a GIF whose frame 2 is 30000 x 30000 pixels" } },
        { "SVG path of 12,000 segments", picturedWidgets ("huge.svg"), picture ("huge.svg", hugeSvg),
          { "The widget pic cannot use its picture: @ is an SVG document of more than",
            "The widget btn cannot use its picture: @ is an SVG document of more than",
            "The widget box cannot use its picture: @ is an SVG document of more than",
            "The widget knob cannot use its picture: @ is an SVG document of more than" } },
        { "SVG embedding a damaged PNG", picturedWidgets ("embed.svg"), picture ("embed.svg", svgEmbeddingDamagedPng),
          {} },
        { "svgElement <use> naming itself", "image bounds(0, 0, 100, 100) channel(\"im\") svgElement(\"" + useNamingItself + "\")",
          {}, { "The widget im cannot use its picture: its svgElement is an SVG document whose <use> elements refer to each "
                "other in a loop, which is not drawn" } },
        { "SVG file of a <use> naming itself", picturedWidgets ("loop.svg"),
          picture ("loop.svg", [] { return svgOf (useNamingItself); }),
          { "The widget pic cannot use its picture: @ is an SVG document whose <use> elements refer to each other in a loop",
            "The widget btn cannot use its picture: @ is an SVG document whose <use> elements refer to each other in a loop",
            "The widget box cannot use its picture: @ is an SVG document whose <use> elements refer to each other in a loop",
            "The widget knob cannot use its picture: @ is an SVG document whose <use> elements refer to each other in a loop" } },
        { "SVG file of a clip path clipping itself", picturedWidgets ("clip.svg"),
          picture ("clip.svg", [] { return svgOf (clipPathClippingItself); }),
          { "The widget pic cannot use its picture: @ is an SVG document whose clip paths refer to each other in a loop" } },
        { "svgElement of 40 <use> of one 64-megapixel picture",
          "image bounds(0, 0, 50, 50) channel(\"uses\") svgElement(\"" + fortyUsesOfOnePicture() + "\")", {}, {}, {},
          [] (VorristPluginProcessor&, VorristPluginEditor& editor)
          {
              // The forty references and the picture itself share one decoded image: held are 8192
              // x 8192 = 67,108,864 pixels. Decoding for each reference would ask for forty times
              // as many and run into the editor's pixel budget.
              EXPECT_EQ (editor.getPictureStore().getNumDecoded(), 1);
              EXPECT_EQ (editor.getPictureStore().getHeldPixels(), 8192 * 8192);
          } },
        { "30 Base64 pictures of 64 megapixels", imagesOfLargePictures (30), {},
          { "The widget big2 cannot use its picture: The Base64 picture of its line is a PNG of 8192 x 8192 pixels, which "
            "would bring the pictures this editor holds beyond 128.0 megapixels (128.0 are held); not decoded",
            "The widget big29 cannot use its picture: The Base64 picture of its line is a PNG of 8192 x 8192 pixels, which "
            "would bring" },
          {},
          [] (VorristPluginProcessor&, VorristPluginEditor& editor)
          {
              // Two pictures of 67,108,864 pixels make 134,217,728, which is exactly the 128.0
              // megapixels of the log line, counted in units of 1,048,576. Reaching the limit is
              // allowed and passing it is not, so big0 and big1 are shown and the refusals begin
              // with big2.
              EXPECT_EQ (editor.getPictureStore().getNumDecoded(), 2);
              EXPECT_LE (editor.getPictureStore().getHeldPixels(), PictureStore::defaultPixelBudget);
          } },
        { "text editor of a one-line file of 16,000,000 characters",
          "form size(400, 200)\ntexteditor bounds(0, 0, 300, 60) channel(\"txt\") file(\"long.txt\")",
          textFile ("long.txt", juce::String::repeatedString ("a", longLine)),
          { "The widget txt shows its text of " + juce::String (longLine)
            + " characters in 1 line cut to what a text field draws (at most 10000 lines of 2000 characters, 200000 in "
              "all): the field is read-only while it shows a cut text, which is kept and sent whole" },
          {},
          [] (VorristPluginProcessor&, VorristPluginEditor& editor) { expectTheWholeTextKept (editor, longLine); },
          // The document's load reads the text editor's file.
          [] (LoadedDocument& loaded) { loaded.processor->createCsound (loaded.document, false); } },
        { "text editor given 2,000,000 characters by a restored state",
          "form size(400, 200)\ntexteditor bounds(0, 0, 300, 60) channel(\"txt\") wrap(1)",
          {},
          { "The widget txt shows its text of 2000000 characters in 1 line cut to what a text field draws" },
          {},
          [] (VorristPluginProcessor&, VorristPluginEditor& editor) { expectTheWholeTextKept (editor, 2000000); },
          [] (LoadedDocument& loaded)
          {
              // A saved state as a host would hand it back: an XML element with an attribute named
              // after the widget's channel, packed in the framework's binary form. It is restored
              // before the editor opens, so the text editor meets the long text at its creation.
              juce::XmlElement state ("VORRIST_PRESETS");
              state.setAttribute ("txt", juce::String::repeatedString ("a", 2000000));
              juce::MemoryBlock blob;
              juce::AudioProcessor::copyXmlToBinary (state, blob);
              loaded.processor->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
          } },
        { "text box of 5,000 lines of 3,000 characters",
          "form size(400, 200)\ntextbox bounds(0, 0, 300, 100) channel(\"box\") file(\"lines.txt\")",
          textFile ("lines.txt", juce::String::repeatedString (juce::String::repeatedString ("b", 3000) + "\n", 5000)),
          { "The widget box shows its text of 15000000 characters in 5000 lines cut to what a text field draws" } },
        { "64 string combo boxes on a folder of 100,000 files",
          "form size(400, 200)\ncombobox bounds(0, 0, 100, 20) widgetArray(\"arr\", " + juce::String (boxes)
              + ") channelType(\"string\") populate(\"*\", \"many\")",
          folderOfFiles (files, "many"),
          { "The widget combobox2 lists 10000 entries of @ and reads the folder no further" },
          {},
          [] (VorristPluginProcessor& processor, VorristPluginEditor& editor)
          {
              // Once as the host made the plug-in, once as the editor opened.
              EXPECT_EQ (processor.getFolderListings().getNumReads(), 2);

              // The boxes' names are the line's and each one's number.
              if (auto* box = findWidgetOf<juce::ComboBox> (editor, "combobox2"))
              {
                  EXPECT_EQ (box->getNumItems(), 10000);
              }

              // The host's parameter has to agree with the list on the screen: its range ends at
              // 10000, the number of entries kept, and not at the number of files in the folder.
              const auto* parameter = findParameter (processor, "combobox2");
              ASSERT_NE (parameter, nullptr);
              EXPECT_EQ (parameter->range.end, 10000.0f);
          },
          // The host makes the plug-in with the folder in place.
          [] (LoadedDocument& loaded)
          {
              // The processor that the loaded document came with was made before the folder
              // existed, so it is replaced by one that finds the files in place. The new one needs
              // the editor factory set again before an editor can be opened from it.
              loaded.processor = LoadingTest::makeProcessor (loaded.document);
              loaded.processor->setEditorFactory (&VorristPluginEditor::create);
              loaded.processor->createCsound (loaded.document, true);
          } },
        { "svgElement path of 12,000 segments",
          "image bounds(0, 0, 50, 50) channel(\"pic\") svgElement(\"" + hugeSvg().toString().replace ("\"", "'") + "\")",
          {}, { "The widget pic cannot use its picture: its svgElement is an SVG document of more than" } },
        { "SVG file of a dashed rectangle scaled by 1e30", picturedWidgets ("dash.svg"),
          picture ("dash.svg", [] { return svgOf (dashedScaledRectangle); }),
          { "The widget pic cannot use its picture: @ has a dashed <rect> (outline 1) " + juce::String (tooManyDashes)
                + inFifty,
            "The widget btn cannot use its picture: @ has a dashed <rect> (outline 1) " + juce::String (tooManyDashes) + inFifty,
            "The widget box cannot use its picture: @ has a dashed <rect> (outline 1) " + juce::String (tooManyDashes) + inFifty } },
        { "svgElement of a dashed rectangle scaled by 1e30",
          "image bounds(0, 0, 100, 100) channel(\"im\") svgElement(\"" + dashedScaledRectangle + "\")", {},
          { "The widget im cannot use its picture: its svgElement has a dashed <rect> (outline 1) "
            + juce::String (tooManyDashes) + inAHundred } },
        { "SVG file of a line of 100,000 with dashes of 0.001", picturedWidgets ("line.svg"),
          picture ("line.svg", [] { return svgOf (longLineOfShortDashes); }),
          { "The widget pic cannot use its picture: @ has a dashed <line> (outline 1) that would make 99999",
            "at the size it is drawn, more than the 40000 a stroke may have there; it is drawn solid" } },
        { "SVG file of a circle of radius 10^6 with dashes of 0.01", picturedWidgets ("circle.svg"),
          picture ("circle.svg", [] { return svgOf (wideCircleOfShortDashes); }),
          { "The widget pic cannot use its picture: @ has a dashed <circle> (outline 1) that would make" } },
        { "svgElement of a dash in 254 nested scale(2) groups",
          "image bounds(0, 0, 100, 100) channel(\"im\") svgElement(\"" + nestedScalesOfADash (254) + "\")", {},
          { "The widget im cannot use its picture: its svgElement has a dashed <rect> (outline 1) that would make dashes "
            "without end" } },
        { "SVG file of 190,000 rules of a class on 6,000 elements", picturedWidgets ("rules.svg"),
          picture ("rules.svg", [] { return svgOf (rulesOfOneClass()); }),
          { "The widget pic cannot use its picture: @ " + juce::String (tooMuchStyle),
            "The widget box cannot use its picture: @ " + juce::String (tooMuchStyle) } },
        { "SVG file of 9,000 <use> through a chain of 14", picturedWidgets ("chain.svg"),
          picture ("chain.svg", [] { return svgOf (usesThroughAChain()); }),
          { "The widget pic cannot use its picture: @ " + juce::String (tooManySearches) } },
        { "SVG file of 9,998 <use> of the last element", picturedWidgets ("flat.svg"),
          picture ("flat.svg",
                   []
                   {
                       // The target is the last element, so each lookup from the top passes nearly
                       // the whole document: 9,998 x 9,999 is about 100 million elements. No
                       // reference leads to a further one here, which tests the cost of plain
                       // lookups apart from that of chains.
                       return svgOf (juce::String::repeatedString ("<use xlink:href='#last'/>", 9998)
                                     + "<rect id='last' width='5' height='5'/>");
                   }),
          { "The widget pic cannot use its picture: @ " + juce::String (tooManySearches) } },
        { "150 image widgets of SVG files of 10 lines of 99,990 dashes", imagesOfFiles (150, 40),
          pictureFiles (150, [] { return dashedLines (10, 0.0010001); }),
          { "The widget pic0 cannot use its picture: @/pic0.svg has a dashed <line> (outline 2) that would make 99991 dashes "
            "at the size it is drawn, more than the 50000 a stroke may have there; it is drawn solid",
            "The widget pic149 cannot use its picture: @/pic149.svg has a dashed <line> (outline 2) that would make 99991" },
          {}, [] (VorristPluginProcessor&, VorristPluginEditor& editor) { drawWholly (editor); } },
        { "40 image widgets of SVG files of 17 lines of 5,001 dashes", imagesOfFiles (40, 100),
          pictureFiles (40, [] { return dashedLines (17, 0.02); }),
          { "@/pic5.svg has a dashed <line> (outline 5) whose 5002 dashes, weighed by the pixel rows they cover where it is "
            "drawn, " + juce::String (beyondTheEditor),
            "The widget pic39 cannot use its picture: @/pic39.svg has a dashed <line> (outline 2) whose 5002 dashes" },
          {}, [] (VorristPluginProcessor&, VorristPluginEditor& editor) { drawWholly (editor); } },
        { "40 svgElements of 17 lines of 5,001 dashes", imagesOfElements (40, dashedLines (17, 0.02)), {},
          { "The widget inline39 cannot use its picture: its svgElement has a dashed <line> (outline 2) whose 5002 dashes, "
            "weighed by the pixel rows they cover where it is drawn, " + juce::String (beyondTheEditor) },
          {}, [] (VorristPluginProcessor&, VorristPluginEditor& editor) { expectWithinTheEditorsBudget (editor); } },
        { "SVG file of 9,000 <use> of a group inside a group", picturedWidgets ("group.svg"),
          picture ("group.svg", [] { return svgOf (usesOfANestedGroup (9000)); }),
          { "The widget pic cannot use its picture: @ " + juce::String (tooManySearches) } },
        { "8 SVG files of 1,200 <use> of a group inside a group", imagesOfFiles (8, 50),
          pictureFiles (8, [] { return svgOf (usesOfANestedGroup (1200)); }),
          { "The widget pic7 cannot use its picture: @/pic7.svg is an SVG document that, with the other pictures this editor "
            "holds, would take more than 20000000 elements searched through for what references name, which is not drawn" },
          {}, [] (VorristPluginProcessor&, VorristPluginEditor& editor) { expectWithinTheEditorsBudget (editor); } },
        { "SVG file of 10 lines of 99,990 dashes 50,000 wide with round caps", picturedWidgets ("wide.svg"),
          picture ("wide.svg", [] { return dashedLines (10, 0.0010001, "stroke-width='50000' stroke-linecap='round'"); }),
          { "The widget pic cannot use its picture: @ has a dashed <line> (outline 2) that would make 99991 dashes at the "
            "size it is drawn, more than the" } },
        { "SVG file of 7,000 lines of 111 dashes 100 wide with round caps", picturedWidgets ("many.svg"),
          picture ("many.svg", [] { return dashedLines (7000, 0.45, "stroke-width='100' stroke-linecap='round'"); }),
          { "The widget pic cannot use its picture: @ has a dashed <line> (outline 10) whose 224 dashes, weighed by the pixel "
            "rows they cover where it is drawn, would bring the picture's dashes beyond the 200000 a picture may have" } },
        { "SVG file of 9,000 <use> of a path of 18,800 numbers", picturedWidgets ("path.svg"),
          picture ("path.svg",
                   []
                   {
                       // The path has 9,400 points after its start, so 18,802 numbers. Ten
                       // drawings of it make 188,020 and the eleventh passes the limit of 200,000,
                       // long before the 9,000 that the document asks for.
                       juce::String path ("<path id='p' fill='none' stroke='black' d='M0 0");

                       for (int i = 0; i < 9400; ++i)
                           path << " L" << (i % 100) << " " << (i / 100);

                       return svgOf (path + "'/>" + juce::String::repeatedString ("<use xlink:href='#p'/>", 9000));
                   }),
          { "The widget pic cannot use its picture: @ is an SVG document whose <use> elements and clip paths would draw "
            "more than 200000 numbers of path data, which is not drawn" } },
        { "SVG file of 10 <use> of a text of 100,000 characters", picturedWidgets ("text.svg"),
          picture ("text.svg",
                   []
                   {
                       // The text has 2 x 50,000 = 100,000 characters, ten times the limit of
                       // 10000 in the log line, before the ten references multiply it further.
                       return svgOf ("<text id='t' y='10'>" + juce::String::repeatedString ("ab", 50000) + "</text>"
                                     + juce::String::repeatedString ("<use xlink:href='#t'/>", 10));
                   }),
          { "The widget pic cannot use its picture: @ is an SVG document that would draw more than 10000 characters of "
            "text, which is not drawn" } },
        { "preset store through a linked preset file", "rslider bounds(0, 0, 50, 50) channel(\"gain\") range(0, 1, 0.7)",
          [] (const juce::File& folder)
          {
              // The real file lies in a folder of its own, and the document's folder holds a
              // symbolic link to it under the name that the check uses. It starts with one preset,
              // so that the check can tell adding to the file from writing it anew.
              const auto kept = folder.getChildFile ("elsewhere/Kept.snaps");
              EXPECT_TRUE (kept.getParentDirectory().createDirectory());
              EXPECT_TRUE (kept.replaceWithText (R"({"Old": {"gain": 0.1}})"));
              EXPECT_TRUE (kept.createSymbolicLink (folder.getChildFile ("Test.snaps"), false));
              return kept.getFullPathName();
          },
          {}, {},
          [] (VorristPluginProcessor& processor, VorristPluginEditor&)
          {
              // Saving through the link must change the file it points to and leave the link a
              // link. A save that put a new file in the link's place would fail the second check,
              // and one that dropped the earlier contents would fail the last, which wants "Old"
              // and "New".
              const auto link = processor.getDocumentFolder().getChildFile ("Test.snaps");
              const auto result = processor.addPluginPreset ("New", link.getFullPathName(), false);
              EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
              EXPECT_TRUE (link.isSymbolicLink());
              EXPECT_EQ (VorristPluginProcessor::getPresetNames (link.getLinkedTarget()),
                         juce::StringArray ({ "Old", "New" }));
          } },
        { "form of 100000 x 100000", "form size(100000, 100000)\nlabel bounds(0, 0, 50, 20) text(\"ok\")", {},
          { "The form's size 100000 x 100000 is beyond the editor's limits; using 16384 x 16384" }, {},
          [] (VorristPluginProcessor&, VorristPluginEditor& editor)
          {
              EXPECT_EQ (editor.getWidth(), 16384);
              EXPECT_EQ (editor.getHeight(), 16384);
          } },
        { "form of 1e308 x -190", "form size(1e308, -190)", {}, { "is beyond the editor's limits; using 16384 x 0" },
          {}, [] (VorristPluginProcessor&, VorristPluginEditor& editor) { EXPECT_EQ (editor.getWidth(), 16384); } },
        { "widget of 1e12 at 1e12", "form size(400, 200)\nlabel bounds(1e12, -1e12, 1e12, 20) channel(\"far\")", {},
          { "The widget far is placed at 2147483647 -2147483648 2147483647 20, beyond the editor's limits; placed at "
            "16384 -16384 16384 20 instead" },
          {},
          [] (VorristPluginProcessor&, VorristPluginEditor& editor)
          {
              // Each number is limited separately: the three huge ones end at 16384 or -16384,
              // while the height of 20 stays as written. The editor's own width is checked too,
              // since a widget placed far outside must not stretch it.
              const auto* far = findWidget (editor, "far");
              ASSERT_NE (far, nullptr);
              EXPECT_EQ (far->getBounds(), juce::Rectangle<int> (16384, -16384, 16384, 20));
              EXPECT_LE (editor.getWidth(), 16384);
          } },
        { "slider range of -1e308 to 1e308",
          "form size(400, 200)\nrslider bounds(0, 0, 50, 50) channel(\"wide\") range(-1e308, 1e308, 1e308, 1, 0.01)\n"
          "hslider bounds(60, 0, 100, 20) channel(\"split\") min(-3e38) max(3e38)",
          {},
          { "Widget line: range from ", "is wider than the largest number a widget holds; the item is ignored",
            "Widget line: max from " },
          {},
          [] (VorristPluginProcessor& processor, VorristPluginEditor&)
          {
              // The two sliders overflow in different ways. The ends of "wide" are themselves too
              // large for single precision. Those of "split", -3e38 and 3e38, both fit, but their
              // distance of 6e38 is beyond the largest value of about 3.4e38, so it is the
              // difference that has to be checked.
              for (const auto* identifier : { "wide", "split" })
              {
                  const auto* parameter = findParameter (processor, identifier);
                  ASSERT_NE (parameter, nullptr) << identifier;
                  EXPECT_TRUE (std::isfinite (parameter->range.end - parameter->range.start)) << identifier;
                  EXPECT_TRUE (std::isfinite (parameter->getValue())) << identifier;
              }
          } },
        { "0dbfs of 0", "form size(400, 200)", {}, { "0dbfs is 0: " }, "0dbfs = 0\n" },
        { "50 event sequencers of 4,096 cells", fiftySequencers(), {}, {}, {},
          [] (VorristPluginProcessor& processor, VorristPluginEditor& editor)
          {
              // Drawn by their grids: no cell has a text editor until it is
              // needed, and the matrices are whole.
              int sequencers = 0;

              for (auto* widget : editor.getWidgets())
              {
                  if (auto* sequencer = dynamic_cast<VorristEventSequencer*> (widget))
                  {
                      ++sequencers;
                      // 64 x 64 = 4096: the grid has its full size although the container below
                      // has no child components, so the saving does not come from making the
                      // matrix smaller.
                      EXPECT_EQ (sequencer->getNumColumns() * sequencer->getNumRows(), 4096);
                      EXPECT_EQ (sequencer->getContainer().getNumChildComponents(), 0) << sequencer->getName();
                  }
              }

              EXPECT_EQ (sequencers, 50);
              EXPECT_EQ (processor.getMatrixEventSequencers().size(), 50);
          } },
        { "GEN -2 table of 1,048,576 points with active(1)",
          "form size(400, 200)\ngentable bounds(0, 0, 400, 200) channel(\"long\") tableNumber(1) active(1)", {},
          { "The widget long shows table 1 of 1048576 points, more than the 44100 a table may have to be edited: edits "
            "to it are ignored" },
          "gi1 ftgen 1, 0, 1048576, -2, 0\n" },
        { "drag across a GEN -2 table of 44,100 points",
          "form size(400, 200)\ngentable bounds(0, 0, 400, 200) channel(\"points\") tableNumber(1) active(1) "
          "ampRange(0, 1, 1, 0.01) zoom(-1)",
          {}, {}, "gi1 ftgen 1, 0, 44100, -2, 0\n",
          [] (VorristPluginProcessor& processor, VorristPluginEditor& editor)
          {
              // The table has exactly the 44100 points that the log line of the case before names
              // as the most a table may have to be edited, so here each point still has a handle.
              auto* table = findWidgetOf<VorristGenTable> (editor, "points");
              ASSERT_NE (table, nullptr);
              auto& layer = table->getTableManager().tables.getFirst()->getHandleViewer();
              ASSERT_EQ (layer.getNumHandles(), 44100);

              // A quarter down from the top: 0.75. Each move sets the points
              // under the mouse and tells the table once.
              const juce::Point<float> start (100.0f, layer.getHeight() / 4.0f);
              // The pending messages are dispatched after the press, so the count in the loop
              // starts from a clean state and does not include the edit that the press itself
              // made.
              layer.mouseDown (EditorTest::makeMouseEvent (layer, start));
              EditorTest::dispatchPendingMessages();

              // Moves from 102 to 300 in steps of 2 pixels. With 44,100 points across a table 400
              // pixels wide, about 110 points share a pixel, so a single move runs over some 220
              // of them.
              for (auto x = 102.0f; x <= 300.0f; x += 2.0f)
              {
                  layer.mouseDrag (EditorTest::makeDragEvent (layer, { x, start.y }, start));
                  int pending = 0;

                  for (int i = 0; i < layer.getNumHandles(); ++i)
                      pending += layer.getHandle (i)->editPending ? 1 : 0;

                  // One pending edit after a move that changed hundreds of points shows that the
                  // table is told once per move and not once per point. The messages are
                  // dispatched again before the next move, or the edits of two moves would add up
                  // in the count.
                  EXPECT_EQ (pending, 1) << x;
                  EditorTest::dispatchPendingMessages();
              }

              // Reads the table back from the engine, so the edits are shown to have arrived
              // there. Point 22050 lies in the middle, near x = 200 and inside the drag, and holds
              // 0.75. Points 1000 and 43000 lie near x = 9 and x = 390, outside it, and must still
              // be 0.
              const auto contents = processor.copyFunctionTable (1);
              ASSERT_TRUE (contents.has_value());
              ASSERT_EQ (contents->size(), 44100u);
              EXPECT_NEAR ((*contents)[22050], 0.75, 0.01);
              EXPECT_EQ ((*contents)[1000], 0.0);
              EXPECT_EQ ((*contents)[43000], 0.0);
          } },
        { "combo box on a file of 10,005 lines",
          "combobox bounds(0, 0, 100, 20) channel(\"lines\") channelType(\"string\") file(\"items.txt\")", itemLines (10005),
          { "The widget lines lists the first 10000 of the 10005 lines of items.txt" }, {},
          [] (VorristPluginProcessor&, VorristPluginEditor& editor)
          {
              if (auto* box = findWidgetOf<juce::ComboBox> (editor, "lines"))
              {
                  // The count alone would not tell which lines were left out, so the last entry's
                  // text is compared as well: the five lines dropped must be those at the end.
                  EXPECT_EQ (box->getNumItems(), 10000);
                  EXPECT_EQ (box->getItemText (9999), "item 10000");
              }
          } },
        { "list box on a folder of 10,002 files",
          "listbox bounds(0, 0, 100, 100) channel(\"files\") channelType(\"string\") populate(\"*.wav\", \"sounds\")",
          folderOfFiles (10002),
          { "The widget files lists 10000 entries of @ and reads the folder no further: a list holds at most 10000" }, {},
          [] (VorristPluginProcessor&, VorristPluginEditor& editor)
          {
              if (auto* list = findWidgetOf<juce::ListBoxModel> (editor, "files"))
              {
                  EXPECT_EQ (list->getNumRows(), 10000);
              }
          } },
    };

    for (const auto& hostile : cases)
    {
        SCOPED_TRACE (hostile.name);
        // Made before the document loads, so lines logged during the load are caught along with
        // those from the editor and the rendering.
        LogCapture log;
        LoadedDocument loaded (hostile.widgetLines, hostile.orchestraHeader + soundingInstrument);
        loaded.processor->inspect().scriptErrorHandler() = [] (const juce::String&) {};
        // Written after the load: the editor reads them when it opens.
        const auto path = hostile.files ? hostile.files (loaded.document.getParentDirectory()) : juce::String();

        // Runs when the files are in place and no editor exists yet, for the cases that need
        // another load, a restored state or a new processor first.
        if (hostile.beforeEditor)
            hostile.beforeEditor (loaded);

        {
            // The drawn part is held to 400 x 200, because a form may be 16384 x 16384 here and a
            // full picture of that at 4 bytes a pixel would take a gigabyte. Widgets that matter
            // to a case therefore sit in the upper left corner, or its check draws the whole
            // editor.
            auto editor = loaded.openStandardEditor();
            const auto area = editor->getLocalBounds().withSize (juce::jmin (editor->getWidth(), 400),
                                                                 juce::jmin (editor->getHeight(), 200));
            // The form of 1e308 x -190 ends up with a height of 0, and an image without pixels
            // would not be valid, so such an editor is opened but not drawn.
            if (! area.isEmpty())
            {
                EXPECT_TRUE (editor->createComponentSnapshot (area).isValid());
            }

            // Drawn once before and once after the waiting messages are handled, so that work put
            // off by opening or by the first drawing is done and its result gets drawn too.
            EditorTest::dispatchPendingMessages();

            if (! area.isEmpty())
            {
                EXPECT_TRUE (editor->createComponentSnapshot (area).isValid());
            }

            // The block size matches the 256 that renderBlocks() is given below. Twenty blocks of
            // silent input make 5,120 samples a channel, and the editor stays open throughout.
            loaded.processor->prepareToPlay (44100.0, 256);

            for (const auto& channel :
                 EngineTest::renderBlocks<float> (*loaded.processor, 20, 256, [] (int, int) { return 0.0f; }))
                EXPECT_TRUE (std::all_of (channel.begin(), channel.end(), [] (float x) { return std::isfinite (x); }));
            EditorTest::dispatchPendingMessages();

            if (hostile.check)
                hostile.check (*loaded.processor, *editor);
        }

        // Compared after the editor has closed. The lines are looked for in the whole captured
        // text, so their order and anything logged between them do not matter. A case without
        // files has an empty path, and its lines contain no "@".
        for (const auto& line : hostile.logged)
            EXPECT_TRUE (log.text().contains (line.replace ("@", path))) << line << "\n"
                                                                                   << log.text().substring (0, 3000);
    }
}


// A picture whose decoded pixels find no memory (here: under an address
// space limit of the process's size and 128 MB more) is refused as such,
// in a child process, never written through a null pixel block.
TEST (HostileEditorDocumentsDeathTest, APictureWithoutMemoryIsRefusedForThatReason)
{
    if (TestSupport::underSanitizer)
        GTEST_SKIP() << "a sanitizer's shadow memory needs more address space than any limit leaves";

    // In this style the child process starts the test program afresh and runs this test up to the
    // death statement, so it does not inherit a copy of a process in which other threads may hold
    // locks.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    const auto decodeUnderLimit = [] (const juce::MemoryBlock& picture)
    {
        // The first number in statm is the whole address space of the process in pages. It is read
        // inside the child, so the limit fits the process it applies to.
        std::ifstream statm ("/proc/self/statm");
        unsigned long pages = 0;
        statm >> pages;
        // Leaves 128 MB of new address space. A picture of 8192 x 8192 at 4 bytes a pixel needs
        // 256 MB, so its block cannot be had, while the smaller requests of the decoder still can.
        const auto limit = static_cast<rlim_t> (pages) * static_cast<rlim_t> (::sysconf (_SC_PAGESIZE)) + (128u << 20);
        const rlimit addressSpace { limit, limit };
        ::setrlimit (RLIMIT_AS, &addressSpace);

        PictureStore store;
        juce::String reason;
        const auto image = store.decode (picture.getData(), picture.getSize(), reason);
        // The death test compares the child's standard error with the expected text, so this is
        // how the reason gets out of the child process.
        std::fprintf (stderr, "%s\n", reason.toRawUTF8());
        // Code 0 stands for a refusal and 1 for an image that was decoded after all. A write
        // through a null block would end the child by a signal, which ExitedWithCode (0) does not
        // accept either.
        std::exit (image.isValid() ? 1 : 0);
    };

    // The picture is built as the argument, before the body of the lambda sets the limit, so
    // compressing it does not use up the memory left for the decoder. The limit ends with the
    // child and does not reach the tests that follow.
    EXPECT_EXIT (decodeUnderLimit (validGreyPng (8192)), testing::ExitedWithCode (0),
                 "is a PNG of 8192 x 8192 pixels, which needs 256 MB of memory, and no more is free");
    // The GIF's screen is 1 x 1 and its frame is 8192 x 8192, so the size that the reason names
    // and the memory it asks for are those of the frame.
    EXPECT_EXIT (decodeUnderLimit (gifOfFrames ({ { 8192, 8192 } })), testing::ExitedWithCode (0),
                 "is a GIF of 8192 x 8192 pixels, which needs 256 MB of memory, and no more is free");
}

namespace
{
// Blocks of a hosted plug-in rendered on a thread of their own, at real-time
// priority when the system grants it, as a host's audio thread renders them.
class AudioThread
{
public:
    // The plug-in is prepared before the thread exists, so the first processBlock finds it ready.
    // The thread starts in the body and not in the initialiser list: by then the atomics declared
    // after it are initialised, and run() reads them at once.
    explicit AudioThread (juce::AudioPluginInstance& pluginToRun) : plugin (pluginToRun)
    {
        plugin.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    // The order matters: the flag ends the loop, join waits for the block in progress, and then
    // the resources are released with no processBlock running. The plug-in is held by reference,
    // so it has to outlive this object.
    ~AudioThread()
    {
        running = false;
        thread.join();
        plugin.releaseResources();
    }

    int blocks() const { return rendered.load(); }
    // Turns false at the first sample that is not finite and stays so, which lets the test ask
    // once at the end instead of after each block.
    bool allFinite() const { return finite.load(); }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 128;

private:
    void run()
    {
        // The result is not looked at: where the system refuses real-time scheduling, the thread
        // goes on at its ordinary priority and the test still runs, with less strict timing.
        sched_param priority {};
        priority.sched_priority = sched_get_priority_min (SCHED_FIFO) + 10;
        pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority);

        // processBlock takes its input and gives its output in the same buffer, so there have to
        // be as many channels as the larger of the two counts.
        const auto channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, blockSize);
        // 128 samples at 48000 a second last 2,666 whole microseconds. Waiting for a point in time
        // that moves on by this amount, and not for a span after each block, keeps the pace
        // steady: after a slow block the wait is shorter or none until the thread has caught up.
        const auto blockTime = std::chrono::microseconds (static_cast<int> (1.0e6 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();

        while (running)
        {
            // The buffer still holds the last output, which would otherwise be handed to the
            // plug-in as its next input.
            buffer.clear();
            juce::MidiBuffer midi;
            plugin.processBlock (buffer, midi);

            for (int channel = 0; channel < plugin.getTotalNumOutputChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        finite = false;

            ++rendered;
            next += blockTime;
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioPluginInstance& plugin;
    std::thread thread;
    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };
    std::atomic<int> rendered { 0 };
};

} // namespace

// The built VST3, carrying a hostile document, opened as a host opens it:
// audio runs on a real-time thread while the editor opens on an Xvfb screen
// and paints; the audio stays finite and the document's log names each
// refusal.
TEST (HostileEditorDocuments, Vst3OpensTheEditorOnEachWhileAudioPlays)
{
    TestSupport::ignoreXErrors();

    // A shorter row than HostileCase: its files go into the bundle and no path comes back, so the
    // expected lines name the file alone and have no "@". There is no check function, because the
    // test sees the plug-in from outside, as a host does.
    struct Case
    {
        const char* name;
        juce::String widgetLines;
        std::function<void (const juce::File& folder)> files;
        juce::StringArray logged;
        juce::String orchestraHeader = {};
    };

    // Like picture(), but without a path to return. The picture is likewise made when its case
    // runs.
    const auto write = [] (const char* name, std::function<juce::MemoryBlock()> make)
    {
        return [name, make] (const juce::File& folder)
        {
            const auto bytes = make();
            EXPECT_TRUE (folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()));
        };
    };

    const Case cases[] {
        { "svgElement <use> naming itself",
          "image bounds(0, 0, 100, 100) channel(\"im\") svgElement(\"" + useNamingItself + "\")", {},
          { "The widget im cannot use its picture: its svgElement is an SVG document whose <use> elements refer to each "
            "other in a loop" } },
        { "SVG file of a <use> naming itself", picturedWidgets ("loop.svg"),
          write ("loop.svg", [] { return svgOf (useNamingItself); }),
          { "The widget pic cannot use its picture: ",
            "loop.svg is an SVG document whose <use> elements refer to each other in a loop" } },
        { "svgElement of a dashed rectangle scaled by 1e30",
          "image bounds(0, 0, 100, 100) channel(\"im\") svgElement(\"" + dashedScaledRectangle + "\")", {},
          { "The widget im cannot use its picture: its svgElement has a dashed <rect> (outline 1) "
            + juce::String (tooManyDashes) } },
        { "SVG file of a dashed rectangle scaled by 1e30", picturedWidgets ("dash.svg"),
          write ("dash.svg", [] { return svgOf (dashedScaledRectangle); }),
          { "dash.svg has a dashed <rect> (outline 1) " + juce::String (tooManyDashes) } },
        { "SVG file of 190,000 rules of a class on 6,000 elements", picturedWidgets ("rules.svg"),
          write ("rules.svg", [] { return svgOf (rulesOfOneClass()); }), { "rules.svg " + juce::String (tooMuchStyle) } },
        { "GIF of a 1 x 1 screen with a frame of 65535 x 65535", picturedWidgets ("frame.gif"),
          write ("frame.gif", [] { return gifOfFrames ({ { 65535, 65535 } }); }),
          { "frame.gif is a GIF whose frame 1 is 65535 x 65535 pixels, more than the 16384" } },
        { "150 image widgets of SVG files of 10 lines of 99,990 dashes", imagesOfFiles (150, 40),
          [] (const juce::File& folder) { pictureFiles (150, [] { return dashedLines (10, 0.0010001); }) (folder); },
          { "pic149.svg has a dashed <line> (outline 2) that would make 99991 dashes at the size it is drawn, more than the "
            "50000 a stroke may have there; it is drawn solid" } },
        { "40 image widgets of SVG files of 17 lines of 5,001 dashes", imagesOfFiles (40, 50),
          [] (const juce::File& folder) { pictureFiles (40, [] { return dashedLines (17, 0.02); }) (folder); },
          { "pic39.svg has a dashed <line> (outline 2) whose 5002 dashes, weighed by the pixel rows they cover where it is "
            "drawn, " + juce::String (beyondTheEditor) } },
        { "8 SVG files of 1,200 <use> of a group inside a group", imagesOfFiles (8, 50),
          [] (const juce::File& folder) { pictureFiles (8, [] { return svgOf (usesOfANestedGroup (1200)); }) (folder); },
          { "pic7.svg is an SVG document that, with the other pictures this editor holds, would take more than 20000000 "
            "elements searched through for what references name" } },
        { "GEN -2 table of 1,048,576 points with active(1)",
          "gentable bounds(0, 0, 400, 200) channel(\"long\") tableNumber(1) active(1)", {},
          { "The widget long shows table 1 of 1048576 points, more than the 44100 a table may have to be edited" },
          "gi1 ftgen 1, 0, 1048576, -2, 0\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case works on its own copy of the bundle, because the document is placed inside it
        // and the log is written beside the document. The built bundle itself stays unchanged.
        const TestSupport::ScratchFolder scratch;
        const juce::File built (VORRIST_VST3_BUNDLE);
        const auto bundle = scratch.folder.getChildFile (built.getFileName());
        ASSERT_TRUE (built.copyDirectoryTo (bundle));
        const auto contents = bundle.getChildFile ("Contents");
        // The document takes the name of the bundle, with the ending csd, in the Contents folder.
        // The log read at the end has its name from the same place.
        const auto document = contents.getChildFile (built.getFileNameWithoutExtension() + ".csd");
        // A case's own form line keeps its size.
        const auto lines = c.widgetLines.startsWith ("form ") ? c.widgetLines.replaceFirstOccurrenceOf ("\n", " logger(1)\n")
                                                              : "form size(400, 200) logger(1)\n" + c.widgetLines;
        // The document and the files it names have to be in the bundle before the plug-in is
        // created below; the first test, in contrast, writes its files after the load.
        ASSERT_TRUE (document.replaceWithText (LoadingTest::makeDocument (lines, c.orchestraHeader + soundingInstrument)));

        if (c.files)
            c.files (contents);

        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, bundle.getFullPathName());
        ASSERT_EQ (descriptions.size(), 1);
        juce::String error;
        // Created with the rate and block size that AudioThread later prepares it with, so the
        // plug-in is not moved to other settings in between.
        auto plugin = format.createInstanceFromDescription (*descriptions[0], AudioThread::sampleRate,
                                                            AudioThread::blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;

        {
            // The inner block ends the audio thread before plugin.reset() below. Leaving early
            // through a failed ASSERT keeps that order too, since the plug-in is declared outside
            // the block and so is destroyed after the thread object.
            AudioThread audio (*plugin);
            TestSupport::runMessageLoop (100);
            // Taken after the audio has run alone for a moment and before the editor is created,
            // so a higher count later proves that blocks were rendered since then.
            const auto blocksBeforeEditor = audio.blocks();

            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);

            TestSupport::HostWindow window (*editor, 40, 30);
            // Gives the editor a fixed time to open and paint, about 560 blocks at full speed. The
            // loop below adds steps of 20 milliseconds if the audio thread has not got a turn by
            // then, and gives up after 60000.
            TestSupport::runMessageLoop (1500);

            // However the machine shares its processors, the audio thread
            // renders beside the open editor (a minute at most).
            for (int waited = 0; audio.blocks() <= blocksBeforeEditor && waited < 60000; waited += 20)
                TestSupport::runMessageLoop (20);

            // Takes what the screen shows and not a snapshot drawn on request, so the picture
            // depends on the editor having been painted in its window.
            const auto shown = ScreenCapture::grabShown (*editor);
            EXPECT_TRUE (shown.isValid());
            // Letters become lower case and the remaining characters except digits are dropped, to
            // make a plain file name: "GIF screen" would turn into "gifscreen".
            DrawingTest::keepSnapshot (shown, "hostile-vst3-"
                                                  + juce::String (c.name).toLowerCase().retainCharacters (
                                                      "abcdefghijklmnopqrstuvwxyz0123456789"));

            EXPECT_GT (audio.blocks(), blocksBeforeEditor) << "the audio went on while the editor opened";
            // The editor is taken out of the window before it is destroyed, so the window holds no
            // pointer to it afterwards, and both go while the plug-in still exists and its audio
            // still runs. The check for finite samples therefore covers the closing of the editor
            // as well.
            window.removeChildComponent (editor.get());
            editor.reset();
            window.removeFromDesktop();
            EXPECT_TRUE (audio.allFinite());
        }

        // The plug-in is destroyed before the log is read from disk, so the text compared below
        // includes what was written up to its end.
        plugin.reset();
        const auto log = document.getSiblingFile (document.getFileNameWithoutExtension() + "_Log.txt").loadFileAsString();

        for (const auto& line : c.logged)
            EXPECT_TRUE (log.contains (line)) << line << "\n" << log.substring (0, 3000);
    }
}
