/*
 * Keeps the lines in a vector and the selection as an index, and updates both before telling the
 * observer, so an observer that reads the transcript back sees the new state. Out-of-range indexes
 * never reach the vector: the readers return the empty kNoText or colour 0, the changers return -1
 * or false, and SetCurSel clears the selection.
 */
#include "conversation/transcript.h"

namespace tn3 {

namespace {
// A static empty string lets GetText return a reference that stays valid when the index is out of
// range.
const std::string kNoText;
}  // namespace

const std::string& Transcript::GetText(int index) const {
    if (index < 0 || index >= GetCount())
        return kNoText;
    return lines_[static_cast<std::size_t>(index)].text;
}

Colour Transcript::GetColour(int index) const {
    if (index < 0 || index >= GetCount())
        return 0;
    return lines_[static_cast<std::size_t>(index)].colour;
}

int Transcript::AddLine(std::string text, Colour colour) {
    lines_.push_back(Line{std::move(text), colour});
    const int index = GetCount() - 1;
    if (observer_)
        observer_->OnLineInserted(index);
    return index;
}

int Transcript::InsertLine(int index, std::string text, Colour colour) {
    if (index < 0 || index > GetCount())
        return -1;
    lines_.insert(lines_.begin() + index, Line{std::move(text), colour});
    if (observer_)
        observer_->OnLineInserted(index);
    // The selected line keeps its selection; its index moves down by one.
    if (selected_ >= index) {
        ++selected_;
        if (observer_)
            observer_->OnSelectionChanged(selected_);
    }
    return index;
}

bool Transcript::DeleteLine(int index) {
    if (index < 0 || index >= GetCount())
        return false;
    lines_.erase(lines_.begin() + index);
    if (observer_)
        observer_->OnLineRemoved(index);
    if (selected_ == index) {
        selected_ = -1;
        if (observer_)
            observer_->OnSelectionChanged(selected_);
    } else if (selected_ > index) {
        --selected_;
        if (observer_)
            observer_->OnSelectionChanged(selected_);
    }
    return true;
}

void Transcript::ResetContent() {
    lines_.clear();
    selected_ = -1;
    if (observer_)
        observer_->OnCleared();
}

void Transcript::SetCurSel(int index) {
    if (index < 0 || index >= GetCount())
        index = -1;
    selected_ = index;
    if (observer_)
        observer_->OnSelectionChanged(selected_);
}

}  // namespace tn3
