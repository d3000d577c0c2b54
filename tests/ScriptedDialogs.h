#pragma once

// Dialogs for widget tests: each call is recorded, and answered at once from
// a queue of scripted answers (or left pending when the queue is empty, to
// be answered later with answerNext, as a user answers after a while).

#include "EditorDialogs.h"

#include <deque>
#include <functional>

class ScriptedDialogs : public EditorDialogs
{
public:
    // What a widget asked for.
    struct Call
    {
        juce::String kind; // "chooseFile", "tell", "confirm", "askText"
        juce::String title;
        juce::String message;
        juce::StringArray buttons;
        juce::String initialText; // askText
        FileRequest request;      // chooseFile
    };

    // One scripted answer: the path chosen (empty: cancelled), yes or no, or
    // the text typed (nothing: cancelled). tell takes any answer.
    struct Answer
    {
        juce::String path;
        bool yes = true;
        std::optional<juce::String> text;
    };

    static Answer choose (const juce::String& path) { return { path, true, std::nullopt }; }
    static Answer cancel() { return { {}, false, std::nullopt }; }
    static Answer yes() { return { {}, true, std::nullopt }; }
    static Answer no() { return { {}, false, std::nullopt }; }
    static Answer type (const juce::String& text) { return { {}, true, text }; }

    std::vector<Call> calls;
    std::deque<Answer> answers;

    // Answers the oldest call still waiting; false when none waits.
    bool answerNext (const Answer& answer)
    {
        if (pending.empty())
            return false;

        auto deliver = std::move (pending.front());
        pending.pop_front();
        deliver (answer);
        return true;
    }

    size_t waiting() const { return pending.size(); }

    void chooseFile (const FileRequest& request, FileAnswer answer) override
    {
        calls.push_back ({ "chooseFile", request.title, {}, {}, {}, request });
        ask ([answer] (const Answer& a) { if (answer) answer (a.path); });
    }

    void tell (const juce::String& title, const juce::String& message, const juce::String& button,
               std::function<void()> closed) override
    {
        calls.push_back ({ "tell", title, message, { button }, {}, {} });
        ask ([closed] (const Answer&) { if (closed) closed(); });
    }

    void confirm (const juce::String& title, const juce::String& message, const juce::String& yesButton,
                  const juce::String& noButton, std::function<void (bool)> answer) override
    {
        calls.push_back ({ "confirm", title, message, { yesButton, noButton }, {}, {} });
        ask ([answer] (const Answer& a) { if (answer) answer (a.yes); });
    }

    void askText (const juce::String& title, const juce::String& message, const juce::String& initialText,
                  const juce::String& okButton, const juce::String& cancelButton,
                  std::function<void (std::optional<juce::String>)> answer) override
    {
        calls.push_back ({ "askText", title, message, { okButton, cancelButton }, initialText, {} });
        ask ([answer] (const Answer& a) { if (answer) answer (a.text); });
    }

private:
    void ask (std::function<void (const Answer&)> deliver)
    {
        if (answers.empty())
        {
            pending.push_back (std::move (deliver));
            return;
        }

        const auto answer = answers.front();
        answers.pop_front();
        deliver (answer);
    }

    std::deque<std::function<void (const Answer&)>> pending;
};
