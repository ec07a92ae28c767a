#include "metadata/formatTable.h"

#include "metadata/ape/monkeysAudio.h"
#include "metadata/ape/musepack.h"
#include "metadata/ape/tak.h"
#include "metadata/ape/trueAudio.h"
#include "metadata/ape/wavpack.h"
#include "metadata/asf/asfFile.h"
#include "metadata/caf/cafFile.h"
#include "metadata/dsd/dsdiff.h"
#include "metadata/dsd/dsf.h"
#include "metadata/matroska/matroskaFile.h"
#include "metadata/mp4/aacTags.h"
#include "metadata/mpeg/mp3tags.h"
#include "metadata/riff/miAIFF.h"
#include "metadata/riff/miChunks.h"
#include "metadata/riff/miWAVE.h"
#include "metadata/xiph/flacTags.h"
#include "metadata/xiph/oggTags.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kIgnoreCase = 0;
// Longer suffixes are no name ending the type test can meet; the table test holds rows to it.
constexpr size_t kLongestSuffix = 15;

// The AIFF reader fills a sound summary beside the record; the dispatch wants the record only.
bool aiffGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    miSoundSummary summary;
    if (!miGetAIFFInfo(path, &summary, record, request)) return false;
    miCopySoundSummaryToRecord(summary, record);
    return true;
}

// An MP3 file's texts come from ID3 or from an APEv2 tag at its end.
constexpr amdTagKind kMP3Kinds[] = {
    {amdTagID3v1, "ID3v1", "id3v1", 1},
    {amdTagID3v22, "ID3v2.2", "id3v2.2", 2},
    {amdTagID3v23, "ID3v2.3", "id3v2.3", 3},
    {amdTagID3v24, "ID3v2.4", "id3v2.4", 4},
    {amdTagAPEv2, "APEv2", "apev2"},
};
constexpr amdTagKind kMP4Kinds[] = {{amdTagMP4, "MP4", "mp4"}};
constexpr amdTagKind kRiffKinds[] = {{amdTagRiffInfo, "RIFF INFO", "riff-info"}};
constexpr amdTagKind kAiffKinds[] = {{amdTagAiffText, "AIFF text", "aiff-text"}};
constexpr amdTagKind kVorbisKinds[] = {{amdTagVorbisComment, "Vorbis comment", "vorbis-comment"}};

constexpr amdHFSCodeRule kMP3Codes[] = {
    {fourCharCode("MPG3"), 0},
    {fourCharCode("MP3 "), 0},
    {fourCharCode("MPEG"), 0},
    {fourCharCode("MPG2"), fourCharCode("SJAM")},
    {fourCharCode("PLAY"), fourCharCode("mAmp")},
    {fourCharCode("Mp3 "), fourCharCode("Audn")},
    {fourCharCode("Mp3 "), fourCharCode("TVOD")},
};
constexpr std::string_view kMP3Suffixes[] = {"mp3", "mp2"};
constexpr std::string_view kMP3Mime[] = {"audio/mpeg", "audio/mp2"};
constexpr std::string_view kMP3Renamed[] = {"mp3", "mp2"};

// The creator, not the type, marks protected files and audiobooks.
constexpr amdHFSCodeRule kAACCodes[] = {{fourCharCode("M4A "), 0}};
constexpr std::string_view kAACSuffixes[] = {"m4a", "aac"};
constexpr std::string_view kAACMime[] = {"audio/mp4", "audio/aac"};
constexpr std::string_view kAACRenamed[] = {"m4a", "m4b", "m4p", "m4r", "mp4", "aac"};

constexpr amdHFSCodeRule kProtectedCodes[] = {{0, fourCharCode("M4P ")}, {0, fourCharCode("M4B ")}};
constexpr std::string_view kProtectedSuffixes[] = {"m4b", "m4p", "m4r"};
constexpr std::string_view kProtectedMime[] = {"audio/x-m4b", "audio/x-m4r"};
constexpr std::string_view kProtectedRenamed[] = {"m4p", "m4a", "m4b", "m4r", "mp4", "aac"};

constexpr amdHFSCodeRule kAIFFCodes[] = {{fourCharCode("AIFF"), 0}, {fourCharCode("AIFC"), 0}};
constexpr std::string_view kAIFFSuffixes[] = {"aiff", "aif", "aifc"};
constexpr std::string_view kAIFFMime[] = {"audio/x-aiff", "audio/x-aifc"};
constexpr std::string_view kAIFFRenamed[] = {"aiff", "aifc"};

