// SVG documents whose references the framework's reader would follow
// without end (a <use> naming itself, clip paths inside clip paths), too
// deeply, or into far more elements than the document holds, are refused
// before the reader sees them; references it follows once are drawn.

#include "PictureCache.h"
#include "SvgReferences.h"

#include <gtest/gtest.h>

namespace
{
juce::String svg (const juce::String& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "viewBox=\"0 0 20 20\">"
           + body + "</svg>";
}

juce::String useChain (int links)
{
    juce::String body ("<rect id=\"u0\" width=\"20\" height=\"20\" fill=\"red\"/>");

    for (int i = 1; i <= links; ++i)
        body << "<use id=\"u" << i << "\" xlink:href=\"#u" << (i - 1) << "\"/>";

    return body;
}

// Clip paths each holding a group whose rectangle is clipped by the next.
juce::String clipChain (int depth)
{
    juce::String body;

    for (int i = 0; i < depth; ++i)
        body << "<clipPath id=\"c" << i << "\"><g><rect width=\"20\" height=\"20\""
             << (i + 1 < depth ? " clip-path=\"url(#c" + juce::String (i + 1) + ")\"" : juce::String()) << "/></g></clipPath>";

    return body + "<rect width=\"20\" height=\"20\" clip-path=\"url(#c0)\"/>";
}

// One group of n rectangles clipped by a clip path of n rectangles: each
// rectangle draws the clip path's n again.
juce::String clipSquare (int n)
{
    juce::String body ("<clipPath id=\"c\">");

    for (int i = 0; i < n; ++i)
        body << "<rect width=\"1\" height=\"1\"/>";

    body << "</clipPath><g clip-path=\"url(#c)\">";

    for (int i = 0; i < n; ++i)
        body << "<rect width=\"2\" height=\"2\"/>";

    return body + "</g>";
}

// Rules of one class, and elements of that class after them.
juce::String classRules (int rules, int elements)
{
    return "<style>" + juce::String::repeatedString (".a{}", rules) + "</style>"
           + juce::String::repeatedString ("<rect class=\"a\" width=\"1\" height=\"1\"/>", elements);
}

// <use> elements each naming the head of one chain of <use> elements at the
// end of the document.
juce::String usesOfAChain (int uses, int chain)
{
    return juce::String::repeatedString ("<use xlink:href=\"#u" + juce::String (chain) + "\"/>", uses) + useChain (chain);
}

// <use> elements of the element after them.
juce::String usesOfTheLast (int uses)
{
    return juce::String::repeatedString ("<use xlink:href=\"#last\"/>", uses) + "<rect id=\"last\" width=\"2\" height=\"2\"/>";
}

// Rectangles filled by the gradient after them.
juce::String fillsOfTheLast (int rectangles)
{
    return juce::String::repeatedString ("<rect width=\"2\" height=\"2\" fill=\"url(#g)\"/>", rectangles)
           + "<linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/></linearGradient>";
}

// <use> elements after a group that holds the group they name: the reader
// finds that group, which is no shape, and searches on through the rest of
// the document, three times for each (as a path, a text and an image).
juce::String usesOfANestedGroup (int uses)
{
    return "<g><g id=\"group\"><rect width=\"5\" height=\"5\"/></g></g><g>"
           + juce::String::repeatedString ("<use xlink:href=\"#group\"/>", uses) + "</g>";
}

// A chain of <use> elements of which every link is there twice, each in a
// group of its own: the first of an id will not do, so the reader tries the
// second too, and the searches double with every link.
juce::String chainOfTwins (int links)
{
    juce::String body;

    for (int i = 0; i < links; ++i)
        for (int twin = 0; twin < 2; ++twin)
            body << "<g><use id=\"a" << i << "\" xlink:href=\"#a" << (i + 1) << "\"/></g>";

    return body + "<g><g id=\"a" + juce::String (links) + "\"/></g>";
}

// <use> elements of a path of many numbers, each drawing all of them again.
juce::String usesOfALongPath (int uses, int points)
{
    juce::String path ("<path id=\"p\" fill=\"none\" stroke=\"black\" d=\"M0 0");

    for (int i = 0; i < points; ++i)
        path << " L" << (i % 100) << " " << (i / 100);

    return path + "\"/>" + juce::String::repeatedString ("<use xlink:href=\"#p\"/>", uses);
}

juce::String usesOfAText (int uses, int characters)
{
    return "<text id=\"t\" y=\"10\">" + juce::String::repeatedString ("a", characters) + "</text>"
           + juce::String::repeatedString ("<use xlink:href=\"#t\"/>", uses);
}

const auto tooMuchStyle = "lookups of class rules would each search its";
const auto tooManySearches = "references would have the reader search through more than 5000000 elements";
const auto loopOfUses = "<use> elements refer to each other in a loop";
const auto loopOfClipPaths = "clip paths refer to each other in a loop";

TEST (SvgReferences, LoopsDeepChainsAndMultiplyingClipPathsAreRefusedOthersDrawn)
{
    struct Case
    {
        const char* name;
        juce::String body;
        const char* refusal; // nullptr: drawn
    };

    const Case cases[] {
        { "<use> naming itself", "<use id=\"a\" xlink:href=\"#a\"/>", loopOfUses },
        { "two <use> naming each other", "<use id=\"a\" xlink:href=\"#b\"/><use id=\"b\" xlink:href=\"#a\"/>", loopOfUses },
        { "loop of <use> inside a group and <defs>",
          "<defs><use id=\"a\" xlink:href=\"#b\"/></defs><g><use id=\"b\" xlink:href=\"#c\"/><use id=\"c\" xlink:href=\"#a\"/></g>",
          loopOfUses },
        { "<use> reaching a loop", "<use xlink:href=\"#a\"/><use id=\"a\" xlink:href=\"#b\"/><use id=\"b\" xlink:href=\"#a\"/>",
          loopOfUses },
        { "chain of 17 <use>", useChain (17), "chain of more than 16 <use> references" },
        { "chain of 16 <use>", useChain (16), nullptr },
        { "<use> of a rectangle", "<rect id=\"r\" width=\"5\" height=\"5\"/><use xlink:href=\"#r\" x=\"5\"/>", nullptr },
        // The reader draws no group through a <use>: naming the group around
        // it is no loop.
        { "<use> naming the group around it", "<g id=\"g\"><rect width=\"5\" height=\"5\"/><use xlink:href=\"#g\"/></g>", nullptr },
        // The first element of an id counts; a <defs> of that id does not.
        { "loop only through a later element of the same id",
          "<rect id=\"a\" width=\"5\" height=\"5\"/><use id=\"a\" xlink:href=\"#a\"/>", nullptr },
        { "<defs> of the id before the <use> naming itself", "<defs id=\"a\"/><use id=\"a\" xlink:href=\"#a\"/>", loopOfUses },
        { "clip path whose group clips by itself",
          "<clipPath id=\"c\"><g><rect width=\"5\" height=\"5\" clip-path=\"url(#c)\"/></g></clipPath>"
          "<rect width=\"9\" height=\"9\" clip-path=\"url(#c)\"/>",
          loopOfClipPaths },
        { "clip path inheriting its own clip from the group around it",
          "<g clip-path=\"url(#c)\"><clipPath id=\"c\"><g><rect width=\"5\" height=\"5\"/></g></clipPath>"
          "<rect width=\"9\" height=\"9\"/></g>",
          loopOfClipPaths },
        { "clip paths naming each other in style attributes",
          "<clipPath id=\"a\"><g><rect width=\"5\" height=\"5\" style=\"clip-path: url(#b)\"/></g></clipPath>"
          "<clipPath id=\"b\"><g><rect width=\"5\" height=\"5\" style=\"fill: red; clip-path:url( #a )\"/></g></clipPath>"
          "<rect width=\"9\" height=\"9\" style=\"clip-path: url(#a)\"/>",
          loopOfClipPaths },
        { "clip path clipping by itself through a class rule",
          "<style>.k { clip-path: url(#c) }</style><clipPath id=\"c\"><g><rect class=\"k\" width=\"5\" height=\"5\"/></g>"
          "</clipPath><rect class=\"k\" width=\"9\" height=\"9\"/>",
          loopOfClipPaths },
        // The direct children of a clip path apply no clip paths.
        { "clip path whose own rectangle names it",
          "<clipPath id=\"c\"><rect width=\"5\" height=\"5\" clip-path=\"url(#c)\"/></clipPath>"
          "<rect width=\"9\" height=\"9\" clip-path=\"url(#c)\"/>",
          nullptr },
        { "clip paths nested 17 deep", clipChain (17), "clip paths nest more than 16 deep" },
        { "clip paths nested 16 deep", clipChain (16), nullptr },
        { "clip path of 400 elements on 400 elements", clipSquare (400), "clip paths would draw more than 40000 elements" },
        { "clip path of 190 elements on 190 elements", clipSquare (190), nullptr },
        { "190,000 empty rules on 6,000 elements of their class", classRules (190000, 6000), tooMuchStyle },
        { "5,000 empty rules on 1,100 elements of their class", classRules (5000, 1100), tooMuchStyle },
        { "100 rules on 2,000 elements of their class", classRules (100, 2000), nullptr },
        { "9,000 <use> through a chain of 14", usesOfAChain (9000, 14), tooManySearches },
        { "500 <use> through a chain of 14", usesOfAChain (500, 14), nullptr },
        { "9,998 <use> of the last element", usesOfTheLast (9998), tooManySearches },
        { "1,000 <use> of the last element", usesOfTheLast (1000), nullptr },
        { "5,000 rectangles filled by the last gradient", fillsOfTheLast (5000), tooManySearches },
        { "1,000 rectangles filled by the last gradient", fillsOfTheLast (1000), nullptr },
        { "9,000 <use> of a group inside a group before them", usesOfANestedGroup (9000), tooManySearches },
        { "300 <use> of a group inside a group before them", usesOfANestedGroup (300), nullptr },
        // A group among the root's children ends the search where it is found.
        { "9,000 <use> of a group before them", "<g id=\"group\"/>" + juce::String::repeatedString ("<use xlink:href=\"#group\"/>", 9000),
          nullptr },
        { "chain of 14 <use> each there twice", chainOfTwins (14), tooManySearches },
        { "chain of 3 <use> each there twice", chainOfTwins (3), nullptr },
        { "9,000 <use> of a path of 18,800 numbers", usesOfALongPath (9000, 9400),
          "<use> elements and clip paths would draw more than 200000 numbers of path data" },
        { "20 <use> of a path of 9,400 numbers", usesOfALongPath (20, 4700), nullptr },
        { "text of 100,000 characters", usesOfAText (0, 100000), "would draw more than 10000 characters of text" },
        { "10 <use> of a text of 1,000 characters", usesOfAText (10, 1000), "would draw more than 10000 characters of text" },
        { "8 <use> of a text of 1,000 characters", usesOfAText (8, 1000), nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String reason;
        const auto drawing = PictureCache::parseSvg (svg (c.body), &reason);

        if (c.refusal == nullptr)
        {
            EXPECT_NE (drawing, nullptr);
            EXPECT_TRUE (reason.isEmpty()) << reason;
        }
        else
        {
            EXPECT_EQ (drawing, nullptr);
            EXPECT_TRUE (reason.contains (c.refusal)) << reason;
            EXPECT_TRUE (reason.startsWith ("is an SVG document ")) << reason;
        }
    }
}
} // namespace
