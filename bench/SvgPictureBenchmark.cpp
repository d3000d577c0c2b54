// Time an SVG picture takes to become a drawing, for documents just within
// each of the bounds the picture check keeps (the framework's reader then
// draws them) and for the hostile documents beyond them (refused, or drawn
// with their dashes taken away). Every accepted picture should take well
// under a second, and every refusal a few milliseconds.
//
// Usage: vorrist_svg_picture_benchmark [repetitions, default 3]
// Prints the best wall-clock time of each, and what was logged.

#include "PictureCache.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace
{
juce::String svg (const juce::String& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" "
           "height=\"100\">"
           + body + "</svg>";
}

juce::String repeated (int count, const std::function<juce::String (int)>& part)
{
    juce::String text;

    for (int i = 0; i < count; ++i)
        text << part (i);

    return text;
}

juce::String classRules (int rules, const char* rule, int elements)
{
    return "<style>" + juce::String::repeatedString (rule, rules) + "</style>"
           + juce::String::repeatedString ("<rect class=\"a\" width=\"1\" height=\"1\"/>", elements);
}

juce::String usesOfTheLast (int uses)
{
    return juce::String::repeatedString ("<use xlink:href=\"#last\"/>", uses) + "<rect id=\"last\" width=\"2\" height=\"2\"/>";
}

juce::String usesThroughAChain (int uses, int chain)
{
    return juce::String::repeatedString ("<use xlink:href=\"#u" + juce::String (chain) + "\"/>", uses)
           + "<rect id=\"u0\" width=\"5\" height=\"5\"/>"
           + repeated (chain, [] (int i) { return "<use id=\"u" + juce::String (i + 1) + "\" xlink:href=\"#u" + juce::String (i) + "\"/>"; });
}

juce::String clipSquare (int n)
{
    return "<clipPath id=\"c\">" + juce::String::repeatedString ("<rect width=\"1\" height=\"1\"/>", n)
           + "</clipPath><g clip-path=\"url(#c)\">" + juce::String::repeatedString ("<rect width=\"2\" height=\"2\"/>", n) + "</g>";
}

juce::String longStrokes (int count)
{
    return repeated (count, [] (int i)
                     {
                         return "<line x1=\"0\" y1=\"" + juce::String (i) + "\" x2=\"90\" y2=\"" + juce::String (i)
                                + "\" stroke=\"black\" stroke-dasharray=\"0.001 0.001\"/>";
                     });
}

struct Case
{
    const char* name;
    juce::String body;
};
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto repetitions = argc > 1 ? juce::jmax (1, std::atoi (argv[1])) : 3;

    const Case cases[] {
        { "454 empty rules of a class on 1,000 elements (within)", classRules (454, ".a{}", 1000) },
        { "830 rules of another class on 250 elements (within)", classRules (830, ".b{fill:red;stroke:blue}", 250) },
        { "190,000 empty rules on 6,000 elements (beyond)", classRules (190000, ".a{}", 6000) },
        { "3,870 <use> of the last element (within)", usesOfTheLast (3870) },
        { "9,998 <use> of the last element (beyond)", usesOfTheLast (9998) },
        { "900 <use> through a chain of 14 (within)", usesThroughAChain (900, 14) },
        { "9,000 <use> through a chain of 14 (beyond)", usesThroughAChain (9000, 14) },
        { "clip path of 310 on 310 elements (within)", clipSquare (310) },
        { "11 strokes of 90,002 dashes (within)", longStrokes (11) },
        { "rectangle dashed at a scale of 1e30 (drawn solid)",
          "<g transform=\"scale(1e30)\"><rect width=\"1\" height=\"1\" stroke-dasharray=\"1 1\" stroke=\"red\"/></g>" },
        { "circle of radius 10^6 dashed by 0.01 (drawn solid)",
          "<circle r=\"1000000\" stroke=\"black\" stroke-dasharray=\"0.01\"/>" },
    };

    std::printf ("%-56s %10s  %s\n", "SVG document", "best ms", "refusal or log");

    for (const auto& c : cases)
    {
        const auto text = svg (c.body);
        auto best = 1.0e9;
        juce::String said;

        for (int i = 0; i < repetitions; ++i)
        {
            juce::String reason;
            juce::StringArray logged;
            const auto start = std::chrono::steady_clock::now();
            const auto drawing = PictureCache::parseSvg (text, &reason, nullptr, &logged);
            best = juce::jmin (best, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
            said = drawing == nullptr ? "refused: " + reason : logged.joinIntoString ("; ");
        }

        std::printf ("%-56s %10.1f  %s\n", c.name, best, said.substring (0, 110).toRawUTF8());
    }

    return 0;
}
