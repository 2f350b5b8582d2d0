// The search for a wanted line with SSE2, which every x86-64 machine has.
//
// Sixteen bytes are tested at once, each against the byte before it: a byte
// is a candidate when the one before is an LF and the byte passes a vector
// test that takes every wanted byte and few others. Four vectors stand in
// one step of 64 bytes, so that a block of lines nobody wants costs a few
// instructions a line. A candidate that is not wanted after all is rare:
// the exact test rejects it and the search goes on after it.
//
// The vector test is the cheapest one that holds the set:
//   - bytes that differ only in a few bits (a drive's two letters and '@'
//     differ in three for drive C) are one compare under a mask, which also
//     takes the few bytes between them ('A', 'B', 'a', 'b' and '`' for C);
//   - other bytes are compared case-folded (20h set), one compare for each
//     distinct folded byte;
//   - any letter is one range test on the folded byte, 60h to 7Ah, which
//     also takes '@' and '`'.

#include <emmintrin.h>

#include "platform/line_search.h"

namespace {

constexpr long kVectorBytes = 16;
constexpr long kStepBytes = 4 * kVectorBytes;
constexpr char kCaseBit = 0x20;
constexpr char kFoldedLow = 0x60;
constexpr char kFoldedHigh = 0x7a;
// The most bits in which the bytes of a set may differ for the masked
// compare: it then takes at most 2^3 bytes.
constexpr int kMaskedBitsMost = 3;

bool folded_letter(char folded) { return folded >= kFoldedLow && folded <= kFoldedHigh; }

// Which vector test a set takes; the folded tests with a count of compares.
enum TestKind { kMasked, kFolded, kLettersFolded };

// The vectors a set's test compares with.
struct Wanted {
    TestKind Kind;
    __m128i Mask, Masked;  // kMasked: the bytes whose bits outside the mask are these
    __m128i Folded[3];     // the distinct folded bytes, those of the letters' range left out
    int Count = 0;

    explicit Wanted(const PlatformLineStarts* s) {
        unsigned differ = 0;
        for (char b : s->Bytes) differ |= static_cast<uint8_t>(b ^ s->Bytes[0]);
        Mask = _mm_set1_epi8(static_cast<char>(~differ));
        Masked = _mm_set1_epi8(static_cast<char>(s->Bytes[0] & ~differ));
        bool letters = s->Letters != 0;
        Kind = letters ? kLettersFolded : __builtin_popcount(differ) <= kMaskedBitsMost ? kMasked : kFolded;
        char seen[3];
        for (char b : s->Bytes) {
            char f = static_cast<char>(b | kCaseBit);
            bool known = letters && folded_letter(f);
            for (int i = 0; i < Count; ++i) known = known || seen[i] == f;
            if (known) continue;
            seen[Count] = f;
            Folded[Count++] = _mm_set1_epi8(f);
        }
    }
};

__m128i load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The bytes of v that the test takes, as 0xFF; the others 0.
template <TestKind kKind, int kCount>
__m128i wanted_bytes(__m128i v, const Wanted& w) {
    if (kKind == kMasked) return _mm_cmpeq_epi8(_mm_and_si128(v, w.Mask), w.Masked);
    __m128i f = _mm_or_si128(v, _mm_set1_epi8(kCaseBit));
    __m128i m = _mm_setzero_si128();
    if (kKind == kLettersFolded) {
        // Moved so that the range becomes the lowest signed bytes.
        __m128i moved = _mm_add_epi8(f, _mm_set1_epi8(static_cast<char>(0x80 - kFoldedLow)));
        m = _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + kFoldedHigh - kFoldedLow + 1)));
    }
    for (int i = 0; i < kCount; ++i) m = _mm_or_si128(m, _mm_cmpeq_epi8(f, w.Folded[i]));
    return m;
}

// The candidates among the 16 bytes at p. REQUIRES: p[-1] is readable.
template <TestKind kKind, int kCount>
__m128i candidates(const char* p, const Wanted& w) {
    __m128i after_lf = _mm_cmpeq_epi8(load(p - 1), _mm_set1_epi8('\n'));
    return _mm_and_si128(after_lf, wanted_bytes<kKind, kCount>(load(p), w));
}

// The first candidate among [p, end), or null. The last bytes, fewer than a
// vector, are tested exactly. REQUIRES: p[-1] is readable.
template <TestKind kKind, int kCount>
const char* find_candidate(const char* p, const char* end, const Wanted& w, const PlatformLineStarts* starts) {
    while (end - p >= kStepBytes) {
        __m128i c0 = candidates<kKind, kCount>(p, w);
        __m128i c1 = candidates<kKind, kCount>(p + kVectorBytes, w);
        __m128i c2 = candidates<kKind, kCount>(p + 2 * kVectorBytes, w);
        __m128i c3 = candidates<kKind, kCount>(p + 3 * kVectorBytes, w);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(c0, c1), _mm_or_si128(c2, c3))) != 0) {
            uint64_t mask = static_cast<uint64_t>(_mm_movemask_epi8(c0) & 0xFFFF) |
                            static_cast<uint64_t>(_mm_movemask_epi8(c1) & 0xFFFF) << 16 |
                            static_cast<uint64_t>(_mm_movemask_epi8(c2) & 0xFFFF) << 32 |
                            static_cast<uint64_t>(_mm_movemask_epi8(c3) & 0xFFFF) << 48;
            return p + __builtin_ctzll(mask);
        }
        p += kStepBytes;
    }
    while (end - p >= kVectorBytes) {
        int mask = _mm_movemask_epi8(candidates<kKind, kCount>(p, w));
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += kVectorBytes;
    }
    for (; p < end; ++p) {
        if (p[-1] == '\n' && line_starts_take(starts, *p)) return p;
    }
    return nullptr;
}

using FindCandidate = const char* (*)(const char*, const char*, const Wanted&, const PlatformLineStarts*);

// The search for a set's test, and for the folded ones its count of compares.
FindCandidate search_for(const Wanted& w) {
    constexpr FindCandidate kFoldedSearch[] = {find_candidate<kFolded, 0>, find_candidate<kFolded, 1>,
                                               find_candidate<kFolded, 2>, find_candidate<kFolded, 3>};
    constexpr FindCandidate kLettersSearch[] = {find_candidate<kLettersFolded, 0>, find_candidate<kLettersFolded, 1>,
                                                find_candidate<kLettersFolded, 2>, find_candidate<kLettersFolded, 3>};
    if (w.Kind == kMasked) return find_candidate<kMasked, 0>;
    return w.Kind == kLettersFolded ? kLettersSearch[w.Count] : kFoldedSearch[w.Count];
}

}  // namespace

const char* line_search_find(const char* from, const char* end, bool at_line_start,
                             const PlatformLineStarts* starts) {
    if (from >= end) return nullptr;
    if (at_line_start && line_starts_take(starts, *from)) return from;
    const Wanted w(starts);
    FindCandidate find = search_for(w);
    // Every later byte has the one before it in the block.
    for (const char* p = from + 1;;) {
        const char* candidate = find(p, end, w, starts);
        if (candidate == nullptr || line_starts_take(starts, *candidate)) return candidate;
        p = candidate + 1;
    }
}
