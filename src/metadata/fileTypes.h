#pragma once
// The codes of the file types, one a row of the format table; a reader that tells apart the
// types one name stands for sets the record's contentType to one of them.

#include <cstdint>

enum : int16_t {
    amdFileTypeNone = 0,
    amdFileTypeMP3 = 1,
    amdFileTypeAAC = 2,
    amdFileTypeProtectedAAC = 3,
    amdFileTypeWAVE = 4,
    amdFileTypeAIFF = 5,
    amdFileTypeFLAC = 6,
    amdFileTypeOggVorbis = 7,
    amdFileTypeOpus = 8,
    amdFileTypeOggFLAC = 9,
    amdFileTypeDSF = 10,
    amdFileTypeDFF = 11,
    amdFileTypeWavPack = 12,
    amdFileTypeSpeex = 13,
    amdFileTypeTTA = 14,
    amdFileTypeMonkeysAudio = 15,
    amdFileTypeMusepack = 16,
    amdFileTypeCAF = 17,
    amdFileTypeASF = 18,
    amdFileTypeMatroska = 19,
    amdFileTypeWebM = 20,
    amdFileTypeTAK = 21,
};
