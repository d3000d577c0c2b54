// Time a function-table view takes to paint: long waveform tables, on/off
// tables at the deepest zoom and at full view, and a long sample view. A
// paint should take well under a second in every case.
//
// Usage: vorrist_table_view_benchmark [repetitions, default 5]
// Prints the best wall-clock time of each paint.

#include "TableView.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace
{
using Points = juce::Array<float, juce::CriticalSection>;

Points pointsOf (int count, const std::function<float (int)>& value)
{
    Points points;

    for (int i = 0; i < count; ++i)
        points.add (value (i));

    return points;
}

struct Case
{
    const char* name;
    int gen;
    Points points;
    juce::var ampRange;
    double zoom;
    int sampleCount;
};

double bestPaintSeconds (const Case& c, int repetitions)
{
    Vorrist::TableView view;
    view.initialiseTable (1, juce::Colours::orange, c.gen);
    view.backgroundColour = juce::Colours::black;
    view.setSize (800, 300);

    if (c.sampleCount > 0)
    {
        juce::AudioBuffer<float> buffer (1, c.sampleCount);

        for (int i = 0; i < c.sampleCount; ++i)
            buffer.setSample (0, i, static_cast<float> (std::sin (0.001 * i)));

        view.setWaveform (buffer);
    }
    else
    {
        view.setWaveform (c.points, true);
    }

    view.setAmpRanges (c.ampRange);
    view.setZoomFactor (c.zoom);

    auto best = 1.0e9;

    for (int r = 0; r < repetitions; ++r)
    {
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        juce::Graphics g (image);
        view.repaint(); // a fresh paint, not the cached picture
        const auto start = std::chrono::steady_clock::now();
        view.paintEntireComponent (g, true);
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        best = std::min (best, taken.count());
    }

    return best;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto repetitions = argc > 1 ? std::max (1, std::atoi (argv[1])) : 5;
    const auto onOff = juce::var (juce::Array<juce::var> { 0, 1, -1, 1 });
    const auto wide = juce::var (juce::Array<juce::var> { -1, 1, -1, 0.01 });
    const auto sine = [] (int i) { return static_cast<float> (std::sin (0.01 * i)); };
    const auto toggles = [] (int i) { return static_cast<float> (i % 2); };

    const Case cases[] = {
        { "waveform, 44100 points", 10, pointsOf (44100, sine), wide, 0.0, 0 },
        { "waveform, 44100 points, zoom 0.9", 10, pointsOf (44100, sine), wide, 0.9, 0 },
        { "on/off, 16 points, zoom 0.9999", -2, pointsOf (16, toggles), onOff, 0.9999, 0 },
        { "on/off, 4096 points, full view", -2, pointsOf (4096, toggles), onOff, 0.0, 0 },
        { "sample view, 60 s", 1, {}, wide, 0.0, 44100 * 60 },
    };

    for (const auto& c : cases)
        std::printf ("%-40s %10.3f ms\n", c.name, 1000.0 * bestPaintSeconds (c, repetitions));

    return 0;
}
