#pragma once

#include <csound.h>

#include <cstddef>
#include <optional>
#include <string>

// The texts of an engine's string channels, read and changed under the
// channel's own lock (the one the orchestra's opcodes take), whole, without
// a buffer of fixed size.
namespace EngineStringChannel
{
// The whole text of a string channel; none when the name belongs to a
// channel of another kind. The room for the text is made before the lock is
// taken.
std::optional<std::string> read (CSOUND* engine, const char* name);

// Empties a string channel unless the orchestra has written another text
// since `text` was read.
void clearIfUnchanged (CSOUND* engine, const char* name, const std::string& text);

//==============================================================================
// A string channel found once and read through its record afterwards, with
// no lookup by name. The record and its lock stay as long as the engine
// does; the text's storage does not (a longer text gets new storage), so it
// is read under the lock every time.
struct Found
{
    void* record = nullptr;
    int* lock = nullptr;

    bool exists() const noexcept { return record != nullptr; }
};

// An existing string channel of that name; nothing found when there is none
// (none is created) or the name belongs to a channel of another kind.
Found find (CSOUND* engine, const char* name) noexcept;

// Copies the text of a channel found before into room bytes of its own,
// allocating nothing: its length, or more than room when the text did not
// fit (and nothing was copied). The text is measured only as far as the
// room goes: the lock is held for a bounded time at any length.
size_t readInto (const Found& channel, char* room, size_t roomSize) noexcept;

// As readInto, but none without waiting when another thread holds the
// channel's lock (one that copies a long text).
std::optional<size_t> tryReadInto (const Found& channel, char* room, size_t roomSize) noexcept;

// As clearIfUnchanged above, through a channel found before.
void clearIfUnchanged (const Found& channel, const char* text, size_t length) noexcept;

// As clearIfUnchanged, but false without waiting when another thread holds
// the channel's lock; true once the channel was looked at.
bool tryClearIfUnchanged (const Found& channel, const char* text, size_t length) noexcept;

// The whole text of a channel found before, when it differs from `text`:
// `text` then takes it and the result is true; false leaves `text` as it
// is. The channel's lock is held only to compare or copy the bytes (the
// room for a copy is made without it). The engine must outlive the call.
bool readIfChanged (const Found& channel, std::string& text);
} // namespace EngineStringChannel
