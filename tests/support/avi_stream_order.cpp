// Reorders the two streams of a small AVI file, so that tests can have audio before video:
// avimux always writes its video stream first.
//
// The stream headers (LIST strl) swap places and every chunk id "00xx"/"01xx" in the movie
// data and the index swaps its stream number. OpenDML indexes are not handled (write with
// avimux bigfile=false).
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "movie_maker.h"

namespace {

using Bytes = std::vector<char>;

uint32_t U32(const Bytes& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;  // little-endian host
}

bool Is(const Bytes& b, size_t at, const char* four) { return std::memcmp(&b[at], four, 4) == 0; }

void SwapStreamNumber(Bytes& b, size_t at) {
    if (b[at] == '0' && b[at + 1] == '0')
        b[at + 1] = '1';
    else if (b[at] == '0' && b[at + 1] == '1')
        b[at + 1] = '0';
}

size_t Next(const Bytes& b, size_t at) {
    uint32_t size = U32(b, at + 4);
    return at + 8 + size + (size & 1);
}

/// Swaps the first two LIST strl blocks inside hdrl, which avimux writes side by side.
bool SwapStreamHeaders(Bytes& b, size_t hdrl, size_t hdrl_end) {
    std::vector<size_t> strl;
    for (size_t at = hdrl + 12; at + 12 <= hdrl_end; at = Next(b, at))
        if (Is(b, at, "LIST") && Is(b, at + 8, "strl")) strl.push_back(at);
    if (strl.size() != 2 || Next(b, strl[0]) != strl[1]) return false;
    Bytes first(b.begin() + strl[0], b.begin() + strl[1]);
    Bytes second(b.begin() + strl[1], b.begin() + Next(b, strl[1]));
    std::copy(second.begin(), second.end(), b.begin() + strl[0]);
    std::copy(first.begin(), first.end(), b.begin() + strl[0] + second.size());
    return true;
}

void SwapMovieChunks(Bytes& b, size_t begin, size_t end) {
    for (size_t at = begin; at + 8 <= end; at = Next(b, at)) {
        if (Is(b, at, "LIST"))
            SwapMovieChunks(b, at + 12, Next(b, at));
        else
            SwapStreamNumber(b, at);
    }
}

}  // namespace

bool PutSecondAviStreamFirst(const std::string& path) {
    Bytes b;
    {
        std::ifstream in(path, std::ios::binary);
        b.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (b.size() < 12 || !Is(b, 0, "RIFF") || !Is(b, 8, "AVI ")) return false;
    bool swapped = false;
    for (size_t at = 12; at + 8 <= b.size() && Next(b, at) <= b.size(); at = Next(b, at)) {
        if (Is(b, at, "LIST") && Is(b, at + 8, "hdrl")) {
            swapped = SwapStreamHeaders(b, at, Next(b, at));
        } else if (Is(b, at, "LIST") && Is(b, at + 8, "movi")) {
            SwapMovieChunks(b, at + 12, Next(b, at));
        } else if (Is(b, at, "idx1")) {
            for (size_t e = at + 8; e + 16 <= Next(b, at); e += 16) SwapStreamNumber(b, e);
        }
    }
    if (!swapped) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(b.data(), std::streamsize(b.size()));
    return bool(out.flush());
}
