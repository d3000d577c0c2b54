// The SVG pictures of one editor share one budget: what reading them takes
// and what their dashes cost is counted over every picture the editor
// holds, so that many pictures each within a picture's bounds cannot add up
// to more than an editor may take. A picture let go gives its share back.

#include "PictureCache.h"
#include "SvgBudget.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
juce::String svg (const juce::String& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" "
           "height=\"100\">"
           + body + "</svg>";
}

// Seventeen lines of 5,001 thin dashes across a frame of 100 x 100: within
// a picture's bounds drawn 100 pixels high, about a fifth of an editor's.
juce::String dashedLines()
{
    juce::String body ("<rect width=\"100\" height=\"100\" fill=\"#eee\"/>");

    for (int i = 0; i < 17; ++i)
        body << "<line x1=\"0\" y1=\"" << (5 + 5 * i) << "\" x2=\"100\" y2=\"" << (5 + 5 * i)
             << "\" stroke=\"black\" stroke-dasharray=\"0.02\"/>";

    return svg (body);
}

// 1,200 <use> of a group held in the group before them: the reader passes
// over some 4.3 million elements to find what they name (three searches each,
// through the rest of the document). Dashed, the copy that would measure the
// dashes is beyond what a picture may take to read: it is not read, and its
// strokes are drawn solid.
juce::String usesOfANestedGroup (bool dashed = false)
{
    return svg ("<g><g id=\"group\"><rect width=\"5\" height=\"5\"/></g></g><g"
                + juce::String (dashed ? " stroke=\"black\" stroke-dasharray=\"1 1\"" : "") + ">"
                + juce::String::repeatedString ("<use xlink:href=\"#group\"/>", 1200) + "</g>");
}

int dashedShapes (const juce::Drawable& drawable)
{
    int count = 0;

    if (auto* shape = dynamic_cast<const juce::DrawableShape*> (&drawable); shape != nullptr && ! shape->getDashLengths().isEmpty())
        ++count;

    for (auto* child : drawable.getChildren())
        if (auto* inner = dynamic_cast<const juce::Drawable*> (child))
            count += dashedShapes (*inner);

    return count;
}

const SvgDashes::Drawing hundredPixels { 100, 100, true };
} // namespace

TEST (SvgBudget, AnEditorsDashesAreCountedOverItsPictures)
{
    PictureStore store;
    std::vector<std::unique_ptr<juce::Drawable>> held;
    std::vector<juce::StringArray> logs;

    for (int i = 0; i < 6; ++i)
    {
        juce::String reason;
        logs.emplace_back();
        held.push_back (PictureCache::parseSvg (dashedLines(), &reason, &store, &logs.back(), hundredPixels));
        ASSERT_NE (held.back(), nullptr) << reason;
    }

    // Five pictures keep their dashes; the sixth has what is left.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (dashedShapes (*held[static_cast<size_t> (i)]), 17) << i;
        EXPECT_TRUE (logs[static_cast<size_t> (i)].isEmpty()) << logs[static_cast<size_t> (i)].joinIntoString ("\n");
    }

    EXPECT_LT (dashedShapes (*held[5]), 17);
    EXPECT_TRUE (logs[5].joinIntoString ("\n").contains (
        "would bring the dashes of the editor's pictures beyond what they may have together"))
        << logs[5].joinIntoString ("\n");
    EXPECT_LE (store.getSvgBudget().getHeld().dashCost, SvgBudget::dashCostPerEditor);

    // Pictures let go give their dashes back.
    held.erase (held.begin(), held.begin() + 2);
    juce::StringArray logged;
    const auto again = PictureCache::parseSvg (dashedLines(), nullptr, &store, &logged, hundredPixels);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (dashedShapes (*again), 17);
    EXPECT_TRUE (logged.isEmpty()) << logged.joinIntoString ("\n");

    // Another editor counts its own.
    PictureStore other;
    const auto elsewhere = PictureCache::parseSvg (dashedLines(), nullptr, &other, nullptr, hundredPixels);
    ASSERT_NE (elsewhere, nullptr);
    EXPECT_EQ (dashedShapes (*elsewhere), 17);
}

TEST (SvgBudget, AnEditorsSearchesAreCountedOverItsPictures)
{
    PictureStore store;
    std::vector<std::unique_ptr<juce::Drawable>> held;

    // Only what is read counts: the dashed ones' unread copies do not.
    for (int i = 0; i < 4; ++i)
    {
        juce::String reason;
        juce::StringArray logged;
        held.push_back (PictureCache::parseSvg (usesOfANestedGroup (i % 2 == 1), &reason, &store, &logged));
        ASSERT_NE (held.back(), nullptr) << reason;
        EXPECT_EQ (logged.joinIntoString ("\n").contains ("could not be measured"), i % 2 == 1);
    }

    const auto searched = store.getSvgBudget().getHeld().work.lookups;
    EXPECT_GT (searched, 4 * 4000000);
    EXPECT_LE (searched, SvgBudget::perEditor.lookups);

    juce::String reason;
    EXPECT_EQ (PictureCache::parseSvg (usesOfANestedGroup(), &reason, &store), nullptr);
    EXPECT_EQ (reason, "is an SVG document that, with the other pictures this editor holds, would take more than "
                       "20000000 elements searched through for what references name, which is not drawn");

    held.pop_back();
    EXPECT_NE (PictureCache::parseSvg (usesOfANestedGroup(), &reason, &store), nullptr);

    // Everything held is given back once the pictures are let go.
    held.clear();
    EXPECT_EQ (store.getSvgBudget().getHeld().work.lookups, 0);
    EXPECT_EQ (store.getSvgBudget().getHeld().dashCost, 0.0);
}