constexpr amdHFSCodeRule kWAVECodes[] = {{fourCharCode("WAVE"), 0}};
constexpr std::string_view kWAVESuffixes[] = {"wave", "wav"};
constexpr std::string_view kWAVEMime[] = {"audio/x-wav"};
constexpr std::string_view kWAVERenamed[] = {"wav", "wave"};

constexpr std::string_view kFLACSuffixes[] = {"flac"};
// audio/x-flac is only an alias of audio/flac, which desktop files do not match.
constexpr std::string_view kFLACMime[] = {"audio/flac"};

// One reader for every Ogg codec: the name gives Vorbis, Opus or Speex, and the reader's record
// tells the codec it found (contentType), which may be FLAC, or Opus or Speex behind ".ogg".
constexpr std::string_view kOggVorbisSuffixes[] = {"ogg", "oga"};
constexpr std::string_view kOggVorbisMime[] = {"audio/ogg", "audio/x-vorbis+ogg"};
constexpr std::string_view kOggRenamed[] = {"ogg", "oga"};
constexpr std::string_view kOpusSuffixes[] = {"opus"};
constexpr std::string_view kOpusMime[] = {"audio/x-opus+ogg"};
constexpr std::string_view kOpusRenamed[] = {"opus", "ogg", "oga"};
constexpr std::string_view kOggFLACMime[] = {"audio/x-flac+ogg"};
constexpr std::string_view kSpeexSuffixes[] = {"spx"};
constexpr std::string_view kSpeexMime[] = {"audio/x-speex", "audio/x-speex+ogg"};
constexpr std::string_view kSpeexRenamed[] = {"spx", "ogg", "oga"};
constexpr std::string_view kOggFLACRenamed[] = {"oga", "ogg"};

constexpr std::string_view kDSFSuffixes[] = {"dsf"};
constexpr std::string_view kDSFMime[] = {"audio/x-dsf"};
constexpr std::string_view kDFFSuffixes[] = {"dff"};
constexpr std::string_view kDFFMime[] = {"audio/x-dff"};
constexpr amdTagKind kDFFKinds[] = {{amdTagDsdiffText, "DSDIFF text", "dsdiff-text"}};
constexpr std::string_view kWavPackSuffixes[] = {"wv"};
constexpr std::string_view kWavPackMime[] = {"audio/x-wavpack"};
constexpr std::string_view kTTASuffixes[] = {"tta"};
constexpr std::string_view kTTAMime[] = {"audio/x-tta"};
constexpr std::string_view kMonkeysAudioSuffixes[] = {"ape"};
constexpr std::string_view kMonkeysAudioMime[] = {"audio/x-ape"};
// shared-mime-info names no type for TAK either.
constexpr std::string_view kTAKSuffixes[] = {"tak"};
constexpr std::string_view kMusepackSuffixes[] = {"mpc", "mp+"};
constexpr std::string_view kMusepackMime[] = {"audio/x-musepack"};
// shared-mime-info names no type for CAF, so no desktop file can offer one.
constexpr std::string_view kCAFSuffixes[] = {"caf"};
constexpr amdTagKind kCAFKinds[] = {{amdTagCafInfo, "CAF info", "caf-info"}};
constexpr std::string_view kASFSuffixes[] = {"wma", "asf"};
constexpr std::string_view kASFMime[] = {"audio/x-ms-wma", "application/vnd.ms-asf"};
constexpr amdTagKind kASFKinds[] = {{amdTagAsf, "ASF", "asf"}};
// One reader for both: the DocType, not the name, tells WebM from Matroska (contentType).
constexpr std::string_view kMatroskaSuffixes[] = {"mka", "mkv"};
constexpr std::string_view kMatroskaMime[] = {"audio/x-matroska", "video/x-matroska"};
constexpr std::string_view kWebMSuffixes[] = {"webm"};
constexpr std::string_view kWebMMime[] = {"audio/webm", "video/webm"};
constexpr amdTagKind kMatroskaKinds[] = {{amdTagMatroska, "Matroska", "matroska"}};

