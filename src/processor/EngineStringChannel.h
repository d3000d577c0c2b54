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
// allocating nothing: its length, which is more than room when the text did
// not fit (and nothing was copied).
size_t readInto (const Found& channel, char* room, size_t roomSize) noexcept;

// As clearIfUnchanged above, through a channel found before.
void clearIfUnchanged (const Found& channel, const char* text, size_t length) noexcept;
} // namespace EngineStringChannel
