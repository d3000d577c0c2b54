// Time an SVG picture takes to become a drawing and to be drawn, for
// documents just within each of the bounds the picture check keeps (the
// framework's reader then draws them) and for the hostile documents beyond
// them (refused, or drawn with their dashes taken away); then what the
// pictures of one editor take together, for many pictures read into one
// editor's store. Every accepted picture should be read and drawn in well
// under a second, every refusal take a few milliseconds, and an editor's
// pictures stay within a bounded time and memory however many there are.
//
// Usage: vorrist_svg_picture_benchmark [repetitions, default 3] [text a case's name must contain]
// Run it under xvfb-run -a on a machine without a display. Prints the best
// wall-clock times of each picture, and what was logged.

#include "PictureCache.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// The steady clock keeps a change of the system time out of the measurements, and the double
// duration keeps fractions of a millisecond.
double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// Reads the second field of statm, the resident pages, and takes a page as 4096 bytes: 25,600
// pages give 100 MB. Where the file cannot be opened both counts stay 0, so the differences
// measureEditor prints come out as 0.
double residentMegabytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double> (resident) * 4096.0 / (1024.0 * 1024.0);
}

// The bodies refer to their targets by xlink:href, so the root has to declare that namespace. The
// fixed size of 100 x 100 is what the coordinates in the bodies are chosen for.
juce::String svg (const juce::String& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" "
           "height=\"100\">"
           + body + "</svg>";
}

// Calls `part` with 0 to count - 1 in order. The stream spares copying a growing string for each
// piece, which matters for the bodies of thousands of elements.
juce::String repeated (int count, const std::function<juce::String (int)>& part)
{
    juce::MemoryOutputStream text;

    for (int i = 0; i < count; ++i)
        text << part (i);

    return text.toString();
}

// Every rectangle has class "a", so a rule for ".a" matches all of them and one for ".b" none.
// What grows is the number of pairs of rule and element: 454 rules on 1,000 elements make 454,000.
juce::String classRules (int rules, const char* rule, int elements)
{
    return "<style>" + juce::String::repeatedString (rule, rules) + "</style>"
           + juce::String::repeatedString ("<rect class=\"a\" width=\"1\" height=\"1\"/>", elements);
}

// The target stands after all the references to it, so a search in document order passes every
// <use> before finding it: 2,200 of them make about 4.8 million steps.
juce::String usesOfTheLast (int uses)
{
    return juce::String::repeatedString ("<use xlink:href=\"#last\"/>", uses) + "<rect id=\"last\" width=\"2\" height=\"2\"/>";
}

// u0 is the rectangle and each link u(i + 1) refers to u(i), so the outer elements enter at the
// far end. With a chain of 14, each one takes 15 references to reach the rectangle, and 500 take
// 7,500.
juce::String usesThroughAChain (int uses, int chain)
{
    return juce::String::repeatedString ("<use xlink:href=\"#u" + juce::String (chain) + "\"/>", uses)
           + "<rect id=\"u0\" width=\"5\" height=\"5\"/>"
           + repeated (chain, [] (int i) { return "<use id=\"u" + juce::String (i + 1) + "\" xlink:href=\"#u" + juce::String (i) + "\"/>"; });
}

// <use> elements of a group held in a group before them.
juce::String usesOfANestedGroup (int uses)
{
    // The references sit in a second group beside the first, so the target never contains an
    // element that refers to it and the document has no cycle.
    return "<g><g id=\"group\"><rect width=\"5\" height=\"5\"/></g></g><g>"
           + juce::String::repeatedString ("<use xlink:href=\"#group\"/>", uses) + "</g>";
}

// The points fill rows of 100: point 99 is at (99, 0) and point 100 at (0, 1). Each point adds two
// numbers, so 4,700 points are the 9,400 numbers of the case's name, and 20 references repeat
// 188,000.
juce::String usesOfALongPath (int uses, int points)
{
    return "<path id=\"p\" fill=\"none\" stroke=\"black\" d=\"M0 0"
           + repeated (points, [] (int i) { return " L" + juce::String (i % 100) + " " + juce::String (i / 100); }) + "\"/>"
           + juce::String::repeatedString ("<use xlink:href=\"#p\"/>", uses);
}

// The text is made of pairs, so an odd count loses one character. It is also drawn where it
// stands: 9 references to 1,000 characters show 10,000 in all.
juce::String usesOfAText (int uses, int characters)
{
    return "<text id=\"t\" y=\"10\">" + juce::String::repeatedString ("ab", characters / 2) + "</text>"
           + juce::String::repeatedString ("<use xlink:href=\"#t\"/>", uses);
}

