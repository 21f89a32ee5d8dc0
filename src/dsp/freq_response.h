#pragma once
// User-drawn frequency responses of the two analogue channels: a gain that varies piecewise
// linearly with frequency. The oscilloscope filters with them, the spectrum page weights with
// them, and the filter designer edits them in place.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace tralvex {

struct ResponsePoint {
    double frequency = 0.0; // Hz
    double gain = 0.0;      // linear ratio, 1 = unchanged, whatever unit the designer shows
};

// One response. Only count and points matter for filtering; the other fields are the designer's
// view, kept with the response so that it reopens as it was left.
struct TFreqResponse {
    static constexpr std::size_t kMaxPoints = 99;

    std::uint8_t count = 0;                         // points in use; 0 = no response
    double Kmax = 0.0;                              // top of the designer's gain axis, in its unit (linear or dB)
    double Kmin = 0.0;                              // bottom of the designer's gain axis
    double Fmax = 0.0;                              // right end of the designer's frequency axis, Hz
    bool dB = false;                                // the designer shows gains in dB
    bool log = false;                               // the designer's frequency axis is logarithmic
    std::array<ResponsePoint, kMaxPoints> points{}; // frequencies ascending, first count valid

    // Points actually usable: a count above the array's size is never followed past it.
    std::size_t UsedCount() const { return std::min<std::size_t>(count, kMaxPoints); }
    bool InUse() const { return UsedCount() >= 2; }
};

// The responses of channels A and B and the one the designer window edits. Owned by the main
// window; the oscilloscope page, the spectrum page and the designer hold references to this one
// object, so an edit in the designer takes effect from the next frame on.
class FreqResponses {
public:
    FreqResponses() = default;
    FreqResponses(const FreqResponses&) = delete; // copies would silently detach from the designer
    FreqResponses& operator=(const FreqResponses&) = delete;

    TFreqResponse ResponseA;
    TFreqResponse ResponseB;

    // Chooses the response the designer edits (its "set" buttons do this while it is hidden).
    void SetEditedChannel(bool channelA) { editedA_ = channelA; }
    bool EditedIsChannelA() const { return editedA_; }
    TFreqResponse& EditedResponse() { return editedA_ ? ResponseA : ResponseB; }
    const TFreqResponse& EditedResponse() const { return editedA_ ? ResponseA : ResponseB; }

private:
    bool editedA_ = true;
};

} // namespace tralvex
