#pragma once
// Where a file's averaged spectrum ends, and what that says of its source.
//
// The spectrum is read in bands of about 100 Hz from 1 kHz up. The floor is the widest run of
// bands up to the Nyquist frequency that all lie 20 dB or more below the median band beneath
// them: dither, quantisation noise or digital silence, whatever its level. None means the music
// reaches the top (a loud tone over full-band noise makes none). The floor's level is the median
// of its top kilohertz. The cutoff is the top of the highest band that stands 12 dB or more above
// that level, and no more than 50 dB below the music just beneath the floor (over digital
// silence the FFT window's leakage would pass for content): a quiet top octave that still stands out of the floor
// counts, one that has sunk into it does not. It is sharp when the level 0.5 to 1.5 kHz below it stands 35 dB or more
// above the floor, as behind an encoder's or a resampler's low-pass; music falls off far more gently. It lies at the
// upper end of a low-pass's edge: up to about 500 Hz above the encoder's nominal low-pass, within a band (about 100 Hz)
// of where the energy meets the floor.

#include <optional>
#include <vector>

struct SpectrumCutoff {
    std::optional<double> cutoffHz;  // none when the spectrum is flat to the top or empty
    bool sharp = false;
    std::optional<int> upsampledFromHz;  // a sharp cutoff at a lower common rate's Nyquist frequency
    bool lossyLowPass = false;           // a sharp cutoff well below the Nyquist frequency, at no such rate
};

// power: the mean power a bin, from 0 Hz to the Nyquist frequency in steps of binHz.
SpectrumCutoff findSpectrumCutoff(const std::vector<double>& power, double binHz, int sampleRate);