// `n` sets both the shapes in the clip path and the elements under it, so work that pairs them
// grows with the square: 190 gives 36,100 pairs and 310 gives 96,100.
juce::String clipSquare (int n)
{
    return "<clipPath id=\"c\">" + juce::String::repeatedString ("<rect width=\"1\" height=\"1\"/>", n)
           + "</clipPath><g clip-path=\"url(#c)\">" + juce::String::repeatedString ("<rect width=\"2\" height=\"2\"/>", n) + "</g>";
}

// Horizontal lines across a frame of 100 x 100 (which sets the picture's
// size), each dashed by `dash` and stroked so.
juce::String framedLines (int count, double dash, const juce::String& stroke)
{
    // A single dash length serves for dashes and gaps alike, so a line of 100 units splits into
    // about 100 / dash pieces: 0.0010001 gives 99,990 for each line.
    return "<rect width=\"100\" height=\"100\" fill=\"#eee\"/>"
           + repeated (count, [&] (int i)
                       {
                           // Spreads the lines from 5 to below 95, inside the frame: 6 lines lie
                           // at 5, 20, 35, 50, 65 and 80. The leading 90.0 keeps the division from
                           // being done in integers.
                           const auto y = juce::String (5.0 + 90.0 * i / juce::jmax (1, count));
                           return "<line x1=\"0\" y1=\"" + y + "\" x2=\"100\" y2=\"" + y + "\" stroke=\"black\" stroke-dasharray=\""
                                  + juce::String (dash) + "\" " + stroke + "/>";
                       });
}

// A polyline of 100 zigzags, dashed across its corners.
juce::String zigzag (const juce::String& stroke)
{
    // 101 points make 100 segments of about 10.05 units, some 1,005 in all, and a period of 0.6
    // gives about 1,675 dashes. A segment is no whole number of periods, so dashes run round
    // corners and the joint style counts.
    return "<rect width=\"100\" height=\"100\" fill=\"#eee\"/><polyline fill=\"none\" stroke=\"black\" stroke-dasharray=\"0.5 0.1\" "
           + stroke + " points=\"" + repeated (101, [] (int i) { return juce::String (i) + "," + juce::String (45 + (i % 2) * 10) + " "; })
           + "\"/>";
}

struct Case
{
    // Serves as the printed label and as the text the command line filter is matched against.
    const char* name;
    juce::String body;
    // Width, height and whether the picture is stretched to them; a case that names no drawing
    // gets 400 x 400, stretched.
    SvgDashes::Drawing drawing = { 400, 400, true };
};

// Draws into a fresh, cleared image, whose creation is part of the time the callers measure.
// Stretching ignores the proportions; otherwise the picture keeps its own units, one to a pixel.
void drawOnce (const juce::Drawable& drawable, SvgDashes::Drawing drawing)
{
    // A software image keeps the rendering on the processor, so that the work is done inside the
    // timed call.
    juce::Image image (juce::Image::ARGB, drawing.width, drawing.height, true, juce::SoftwareImageType());
    juce::Graphics g (image);

    if (drawing.stretched)
        drawable.drawWithin (g, { 0.0f, 0.0f, static_cast<float> (drawing.width), static_cast<float> (drawing.height) },
                             juce::RectanglePlacement::stretchToFit, 1.0f);
    else
        drawable.draw (g, 1.0f);
}

// Needs at least one repetition, which main ensures. The text is built before the clock starts,
// and the same drawing size goes to the reader and to drawOnce.
void measurePicture (const Case& c, int repetitions)
{
    const auto text = svg (c.body);
    // The draw time starts at 0 so that a refused picture, which is never drawn, prints 0.0.
    auto bestRead = 1.0e9, bestDraw = 0.0;
    juce::String said;

    for (int i = 0; i < repetitions; ++i)
    {
        juce::String reason;
        juce::StringArray logged;
        auto start = Clock::now();
        // No store is passed, unlike in measureEditor, so each repetition is read without one.
        const auto drawing = PictureCache::parseSvg (text, &reason, nullptr, &logged, c.drawing);
        bestRead = juce::jmin (bestRead, millisecondsSince (start));
        said = drawing == nullptr ? "refused: " + reason : logged.joinIntoString ("; ");

        if (drawing != nullptr)
        {
            start = Clock::now();
            drawOnce (*drawing, c.drawing);
            const auto drawn = millisecondsSince (start);
            // The first time replaces the starting 0, which a minimum would otherwise keep.
            bestDraw = i == 0 ? drawn : juce::jmin (bestDraw, drawn);
        }
    }

    std::printf ("%-62s %8.1f %8.1f  %s\n", c.name, bestRead, bestDraw, said.substring (0, 120).toRawUTF8());
    // Flushed at once, so that a finished line is seen while a slow case after it still runs.
    std::fflush (stdout);
}

