#pragma once

#include <memory>
#include <string>

// The orchestra's JSON state data: one text that the state opcodes read and
// replace whole. Each replacement makes a new text that nobody changes
// afterwards, so a reader on another thread (a save) takes the text by
// pointer, counting a reference, and keeps it as long as it needs whatever
// the orchestra writes meanwhile: the bytes are never copied where the
// orchestra runs. The object itself is guarded as the engine's other shared
// objects are (the callback lock, or the thread that runs the engine).
class OrchestraStateData
{
public:
    using Text = std::shared_ptr<const std::string>;

    const std::string& get() const noexcept { return text != nullptr ? *text : none(); }
    bool isEmpty() const noexcept { return text == nullptr || text->empty(); }

    // The text as it is now, kept by the caller's reference.
    Text share() const noexcept { return text; }

    void set (std::string newText)
    {
        text = newText.empty() ? nullptr : std::make_shared<const std::string> (std::move (newText));
    }

    // Exchanges the text with one made elsewhere (off the lock).
    void swap (Text& other) noexcept { text.swap (other); }

private:
    static const std::string& none() noexcept
    {
        static const std::string empty;
        return empty;
    }

    Text text;
};
