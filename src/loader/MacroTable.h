#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <unordered_map>

// The widget-section macros of one document: "$" followed by the macro's
// name, to its replacement text. Names are looked up by hash, so documents
// with many macros still load in linear time.
class MacroTable
{
public:
    void clear() { entries.clear(); }
    void set (const juce::String& name, const juce::String& text) { entries[name.toStdString()] = text; }
    int size() const { return static_cast<int> (entries.size()); }

    // The macro's text, or nullptr when there is no such macro.
    const juce::String* find (const juce::String& name) const { return find (name.toStdString()); }
    const juce::String* find (const std::string& utf8Name) const
    {
        const auto entry = entries.find (utf8Name);
        return entry == entries.end() ? nullptr : &entry->second;
    }

    bool contains (const juce::String& name) const { return find (name) != nullptr; }

    // The macro's text; empty when there is no such macro.
    juce::String operator[] (const juce::String& name) const
    {
        const auto* text = find (name);
        return text == nullptr ? juce::String() : *text;
    }

private:
    std::unordered_map<std::string, juce::String> entries;
};
