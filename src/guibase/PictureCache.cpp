#include "PictureCache.h"

#include "PictureDecoder.h"
#include "SvgDashes.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace
{
struct FileStamp
{
    juce::int64 size = 0;
    juce::int64 modifiedSeconds = 0;
    juce::int64 modifiedNanoseconds = 0;

    bool operator== (const FileStamp& other) const
    {
        return size == other.size && modifiedSeconds == other.modifiedSeconds
               && modifiedNanoseconds == other.modifiedNanoseconds;
    }
};

bool isReadableRegularFile (const struct stat& info)
{
    return S_ISREG (info.st_mode) && info.st_size >= 0 && info.st_size <= PictureCache::maximumFileBytes;
}

FileStamp stampOf (const struct stat& info)
{
    return { static_cast<juce::int64> (info.st_size), static_cast<juce::int64> (info.st_mtim.tv_sec),
             static_cast<juce::int64> (info.st_mtim.tv_nsec) };
}

// The stamp of a path that names a regular file within the size limit.
bool stampRegularFile (const juce::File& file, FileStamp& stamp)
{
    struct stat info {};

    if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0
        || ! isReadableRegularFile (info))
        return false;

    stamp = stampOf (info);
    return true;
}

// Pictures embedded in an SVG document are decoded by a PictureStore, not
// by the framework's reader, which decodes an <image> again for each <use>
// that shows it and scales it into a new image of the size the element
// gives. Each <image> the reader would draw gets a placeholder instead: one
// opaque pixel whose colour numbers the element, drawn as 1 x 1 pixels
// where the element stands. Once the reader has placed it, the placeholder
// gives way to the decoded picture, scaled over the element's size.
struct EmbeddedPicture
{
    juce::Image image;
    float width = 0.0f;
    float height = 0.0f;
};

juce::String placeholderLink (size_t index)
{
    juce::Image pixel (juce::Image::RGB, 1, 1, false);
    pixel.setPixelAt (0, 0, juce::Colour (0xff000000u | static_cast<juce::uint32> (index)));
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (pixel, png);
    return "data:image/png;base64," + juce::Base64::toBase64 (png.getData(), png.getDataSize());
}

// A number as the reader takes it from an attribute.
float readerFloat (const juce::String& text)
{
    const auto value = text.getFloatValue();
    return std::isfinite (value) ? value : 0.0f;
}

// The bytes of a data link as the reader takes them: Base64 of a PNG or
// JPEG type (the bytes may hold any picture).
std::optional<juce::MemoryBlock> embeddedBytes (const juce::String& link)
{
    if (! link.startsWith ("data:"))
        return {};

    const auto comma = link.indexOf (",");
    const auto format = link.substring (5, comma).trim();
    const auto semicolon = format.indexOf (";");
    const auto mime = format.substring (0, semicolon).trim();

    if (! format.substring (semicolon + 1).trim().equalsIgnoreCase ("base64")
        || ! (mime.equalsIgnoreCase ("image/png") || mime.equalsIgnoreCase ("image/jpeg")))
        return {};

    juce::MemoryOutputStream bytes;

    if (! juce::Base64::convertFromBase64 (bytes, link.substring (comma + 1).removeCharacters ("\t\n\r ")))
        return {};

    return bytes.getMemoryBlock();
}

void takeEmbeddedPictures (juce::XmlElement& element, PictureStore& store, std::vector<EmbeddedPicture>& pictures,
                           juce::StringArray* refusals)
{
    if (element.getTagNameWithoutNamespace().equalsIgnoreCase ("image"))
    {
        // The reader follows only xlink:href.
        element.removeAttribute ("href");
        const auto bytes = embeddedBytes (element.getStringAttribute ("xlink:href"));
        juce::Image image;

        if (bytes.has_value())
        {
            juce::String reason;
            image = store.decode (bytes->getData(), bytes->getSize(), reason);

            if (! image.isValid() && refusals != nullptr)
                refusals->add ("embeds a picture that " + reason);
        }

        const auto size = [&] (const char* attribute, int natural)
        {
            return element.hasAttribute (attribute) ? readerFloat (element.getStringAttribute (attribute))
                                                    : static_cast<float> (natural);
        };

        const auto width = image.isValid() ? size ("width", image.getWidth()) : 0.0f;
        const auto height = image.isValid() ? size ("height", image.getHeight()) : 0.0f;

        // The reader draws nothing less than a pixel high or wide.
        if (static_cast<int> (width) <= 0 || static_cast<int> (height) <= 0 || pictures.size() >= 0xffffff)
        {
            element.removeAttribute ("xlink:href");
        }
        else
        {
            element.setAttribute ("xlink:href", placeholderLink (pictures.size()));
            element.setAttribute ("width", 1);
            element.setAttribute ("height", 1);
            pictures.push_back ({ image, width, height });
        }
    }

    for (auto* child : element.getChildIterator())
        takeEmbeddedPictures (*child, store, pictures, refusals);
}

