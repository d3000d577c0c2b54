// Documents made to take a host down once the editor opens: damaged or huge
// pictures on every widget that draws one, forms and widgets too large for a
// window, ranges too wide for single precision and a 0dbfs of 0. The editor
// opens and draws, the audio stays finite, and the log names each refusal.

#include "EditorTestHelpers.h"

#include "HostParameter.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace
{
using EditorTest::LoadedDocument;
using TestSupport::LogCapture;
using TestSupport::ScratchFolder;

const juce::String soundingInstrument { "instr 1\naOut oscili 0.1, 440\nouts aOut, aOut\nendin" };

void putBigEndian32 (juce::MemoryBlock& block, size_t at, juce::uint32 value)
{
    for (size_t i = 0; i < 4; ++i)
        block[at + i] = static_cast<char> ((value >> (24 - 8 * i)) & 0xff);
}

juce::MemoryBlock bigEndian32 (juce::uint32 value)
{
    juce::MemoryBlock block (4);
    putBigEndian32 (block, 0, value);
    return block;
}

// One PNG chunk: length, type, data and the CRC of type and data.
juce::MemoryBlock pngChunk (const char* type, const juce::MemoryBlock& data)
{
    juce::MemoryBlock chunk (bigEndian32 (static_cast<juce::uint32> (data.getSize())));
    chunk.append (type, 4);
    chunk.append (data.getData(), data.getSize());
    const auto crc = ::crc32 (0, static_cast<const Bytef*> (chunk.getData()) + 4, static_cast<uInt> (chunk.getSize() - 4));
    chunk.append (bigEndian32 (static_cast<juce::uint32> (crc)).getData(), 4);
    return chunk;
}

juce::MemoryBlock smallPng()
{
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    image.clear (image.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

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
    auto png = smallPng();
    const auto data = findChunk (png, "IDAT") + 4;
    png[data + 2] = static_cast<char> (png[data + 2] ^ 0x5a);
    return png;
}

// A small PNG whose header, checksum and all, claims 60000 x 60000 pixels.
juce::MemoryBlock hugeHeaderPng()
{
    auto png = smallPng();
    putBigEndian32 (png, 16, 60000);
    putBigEndian32 (png, 20, 60000);
    const auto crc = ::crc32 (0, static_cast<const Bytef*> (png.getData()) + 12, 17);
    putBigEndian32 (png, 29, static_cast<juce::uint32> (crc));
    return png;
}

// A valid black 20000 x 20000 PNG of one bit per pixel: a few kB on disk.
juce::MemoryBlock hugeValidPng()
{
    constexpr juce::uint32 side = 20000;
    juce::MemoryBlock header (bigEndian32 (side));
    header.append (bigEndian32 (side).getData(), 4);
    const char depthAndKind[] { 1, 0, 0, 0, 0 }; // 1 bit, grey, deflate, adaptive filter, no interlace
    header.append (depthAndKind, sizeof (depthAndKind));

    z_stream stream {};
    deflateInit (&stream, Z_BEST_COMPRESSION);
    std::vector<Bytef> row (1 + side / 8, 0), out (1 << 16);
    juce::MemoryBlock compressed;

    for (juce::uint32 y = 0; y <= side; ++y)
    {
        stream.next_in = row.data();
        stream.avail_in = y < side ? static_cast<uInt> (row.size()) : 0;

        do
        {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt> (out.size());
            deflate (&stream, y < side ? Z_NO_FLUSH : Z_FINISH);
            compressed.append (out.data(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }

    deflateEnd (&stream);

    juce::MemoryBlock png ("\x89PNG\r\n\x1a\n", 8);
    png.append (pngChunk ("IHDR", header).getData(), 25);
    const auto data = pngChunk ("IDAT", compressed);
    png.append (data.getData(), data.getSize());
    png.append (pngChunk ("IEND", {}).getData(), 12);
    return png;
}

// A GIF whose screen descriptor claims 60000 x 60000 pixels.
juce::MemoryBlock hugeGif()
{
    const unsigned char bytes[] { 'G', 'I', 'F', '8', '9', 'a', 0x60, 0xea, 0x60, 0xea, 0, 0, 0, ';' };
    return { bytes, sizeof (bytes) };
}

// An SVG document of one path of 12,000 segments (about 80 kB).
juce::MemoryBlock hugeSvg()
{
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
    const auto png = damagedPng();
    juce::MemoryOutputStream text;
    text << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
            "viewBox=\"0 0 8 8\"><image width=\"8\" height=\"8\" xlink:href=\"data:image/png;base64,"
         << juce::Base64::toBase64 (png.getData(), png.getSize()) << "\"/></svg>";
    return text.getMemoryBlock();
}

// Every widget kind that draws a picture file, each given the same file.
juce::String picturedWidgets (const juce::String& file)
{
    return "form size(400, 200)\n"
           "image bounds(0, 0, 50, 50) channel(\"pic\") file(\"" + file + "\")\n"
           "rslider bounds(60, 0, 50, 50) channel(\"strip\") filmstrip(\"" + file + "\", 4)\n"
           "rslider bounds(120, 0, 50, 50) channel(\"knob\") imgFile(\"slider\", \"" + file + "\")\n"
           "button bounds(180, 0, 50, 50) channel(\"btn\") imgFile(\"on\", \"" + file + "\") imgFile(\"off\", \"" + file + "\")\n"
           "groupbox bounds(240, 0, 50, 50) channel(\"box\") imgFile(\"" + file + "\")\n";
}

juce::Component* findWidget (const VorristPluginEditor& editor, const juce::String& name)
{
    for (auto* widget : editor.getWidgets())
        if (widget->getName() == name)
            return widget;

    return nullptr;
}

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

FileWriter folderOfFiles (int count)
{
    return [count] (const juce::File& folder)
    {
        const auto sounds = folder.getChildFile ("sounds");
        EXPECT_TRUE (sounds.createDirectory());

        for (int i = 0; i < count; ++i)
            sounds.getChildFile (juce::String::formatted ("%05d.wav", i)).create();

        return sounds.getFullPathName();
    };
}

template <typename Widget>
Widget* findWidgetOf (VorristPluginEditor& editor, const juce::String& name)
{
    auto* widget = dynamic_cast<Widget*> (findWidget (editor, name));
    EXPECT_NE (widget, nullptr) << name;
    return widget;
}

struct HostileCase
{
    const char* name;
    juce::String widgetLines;
    FileWriter files;         // none when empty
    juce::StringArray logged; // each is part of one logged line
    juce::String orchestraHeader = {};
    std::function<void (VorristPluginProcessor&, VorristPluginEditor&)> check = {};
};

juce::StringArray eachPicturedWidget (const juce::String& refusal)
{
    juce::StringArray lines;

    for (const auto* widget : { "pic", "strip", "knob", "btn", "box" })
        lines.add (juce::String ("The widget ") + widget + " cannot use its picture: @ " + refusal);

    return lines;
}
} // namespace

TEST (HostileEditorDocuments, EachOpensDrawsStaysFiniteAndLogsEachRefusal)
{
    const std::vector<HostileCase> cases {
        { "damaged PNG", picturedWidgets ("bad.png"), picture ("bad.png", damagedPng),
          eachPicturedWidget ("is a damaged PNG") },
        { "PNG header of 60000 x 60000", picturedWidgets ("wide.png"), picture ("wide.png", hugeHeaderPng),
          eachPicturedWidget ("is a PNG of 60000 x 60000 pixels, more than the 16384 per side") },
        { "valid PNG of 20000 x 20000", picturedWidgets ("huge.png"), picture ("huge.png", hugeValidPng),
          eachPicturedWidget ("is a PNG of 20000 x 20000 pixels") },
        { "GIF screen of 60000 x 60000", picturedWidgets ("huge.gif"), picture ("huge.gif", hugeGif),
          { "The widget pic cannot use its picture: @ is a GIF of 60000 x 60000 pixels" } },
        { "SVG path of 12,000 segments", picturedWidgets ("huge.svg"), picture ("huge.svg", hugeSvg),
          { "The widget pic cannot use its picture: @ is an SVG document of more than",
            "The widget btn cannot use its picture: @ is an SVG document of more than",
            "The widget box cannot use its picture: @ is an SVG document of more than",
            "The widget knob cannot use its picture: @ is an SVG document of more than" } },
        { "SVG embedding a damaged PNG", picturedWidgets ("embed.svg"), picture ("embed.svg", svgEmbeddingDamagedPng),
          {} },
        { "svgElement path of 12,000 segments",
          "image bounds(0, 0, 50, 50) channel(\"pic\") svgElement(\"" + hugeSvg().toString().replace ("\"", "'") + "\")",
          {}, { "The widget pic cannot use its picture: its svgElement is an SVG document of more than" } },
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
              for (const auto* identifier : { "wide", "split" })
              {
                  const auto* parameter = findParameter (processor, identifier);
                  ASSERT_NE (parameter, nullptr) << identifier;
                  EXPECT_TRUE (std::isfinite (parameter->range.end - parameter->range.start)) << identifier;
                  EXPECT_TRUE (std::isfinite (parameter->getValue())) << identifier;
              }
          } },
        { "0dbfs of 0", "form size(400, 200)", {}, { "0dbfs is 0: " }, "0dbfs = 0\n" },
        { "combo box on a file of 10,005 lines",
          "combobox bounds(0, 0, 100, 20) channel(\"lines\") channelType(\"string\") file(\"items.txt\")", itemLines (10005),
          { "The widget lines lists the first 10000 of the 10005 lines of items.txt" }, {},
          [] (VorristPluginProcessor&, VorristPluginEditor& editor)
          {
              if (auto* box = findWidgetOf<juce::ComboBox> (editor, "lines"))
              {
                  EXPECT_EQ (box->getNumItems(), 10000);
                  EXPECT_EQ (box->getItemText (9999), "item 10000");
              }
          } },
        { "list box on a folder of 10,002 files",
          "listbox bounds(0, 0, 100, 100) channel(\"files\") channelType(\"string\") populate(\"*.wav\", \"sounds\")",
          folderOfFiles (10002), { "The widget files lists the first 10000 of the 10002 entries of @" }, {},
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
        LogCapture log;
        LoadedDocument loaded (hostile.widgetLines, hostile.orchestraHeader + soundingInstrument);
        loaded.processor->inspect().scriptErrorHandler() = [] (const juce::String&) {};
        // Written after the load: the editor reads them when it opens.
        const auto path = hostile.files ? hostile.files (loaded.document.getParentDirectory()) : juce::String();

        {
            auto editor = loaded.openStandardEditor();
            const auto area = editor->getLocalBounds().withSize (juce::jmin (editor->getWidth(), 400),
                                                                 juce::jmin (editor->getHeight(), 200));
            if (! area.isEmpty())
            {
                EXPECT_TRUE (editor->createComponentSnapshot (area).isValid());
            }

            EditorTest::dispatchPendingMessages();

            if (! area.isEmpty())
            {
                EXPECT_TRUE (editor->createComponentSnapshot (area).isValid());
            }

            loaded.processor->prepareToPlay (44100.0, 256);

            for (const auto& channel :
                 EngineTest::renderBlocks<float> (*loaded.processor, 20, 256, [] (int, int) { return 0.0f; }))
                EXPECT_TRUE (std::all_of (channel.begin(), channel.end(), [] (float x) { return std::isfinite (x); }));
            EditorTest::dispatchPendingMessages();

            if (hostile.check)
                hostile.check (*loaded.processor, *editor);
        }

        for (const auto& line : hostile.logged)
            EXPECT_TRUE (log.text().contains (line.replace ("@", path))) << line << "\n"
                                                                                   << log.text().substring (0, 3000);
    }
}

