// The search for a wanted line with SSE2, which every x86-64 machine has.
//
// Sixteen bytes are tested at once, each against the byte before it: a byte
// is a hit when the one before is an LF and it is a first byte the reader
// wants. Four such tests stand in one step of 64 bytes, so that a block of
// lines nobody wants costs a few instructions a line.

#include <emmintrin.h>

#include "platform/line_search.h"

namespace {

constexpr long kVectorBytes = 16;
constexpr long kStepVectors = 4;
constexpr long kStepBytes = kStepVectors * kVectorBytes;

// The wanted first bytes, as vectors. A letter is found by its case folded
// (20h set) and moved so that 'a' to 'z' become the 26 lowest signed bytes.
struct Wanted {
    __m128i Byte0, Byte1, Byte2;
    __m128i CaseBit, LetterShift, LetterBelow, Lf;

    explicit Wanted(const PlatformLineStarts* s)
        : Byte0(_mm_set1_epi8(s->Bytes[0])),
          Byte1(_mm_set1_epi8(s->Bytes[1])),
          Byte2(_mm_set1_epi8(s->Bytes[2])),
          CaseBit(_mm_set1_epi8(0x20)),
          LetterShift(_mm_set1_epi8(static_cast<char>(0x80 - 'a'))),
          LetterBelow(_mm_set1_epi8(static_cast<char>(-128 + 26))),
          Lf(_mm_set1_epi8('\n')) {}
};

__m128i load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The bytes of v that starts takes, as 0xFF; the others 0.
template <bool kLetters>
__m128i wanted_bytes(__m128i v, const Wanted& w) {
    __m128i m = _mm_or_si128(_mm_cmpeq_epi8(v, w.Byte0), _mm_or_si128(_mm_cmpeq_epi8(v, w.Byte1),
                                                                     _mm_cmpeq_epi8(v, w.Byte2)));
    if (kLetters) {
        __m128i moved = _mm_add_epi8(_mm_or_si128(v, w.CaseBit), w.LetterShift);
        m = _mm_or_si128(m, _mm_cmplt_epi8(moved, w.LetterBelow));
    }
    return m;
}

// The hits among the 16 bytes at p. REQUIRES: p[-1] is readable.
template <bool kLetters>
__m128i hits(const char* p, const Wanted& w) {
    return _mm_and_si128(_mm_cmpeq_epi8(load(p - 1), w.Lf), wanted_bytes<kLetters>(load(p), w));
}

// The first hit among [p, end). REQUIRES: p[-1] is readable.
template <bool kLetters>
const char* find_after_first(const char* p, const char* end, const PlatformLineStarts* starts) {
    const Wanted w(starts);
    while (end - p >= kStepBytes) {
        __m128i h0 = hits<kLetters>(p, w);
        __m128i h1 = hits<kLetters>(p + kVectorBytes, w);
        __m128i h2 = hits<kLetters>(p + 2 * kVectorBytes, w);
        __m128i h3 = hits<kLetters>(p + 3 * kVectorBytes, w);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3))) != 0) {
            uint64_t mask = static_cast<uint64_t>(_mm_movemask_epi8(h0) & 0xFFFF) |
                            static_cast<uint64_t>(_mm_movemask_epi8(h1) & 0xFFFF) << 16 |
                            static_cast<uint64_t>(_mm_movemask_epi8(h2) & 0xFFFF) << 32 |
                            static_cast<uint64_t>(_mm_movemask_epi8(h3) & 0xFFFF) << 48;
            return p + __builtin_ctzll(mask);
        }
        p += kStepBytes;
    }
    while (end - p >= kVectorBytes) {
        int mask = _mm_movemask_epi8(hits<kLetters>(p, w));
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += kVectorBytes;
    }
    for (; p < end; ++p) {
        if (p[-1] == '\n' && line_starts_take(starts, *p)) return p;
    }
    return nullptr;
}

}  // namespace

const char* line_search_find(const char* from, const char* end, bool at_line_start,
                             const PlatformLineStarts* starts) {
    if (from >= end) return nullptr;
    if (at_line_start && line_starts_take(starts, *from)) return from;
    // Every later byte has the one before it in the block.
    if (starts->Letters != 0) return find_after_first<true>(from + 1, end, starts);
    return find_after_first<false>(from + 1, end, starts);
}