// A decoded picture drawn over the area the reader would have scaled it to,
// in place of a placeholder: the same bounds and transform the reader gives
// a picture of that size, without a scaled copy of its pixels.
class ScaledPicture : public juce::Drawable
{
public:
    ScaledPicture (juce::Image pictureToShow, float width, float height)
        : picture (std::move (pictureToShow)), area (0.0f, 0.0f, width, height)
    {
    }

    std::unique_ptr<juce::Drawable> createCopy() const override { return std::make_unique<ScaledPicture> (*this); }
    juce::Path getOutlineAsPath() const override { return {}; }
    juce::Rectangle<float> getDrawableBounds() const override { return area; }

    void paint (juce::Graphics& g) override
    {
        transformContextToCorrectOrigin (g);
        g.drawImage (picture, area, juce::RectanglePlacement::stretchToFit);
    }

private:
    juce::Image picture;
    juce::Rectangle<float> area;
};

void showEmbeddedPictures (juce::Component& drawable, const std::vector<EmbeddedPicture>& pictures)
{
    for (int i = 0; i < drawable.getNumChildComponents(); ++i)
    {
        auto* child = drawable.getChildComponent (i);
        auto* placeholder = dynamic_cast<juce::DrawableImage*> (child);

        if (placeholder == nullptr)
        {
            showEmbeddedPictures (*child, pictures);
            continue;
        }

        const auto pixel = placeholder->getImage();

        if (pixel.getWidth() != 1 || pixel.getHeight() != 1)
            continue;

        const auto index = static_cast<size_t> (pixel.getPixelAt (0, 0).getARGB() & 0xffffff);

        if (index >= pictures.size())
            continue;

        // A group owns its children. (The reader's images draw no clip path:
        // there is none to carry over.)
        const auto& picture = pictures[index];
        auto shown = std::make_unique<ScaledPicture> (picture.image, picture.width, picture.height);
        shown->setTransform (placeholder->getTransform());
        shown->setName (placeholder->getName());
        shown->setComponentID (placeholder->getComponentID());
        shown->setVisible (placeholder->isVisible());
        drawable.removeChildComponent (i);
        delete placeholder;
        drawable.addChildComponent (shown.release(), i);
    }
}

// The reader fits a group's bounds to all its children each time it adds
// one, so its work on a group grows with the square of its children: a
// document of thousands of elements side by side takes seconds to read.
// Runs of the children of the root, groups and links that have no id go
// into plain groups of at most 64, which draw the same: no reference names
// them, and every element a reference names keeps the elements around it,
// so the reader's searches find and pass over what they did. (Not the
// children of a <switch>, which draws its first group, nor those of a clip
// path, whose own children apply no clip paths.)
constexpr int runLength = 64;

void groupLongRuns (juce::XmlElement& element)
{
    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            groupLongRuns (*child);

    const auto tag = element.getTagNameWithoutNamespace();

    if ((tag != "svg" && tag != "g" && tag != "a") || element.getNumChildElements() <= runLength)
        return;

    std::vector<juce::XmlElement*> children;

    while (auto* first = element.getFirstChildElement())
    {
        element.removeChildElement (first, false);
        children.push_back (first);
    }

    // Built from the end, each prepended.
    juce::XmlElement* run = nullptr;
    int inRun = 0;

    const auto endRun = [&]
    {
        if (run != nullptr)
            element.prependChildElement (run);

        run = nullptr;
        inRun = 0;
    };

    for (auto i = children.size(); i-- > 0;)
    {
        auto* child = children[i];

        if (child->hasAttribute ("id"))
        {
            endRun();
            element.prependChildElement (child);
            continue;
        }

        if (run == nullptr)
            run = new juce::XmlElement ("g");

        run->prependChildElement (child);

        if (++inRun == runLength)
            endRun();
    }

    endRun();
}

// The property of a drawable that holds its share of its editor's SvgBudget.
const juce::Identifier shareProperty ("svgBudgetShare");
} // namespace

struct PictureCache::Entry
{
    juce::String path;
    bool svg = false;
    FileStamp stamp;
    juce::uint64 lastUse = 0;
    int drawnSide = 0;
    std::unique_ptr<juce::Drawable> drawable;
    juce::Image image;
};

PictureCache::PictureCache() = default;
PictureCache::~PictureCache() = default;

void PictureCache::attach (std::function<void (const juce::String&)> logTo, PictureStore* storeToUse)
{
    log = std::move (logTo);

    // Pictures of another store are not to be shown through this one.
    if (storeToUse != store)
        entries.clear();

    store = storeToUse;
}

PictureStore& PictureCache::getStore()
{
    if (store != nullptr)
        return *store;

    if (ownStore == nullptr)
        ownStore = std::make_unique<PictureStore>();

    return *ownStore;
}

bool PictureCache::readRegularFile (const juce::File& file, juce::MemoryBlock& content)
{
    juce::String reason;
    auto read = BoundedFile::readBytes (file, maximumFileBytes, reason);
    content = read.has_value() ? std::move (*read) : juce::MemoryBlock();
    return read.has_value();
}

