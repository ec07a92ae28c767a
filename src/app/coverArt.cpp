#include "app/coverArt.h"

#include <limits>

QImage amdGetCoverArt(const audioRecord& record)
{
    if (!record.cover.bytes || record.cover.bytes->empty()) return {};
    const std::vector<uint8_t>& bytes = *record.cover.bytes;
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return {};
    return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
}