// `count` pictures read into one editor's store and drawn there, as an
// editor opening on them reads and paints them; what was refused or drawn
// solid, and the memory they hold.
void measureEditor (const char* name, int count, const std::function<juce::String (int)>& picture, SvgDashes::Drawing drawing)
{
    // One store serves all the pictures of this call. It is declared before `held`, so the
    // drawables are destroyed before it.
    PictureStore store;
    std::vector<std::unique_ptr<juce::Drawable>> held;
    int refused = 0, solid = 0;
    juce::String firstRefusal;
    const auto before = residentMegabytes();
    auto start = Clock::now();

    for (int i = 0; i < count; ++i)
    {
        juce::String reason;
        juce::StringArray logged;
        // The text is generated inside the timed span, so the read time includes it. A refused
        // picture leaves a null entry, which the drawing loop skips.
        held.push_back (PictureCache::parseSvg (svg (picture (i)), &reason, &store, &logged, drawing));
        refused += held.back() == nullptr ? 1 : 0;

        if (held.back() == nullptr && firstRefusal.isEmpty())
            firstRefusal = reason;
        // Counts a picture once if it logged anything, however many messages there were.
        solid += logged.isEmpty() ? 0 : 1;
    }

    const auto read = millisecondsSince (start);
    start = Clock::now();

    for (const auto& drawable : held)
        if (drawable != nullptr)
            drawOnce (*drawable, drawing);

    const auto drawn = millisecondsSince (start);
    // The memory is read while the drawables and the store are still alive, so the growth since
    // `before` includes both.
    std::printf ("%-62s read %7.0f ms, drawn %6.0f ms, %3d refused, %3d with dashes drawn solid, %5.0f MB held\n", name, read,
                 drawn, refused, solid, residentMegabytes() - before);

    if (firstRefusal.isNotEmpty())
        std::printf ("%-62s   %s\n", "", firstRefusal.substring (0, 150).toRawUTF8());
    std::fflush (stdout);
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI gui;
    // Text that is no number reads as 0 and is raised to 1.
    const auto repetitions = argc > 1 ? juce::jmax (1, std::atoi (argv[1])) : 3;
    const juce::String only (argc > 2 ? argv[2] : "");
    // The match is case-sensitive and may lie anywhere in the name: "chain" runs just the two
    // chain cases.
    const auto runs = [&only] (const char* name) { return juce::String (name).contains (only); };

    // All bodies are built here, before the first measurement. The names are plain text, so a
    // changed argument needs its name changed by hand.
    const Case cases[] {
        { "454 empty rules of a class on 1,000 elements (within)", classRules (454, ".a{}", 1000) },
        { "830 rules of another class on 250 elements (within)", classRules (830, ".b{fill:red;stroke:blue}", 250) },
        { "190,000 empty rules on 6,000 elements (beyond)", classRules (190000, ".a{}", 6000) },
        { "2,200 <use> of the last element (within)", usesOfTheLast (2200) },
        { "9,998 <use> of the last element (beyond)", usesOfTheLast (9998) },
        { "500 <use> through a chain of 14 (within)", usesThroughAChain (500, 14) },
        { "9,000 <use> through a chain of 14 (beyond)", usesThroughAChain (9000, 14) },
        { "300 <use> of a group inside a group before them (within)", usesOfANestedGroup (300) },
        { "9,000 <use> of a group inside a group before them (beyond)", usesOfANestedGroup (9000) },
        { "clip path of 190 on 190 elements (within)", clipSquare (190) },
        { "clip path of 310 on 310 elements (beyond)", clipSquare (310) },
        { "20 <use> of a path of 9,400 numbers (within)", usesOfALongPath (20, 4700) },
        { "9,000 <use> of a path of 18,800 numbers (beyond)", usesOfALongPath (9000, 9400) },
        { "9 <use> of a text of 1,000 characters (within)", usesOfAText (9, 1000) },
        { "10 <use> of a text of 100,000 characters (beyond)", usesOfAText (10, 100000) },
        { "6 lines of 4,977 thin dashes, 400 px (within)", framedLines (6, 0.0201, "") },
        { "line of 4,977 dashes 20 wide, 400 px (within)", framedLines (1, 0.0201, "stroke-width=\"20\"") },
        { "2 lines of 264 round dashes 20 wide, 400 px (within)", framedLines (2, 0.38, "stroke-width=\"20\" stroke-linecap=\"round\"") },
        { "zigzag of 1,700 dashes 20 wide, round joints, 400 px (within)", zigzag ("stroke-width=\"20\" stroke-linejoin=\"round\"") },
        { "10 lines of 99,990 thin dashes, 40 px (beyond)", framedLines (10, 0.0010001, ""), { 40, 40, true } },
        { "10 lines of 99,990 thin dashes, 400 px (beyond)", framedLines (10, 0.0010001, "") },
        { "10 lines of 99,990 dashes 50,000 wide, round caps (beyond)", framedLines (10, 0.0010001, "stroke-width=\"50000\" stroke-linecap=\"round\"") },
        { "7,000 lines of 111 dashes 100 wide, round caps (beyond)", framedLines (7000, 0.45, "stroke-width=\"100\" stroke-linecap=\"round\"") },
        { "rectangle dashed at a scale of 1e30 (drawn solid)",
          "<g transform=\"scale(1e30)\"><rect width=\"1\" height=\"1\" stroke-dasharray=\"1 1\" stroke=\"red\"/></g>" },
        { "circle of radius 10^6 dashed by 0.01 (drawn solid)", "<circle r=\"1000000\" stroke=\"black\" stroke-dasharray=\"0.01\"/>" },
    };

    std::printf ("%-62s %8s %8s  %s\n", "One picture", "read ms", "draw ms", "refusal or log");

    for (const auto& c : cases)
        if (runs (c.name))
            measurePicture (c, repetitions);

    std::printf ("\nThe pictures of one editor\n");

    // The index is ignored, so the pictures of a run are identical; each holds about a million
    // dashes and gaps.
    const auto dashedLines = [] (int) { return framedLines (10, 0.0010001, ""); };

    if (runs ("150 pictures of 10 lines of 99,990 thin dashes, 40 px"))
        measureEditor ("150 pictures of 10 lines of 99,990 thin dashes, 40 px", 150, dashedLines, { 40, 40, true });

    // Not stretched: the image is 100 x 100, the picture's own size.
    if (runs ("40 svgElements of 10 lines of 99,990 thin dashes, 100 px"))
        measureEditor ("40 svgElements of 10 lines of 99,990 thin dashes, 100 px", 40, dashedLines, { 100, 100, false });

    if (runs ("40 pictures of 17 lines of 5,002 thin dashes, 100 px"))
        measureEditor ("40 pictures of 17 lines of 5,002 thin dashes, 100 px", 40, [] (int) { return framedLines (17, 0.02, ""); },
                       { 100, 100, true });

    // The dashes are set on the outer group and inherited. Each 5 x 5 square has an outline of 20
    // units, hence 10 dashes.
    if (runs ("8 pictures of 1,200 <use> of a group in a group, dashed"))
        measureEditor ("8 pictures of 1,200 <use> of a group in a group, dashed", 8,
                       [] (int) { return "<g stroke=\"black\" stroke-dasharray=\"1 1\">" + usesOfANestedGroup (1200) + "</g>"; },
                       { 400, 400, true });

    if (runs ("10 pictures of 2,200 <use> of the last element"))
        measureEditor ("10 pictures of 2,200 <use> of the last element", 10, [] (int) { return usesOfTheLast (2200); },
                       { 400, 400, true });

    if (runs ("8 pictures of 9,000 <use> of a group in a group"))
        measureEditor ("8 pictures of 9,000 <use> of a group in a group", 8, [] (int) { return usesOfANestedGroup (9000); },
                       { 400, 400, true });

    if (runs ("150 pictures of 2,000 rectangles"))
        measureEditor ("150 pictures of 2,000 rectangles", 150,
                       [] (int) { return juce::String::repeatedString ("<rect width=\"1\" height=\"1\"/>", 2000); },
                       { 100, 100, true });

    // Refusals do not change the exit code; the printed figures are the result.
    return 0;
}