std::unique_ptr<juce::Drawable> PictureCache::parseSvg (const juce::String& svgText, juce::String* reason,
                                                       PictureStore* store, juce::StringArray* pictureRefusals,
                                                       SvgDashes::Drawing drawing)
{
    juce::String problem;
    const auto refuse = [&]
    {
        if (reason != nullptr)
            *reason = problem;

        return std::unique_ptr<juce::Drawable>();
    };

    if (svgText.getNumBytesAsUTF8() > static_cast<size_t> (PictureDecoder::maxSvgBytes))
    {
        problem = "is an SVG document of more than " + BoundedFile::describeSize (PictureDecoder::maxSvgBytes)
                  + ", which is not drawn";
        return refuse();
    }

    if (BoundedFile::nestsXmlTooDeeply (svgText))
    {
        problem = "nests its SVG elements more than " + juce::String (BoundedFile::maxXmlDepth) + " levels deep";
        return refuse();
    }

    auto document = juce::XmlDocument::parse (svgText);

    if (document == nullptr)
        return {};

    SvgReferences::Work work;

    if (! PictureDecoder::isSvgWithinCaps (*document, problem, &work))
        return refuse();

    std::unique_ptr<PictureStore> ownStore;

    if (store == nullptr)
    {
        ownStore = std::make_unique<PictureStore>();
        store = ownStore.get();
    }

    // The groups add a few elements to what the reader passes over: what it
    // takes is counted again.
    groupLongRuns (*document);

    if (! SvgReferences::check (*document, problem, &work))
        return refuse();

    auto& budget = store->getSvgBudget();

    if (const auto excess = budget.describeExcess (work); excess.isNotEmpty())
    {
        problem = "is an SVG document that, with the other pictures this editor holds, would take " + excess
                  + ", which is not drawn";
        return refuse();
    }

    std::vector<EmbeddedPicture> pictures;
    takeEmbeddedPictures (*document, *store, pictures, pictureRefusals);

    // Measuring the dashes reads a copy of the document: that is counted too.
    const auto dashes = SvgDashes::bound (*document, drawing, budget.getDashCostLeft(), [&] (const SvgReferences::Work& measuring)
                                          { return budget.describeExcess (work + measuring).isEmpty(); });

    if (pictureRefusals != nullptr)
        pictureRefusals->addArray (dashes.lines);

    auto drawable = juce::Drawable::createFromSVG (*document);

    if (drawable == nullptr)
        return {};

    if (! pictures.empty())
        showEmbeddedPictures (*drawable, pictures);

    // The drawable holds its share of what the editor's pictures take.
    const auto held = budget.take ({ work + dashes.measuringWork, dashes.cost });
    drawable->getProperties().set (shareProperty, juce::var (held.get()));
    return drawable;
}

PictureCache::Entry* PictureCache::lookUp (const juce::File& file, bool svg, SvgDashes::Drawing drawing)
{
    const auto path = file.getFullPathName();
    const auto found = std::find_if (entries.begin(), entries.end(), [&] (const auto& entry)
                                     { return entry->svg == svg && entry->path == path; });

    FileStamp stamp;

    if (! stampRegularFile (file, stamp))
    {
        if (found != entries.end())
            entries.erase (found);

        return nullptr;
    }

    // A picture drawn larger than it was read for is weighed again.
    if (found != entries.end() && (*found)->stamp == stamp && (! svg || drawing.getSide() <= (*found)->drawnSide))
    {
        (*found)->lastUse = ++useCount;
        return found->get();
    }

    if (found != entries.end())
        entries.erase (found);

    // A file that cannot be read or decoded is remembered too, so that it is
    // not read again at every paint.
    auto entry = std::make_unique<Entry>();
    entry->path = path;
    entry->svg = svg;
    entry->stamp = stamp;
    entry->lastUse = ++useCount;
    entry->drawnSide = drawing.getSide();

    juce::MemoryBlock content;
    juce::String reason;

    juce::StringArray pictureRefusals;

    if (readRegularFile (file, content))
    {
        if (svg)
            entry->drawable = parseSvg (juce::String::createStringFromData (content.getData(),
                                                                            static_cast<int> (content.getSize())),
                                        &reason, &getStore(), &pictureRefusals, drawing);
        else
            entry->image = getStore().decode (content.getData(), content.getSize(), reason);
    }

    if (reason.isNotEmpty())
        pictureRefusals.insert (0, reason);

    if (log)
        for (const auto& refusal : pictureRefusals)
            log (path + " " + refusal);

    if (entries.size() >= maximumEntries)
        entries.erase (std::min_element (entries.begin(), entries.end(), [] (const auto& a, const auto& b)
                                         { return a->lastUse < b->lastUse; }));

    entries.push_back (std::move (entry));
    return entries.back().get();
}

const juce::Drawable* PictureCache::getDrawable (const juce::File& svgFile, SvgDashes::Drawing drawing)
{
    const auto* entry = lookUp (svgFile, true, drawing);
    return entry != nullptr ? entry->drawable.get() : nullptr;
}

juce::Image PictureCache::getImage (const juce::File& imageFile)
{
    const auto* entry = lookUp (imageFile, false);
    return entry != nullptr ? entry->image : juce::Image();
}