const amdFormat kBuiltInFormats[] = {
    // Most files of a library are MPEG audio: their names alone class them, with no attribute read.
    {amdFileTypeMP3, "mp3", "mp3", mpegGetFileInfo, kMP3Codes, kMP3Suffixes, kMP3Mime, kMP3Renamed, kMP3Kinds,
        /*nameDecides=*/true, /*fillsMpegPart=*/true},
    {amdFileTypeAAC, "aac", "aac", aacGetFileInfo, kAACCodes, kAACSuffixes, kAACMime, kAACRenamed, kMP4Kinds},
    {amdFileTypeProtectedAAC, "protected-aac", "aac", aacGetFileInfo, kProtectedCodes, kProtectedSuffixes,
        kProtectedMime, kProtectedRenamed, {}},
    {amdFileTypeAIFF, "aiff", "aiff", aiffGetFileInfo, kAIFFCodes, kAIFFSuffixes, kAIFFMime, kAIFFRenamed, kAiffKinds},
    {amdFileTypeWAVE, "wave", "wave", waveGetFileInfo, kWAVECodes, kWAVESuffixes, kWAVEMime, kWAVERenamed, kRiffKinds},
    {amdFileTypeFLAC, "flac", "flac", flacGetFileInfo, {}, kFLACSuffixes, kFLACMime, kFLACSuffixes, kVorbisKinds},
    {amdFileTypeOggVorbis, "ogg-vorbis", "ogg", oggGetFileInfo, {}, kOggVorbisSuffixes, kOggVorbisMime, kOggRenamed,
        {}},
    {amdFileTypeOpus, "opus", "ogg", oggGetFileInfo, {}, kOpusSuffixes, kOpusMime, kOpusRenamed, {}},
    {amdFileTypeOggFLAC, "ogg-flac", "ogg", oggGetFileInfo, {}, {}, kOggFLACMime, kOggFLACRenamed, {}},
    {amdFileTypeSpeex, "speex", "ogg", oggGetFileInfo, {}, kSpeexSuffixes, kSpeexMime, kSpeexRenamed, {}},
    {amdFileTypeDSF, "dsf", "dsf", dsfGetFileInfo, {}, kDSFSuffixes, kDSFMime, kDSFSuffixes, {}},
    {amdFileTypeDFF, "dff", "dff", dffGetFileInfo, {}, kDFFSuffixes, kDFFMime, kDFFSuffixes, kDFFKinds},
    {amdFileTypeWavPack, "wavpack", "wavpack", wavpackGetFileInfo, {}, kWavPackSuffixes, kWavPackMime, kWavPackSuffixes,
        {}},
    {amdFileTypeTTA, "tta", "tta", ttaGetFileInfo, {}, kTTASuffixes, kTTAMime, kTTASuffixes, {}},
    {amdFileTypeMonkeysAudio, "ape", "ape", monkeysAudioGetFileInfo, {}, kMonkeysAudioSuffixes, kMonkeysAudioMime,
        kMonkeysAudioSuffixes, {}},
    {amdFileTypeMusepack, "musepack", "musepack", musepackGetFileInfo, {}, kMusepackSuffixes, kMusepackMime,
        kMusepackSuffixes, {}},
    {amdFileTypeTAK, "tak", "tak", takGetFileInfo, {}, kTAKSuffixes, {}, kTAKSuffixes, {}},
    {amdFileTypeCAF, "caf", "caf", cafGetFileInfo, {}, kCAFSuffixes, {}, kCAFSuffixes, kCAFKinds},
    {amdFileTypeASF, "asf", "asf", asfGetFileInfo, {}, kASFSuffixes, kASFMime, kASFSuffixes, kASFKinds},
    {amdFileTypeMatroska, "matroska", "matroska", matroskaGetFileInfo, {}, kMatroskaSuffixes, kMatroskaMime,
        kMatroskaSuffixes, kMatroskaKinds},
    {amdFileTypeWebM, "webm", "matroska", matroskaGetFileInfo, {}, kWebMSuffixes, kWebMMime, kWebMSuffixes, {}},
};

thread_local const std::vector<amdFormat>* tExtraFormats = nullptr;

// A name's ending behind its last dot, in lower case when it is ASCII: the suffix tests of a type
// test compare it as it is. An ending of other characters goes through the string layer, whose
// case folding decides.
class NameEnding {
public:
    explicit NameEnding(const NMBStringRef& name) : name_(name)
    {
        const std::u16string_view units = name.view();
        const size_t dot = units.rfind(u'.');
        if (dot == std::u16string_view::npos) {
            ascii_ = true;  // no suffix can match
            return;
        }
        const std::u16string_view ending = units.substr(dot + 1);
        if (ending.size() > kLongestSuffix) {
            ascii_ = std::all_of(ending.begin(), ending.end(), [](char16_t unit) { return unit < 0x80; });
            return;
        }
        for (const char16_t unit : ending) {
            if (unit >= 0x80) return;
            lower_[size_++] = static_cast<char>(unit >= 'A' && unit <= 'Z' ? unit - 'A' + 'a' : unit);
        }
        ascii_ = true;
        fits_ = true;
    }

