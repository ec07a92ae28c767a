#pragma once
// The atom tree of an MPEG-4 file: one decode of an atom's header and size, spans that keep every
// walk inside its parent, and the lookup of a child or of a path of children.

#include "foundation/carbonStandIns.h"
#include "metadata/readCache.h"

#include <cstdint>
#include <initializer_list>

inline constexpr uint32_t kAtomHeaderLength = 8;
inline constexpr uint32_t kLargeAtomHeaderLength = 16;  // the header and the 64-bit size behind it
// Well-formed files hold a handful of atoms on each level; a chain longer than this is not one.
inline constexpr uint32_t kMaxAtomsPerSearch = 1 << 16;

// An atom header as two words, size first; in file order until aacSwapAtom turns it to host order.
struct QTAtomHeader {
    uint32_t size = 0;
    uint32_t type = 0;
};

void aacSwapAtom(QTAtomHeader* header) noexcept;

// Where an atom lies. Its body starts behind the header; it ends at its size, or at the limit of
// the search when its size runs past it or is 0 (an atom that runs to the end).
struct AtomSpan {
    uint64_t start = 0;
    uint64_t body = 0;
    uint64_t end = 0;
};

// The 8-byte header at position, in host order.
OSErr aacReadAtomHeader(readCache* cache, uint64_t position, QTAtomHeader* header) noexcept;

// The size of the atom at position and the length of its header: the 64-bit size behind the
// header when the size field is 1, else the size field (0 stays 0: the atom runs to the end).
OSErr aacAtomSize(
    readCache* cache, uint64_t position, const QTAtomHeader& header, uint64_t* size, uint32_t* headerLength) noexcept;

// The span of the atom at start whose header was read; false when it cannot hold its own header
// or starts too close to the limit to hold one.
bool aacSpanOfAtom(
    readCache* cache, uint64_t start, const QTAtomHeader& header, uint64_t limit, AtomSpan* span) noexcept;

// The header and span of the atom at start, which must begin before limit.
bool aacAtomAt(readCache* cache, uint64_t start, uint64_t limit, QTAtomHeader* header, AtomSpan* span) noexcept;

// Looks for an atom of the type among the atoms that follow each other from *position on, up to
// limit. 0 when found (*position is its start, *header its header), -1 when not, or a read's code.
OSErr findQTAtom(uint32_t type, uint64_t* position, uint64_t limit, readCache* cache, QTAtomHeader* header) noexcept;

// The first child of the type among the atoms of parent's body.
bool aacFindChild(readCache* cache, const AtomSpan& parent, uint32_t type, AtomSpan* child) noexcept;

// Each type a child of the one before, from parent down; 'meta' keeps its children behind its
// version and flags.
bool aacFindPath(
    readCache* cache, const AtomSpan& parent, std::initializer_list<uint32_t> path, AtomSpan* found) noexcept;

// Count bytes of a span's body at offset; false when they lie outside the span or the read fails.
bool aacReadInSpan(readCache* cache, const AtomSpan& span, uint64_t offset, uint32_t count, uint8_t* bytes) noexcept;
