// Transcript: the lines of the current dialog, each with its colour, and the
// selected line. Lines at even positions are user lines, at odd positions bot
// lines (by position only; no field records the speaker).
//
// The window's list view and the console observe it; every change is told to
// the observer right after it happens. Indexes are 0-based; operations on an
// index out of range do nothing and report failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tn3 {

// An RGB colour packed as 0x00BBGGRR (red in the low byte).
using Colour = std::uint32_t;

class TranscriptObserver {
  public:
    virtual ~TranscriptObserver() = default;
    virtual void OnLineInserted(int index) = 0;
    virtual void OnLineRemoved(int index) = 0;
    virtual void OnCleared() = 0;
    virtual void OnSelectionChanged(int index) = 0;  // -1: no line selected
};

class Transcript {
  public:
    struct Line {
        std::string text;
        Colour colour = 0;
    };

    void SetObserver(TranscriptObserver* observer) { observer_ = observer; }

    int GetCount() const { return static_cast<int>(lines_.size()); }
    const std::string& GetText(int index) const;  // empty string when out of range
    Colour GetColour(int index) const;            // 0 when out of range
    const std::vector<Line>& lines() const { return lines_; }

    // Appends a line; returns its index.
    int AddLine(std::string text, Colour colour);
    // Inserts at index (0..count); returns index, or -1 when out of range.
    int InsertLine(int index, std::string text, Colour colour);
    // Deletes line index; false when out of range. The selection follows the
    // list's rule: a deleted selected line leaves no selection.
    bool DeleteLine(int index);
    void ResetContent();

    int GetCurSel() const { return selected_; }
    // Selects index (-1 or out of range: no selection).
    void SetCurSel(int index);

  private:
    std::vector<Line> lines_;
    int selected_ = -1;
    TranscriptObserver* observer_ = nullptr;
};

}  // namespace tn3