    bool is(std::string_view suffix) const
    {
        if (suffix.size() > kLongestSuffix) return false;
        if (ascii_) return fits_ && std::string_view(lower_, size_) == suffix;
        char ending[kLongestSuffix + 2] = {'.'};
        std::memcpy(ending + 1, suffix.data(), suffix.size());
        return NMBStringEndsWithCString(name_, ending, kIgnoreCase);
    }

private:
    const NMBStringRef& name_;
    char lower_[kLongestSuffix] = {};
    size_t size_ = 0;
    bool ascii_ = false;  // the ending is ASCII, so that lower_ decides
    bool fits_ = false;   // ... and no longer than the longest suffix
};

bool holds(const amdHFSCodeRule& rule, HFSCodes codes)
{
    return (rule.type == 0 || rule.type == codes.type) && (rule.creator == 0 || rule.creator == codes.creator);
}

// The rows of the reader whose rows start at first.
std::span<const amdFormat> readerRows(std::span<const amdFormat> rows, size_t first)
{
    size_t end = first + 1;
    while (end < rows.size() && rows[end].readerName == rows[first].readerName) ++end;
    return rows.subspan(first, end - first);
}

// The names of rows that decide by name were tried before the walk and are not tried again.
int16_t readerTest(std::span<const amdFormat> rows, const NameEnding& name, HFSCodes codes)
{
    for (const amdFormat& row : rows)
        for (const amdHFSCodeRule& rule : row.codes)
            if (holds(rule, codes)) return row.fileType;
    for (const amdFormat& row : rows)
        if (!row.nameDecides)
            for (std::string_view suffix : row.suffixes)
                if (name.is(suffix)) return row.fileType;
    return amdFileTypeNone;
}

int16_t typeByDecidingName(const NameEnding& name)
{
    for (const amdFormat& row : amdFormats())
        if (row.nameDecides)
            for (std::string_view suffix : row.suffixes)
                if (name.is(suffix)) return row.fileType;
    return amdFileTypeNone;
}

}  // namespace

std::span<const amdFormat> amdFormats() noexcept
{
    if (tExtraFormats != nullptr) return *tExtraFormats;
    return kBuiltInFormats;
}

const amdFormat* amdFormatOfType(int16_t fileType) noexcept
{
    if (fileType == amdFileTypeNone) return nullptr;
    for (const amdFormat& row : amdFormats())
        if (row.fileType == fileType) return &row;
    return nullptr;
}

const amdFormat* amdFormatOfReader(std::string_view readerName) noexcept
{
    for (const amdFormat& row : amdFormats())
        if (row.readerName == readerName) return &row;
    return nullptr;
}

const amdTagKind* amdTagKindOf(uint16_t tagCode) noexcept
{
    if (tagCode == amdTagNone) return nullptr;
    for (const amdFormat& row : amdFormats())
        for (const amdTagKind& kind : row.tagKinds)
            if (kind.code == tagCode) return &kind;
    return nullptr;
}

int16_t amdFileTypeForNameAndCodes(const NMBStringRef& name, HFSCodes codes) noexcept
{
    const NameEnding ending(name);
    if (const int16_t byName = typeByDecidingName(ending); byName != amdFileTypeNone) return byName;
    const std::span<const amdFormat> rows = amdFormats();
    for (size_t first = 0; first < rows.size();) {
        const std::span<const amdFormat> reader = readerRows(rows, first);
        if (const int16_t type = readerTest(reader, ending, codes); type != amdFileTypeNone) return type;
        first += reader.size();
    }
    return amdFileTypeNone;
}

int16_t amdFileTypeByDecidingName(const NMBStringRef& name) noexcept { return typeByDecidingName(NameEnding(name)); }

std::string_view amdRenameSuffix(const NMBStringRef& fileName, int16_t fileType) noexcept
{
    const amdFormat* row = amdFormatOfType(fileType);
    if (row == nullptr || row->renameSuffixes.empty()) return {};
    const NameEnding ending(fileName);
    for (std::string_view suffix : row->renameSuffixes)
        if (ending.is(suffix)) return suffix;
    return row->renameSuffixes.front();
}

ScopedExtraFormat::ScopedExtraFormat(const amdFormat& row)
    : rows_(amdFormats().begin(), amdFormats().end()), previous_(tExtraFormats)
{
    rows_.push_back(row);
    tExtraFormats = &rows_;
}

ScopedExtraFormat::~ScopedExtraFormat() { tExtraFormats = previous_; }
