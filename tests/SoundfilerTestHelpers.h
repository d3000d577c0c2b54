#pragma once

// Sound data for the sound-file view and widget tests: a sine of a given
// length as a buffer or as a 16-bit mono WAV file.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace SoundfilerTest
{
inline juce::AudioBuffer<float> makeTone (double seconds, double rate = 44100.0)
{
    const auto samples = static_cast<int> (seconds * rate);
    juce::AudioBuffer<float> buffer (1, samples);

    for (int i = 0; i < samples; ++i)
        buffer.setSample (0, i, 0.8f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate)));

    return buffer;
}

inline juce::File writeToneWav (const juce::File& file, double seconds, double rate = 44100.0)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    const auto tone = makeTone (seconds, rate);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 16, {}, 0));

    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());

    return file;
}
} // namespace SoundfilerTest
