/*
 * Implements a 16-round Feistel block cipher in the DES layout. DesSetKey expands an 8-byte key
 * into 16 round keys stored in a DesKeySchedule, and DesEncryptEcb then encrypts each whole 8-byte
 * block on its own with that schedule, so the schedule must be set first. Every bit rearrangement
 * goes through Permute, driven by the tables below. Bytes are packed big-endian, so the first byte
 * is the most significant. BytesToHexUpper renders bytes as uppercase hex text.
 */
#include "commonlib/logger/report/DesCipher.h"

namespace {

// Bit positions count from 1 at the most significant bit of the input word.
const unsigned char kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

const unsigned char kFinalPermutation[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

const unsigned char kExpansion[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

const unsigned char kRoundPermutation[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

const unsigned char kPermutedChoice1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

const unsigned char kPermutedChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
    26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
    51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

const unsigned char kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

const unsigned char kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,
     0,  15, 7,  4, 14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3, 8,
     4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,
     15, 12, 8,  2, 4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6, 13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10,
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0, 1,  10, 6,  9, 11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15,
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6, 7,  12, 0,  5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
     13, 7,  0,  9,  3, 4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
     1,  10, 13, 0,  6, 9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15,
     13, 8,  11, 5, 6,  15, 0,  3,  4,  7, 2, 12, 1,  10, 14, 9,
     10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3, 14, 5,  2,  8,  4,
     3,  15, 0,  6, 10, 1,  13, 8,  9,  4, 5, 11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9, 8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14,
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
     10, 15, 4,  2,  7, 12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
     4,  3,  2,  12, 9, 5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6, 1,
     13, 0,  11, 7,  4,  9, 1,  10, 14, 3,  5, 12, 2,  15, 8, 6,
     1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6, 8,  0,  5,  9, 2,
     6,  11, 13, 8,  1,  4, 10, 7,  9,  5,  0, 15, 14, 2,  3, 12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
     1,  15, 13, 8, 10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
     2,  1,  14, 7, 4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Builds outputBits bits, most significant first: output bit i is input bit table[i], counted from
// 1 at the top of an inputBits-wide word. For example, with inputBits 32 an entry of 1 shifts by
// 31 and an entry of 32 shifts by 0, which picks the lowest bit. Each entry must lie in
// 1..inputBits to keep the shift in range.
uint64_t Permute(uint64_t input, int inputBits, const unsigned char* table, int outputBits) {
  uint64_t out = 0;
  for (int i = 0; i < outputBits; ++i) out = (out << 1) | ((input >> (inputBits - table[i])) & 1);
  return out;
}

uint32_t Rotate28(uint32_t half, int count) {
  // Rotates left inside a 28-bit half; the mask drops bits pushed past bit 27. For example,
  // 0x8000000 rotated by 1 gives 1.
  return ((half << count) | (half >> (28 - count))) & 0x0FFFFFFF;
}

// Expands the 32-bit half to 48 bits and XORs in the round key. It then feeds eight 6-bit groups
// through the eight boxes and joins their eight 4-bit results into 32 bits, which are permuted
// once more.
uint32_t RoundFunction(uint32_t right, uint64_t roundKey) {
  uint64_t x = Permute(right, 32, kExpansion, 48) ^ roundKey;
  uint32_t s = 0;
  for (int box = 0; box < 8; ++box) {
    // Box 0 takes bits 47..42 (shift 42) and box 7 takes bits 5..0 (shift 0).
    unsigned six = static_cast<unsigned>(x >> (42 - 6 * box)) & 0x3F;
    // The group's outer bits pick the row and its middle four bits pick the column. For example,
    // six = 33 (binary 100001) gives row 2|1 = 3 and column 0, which is entry 48 of the box.
    unsigned row = ((six >> 4) & 2) | (six & 1);
    unsigned column = (six >> 1) & 0xF;
    s = (s << 4) | kSBoxes[box][row * 16 + column];
  }
  return static_cast<uint32_t>(Permute(s, 32, kRoundPermutation, 32));
}

}  // namespace

void DesSetKey(const unsigned char key[8], DesKeySchedule& schedule) {
  uint64_t k = 0;
  // Packs the key big-endian, then selects 56 of its 64 bits.
  for (int i = 0; i < 8; ++i) k = (k << 8) | key[i];
  uint64_t cd = Permute(k, 64, kPermutedChoice1, 56);
  // The upper 28 bits of the 56-bit selection form one half and the lower 28 bits form the other.
  uint32_t c = static_cast<uint32_t>(cd >> 28) & 0x0FFFFFFF;
  uint32_t d = static_cast<uint32_t>(cd) & 0x0FFFFFFF;
  // The rotations accumulate from round to round. kShifts sums to 28, so after round 16 both
  // halves are back where they started.
  for (int round = 0; round < 16; ++round) {
    c = Rotate28(c, kShifts[round]);
    d = Rotate28(d, kShifts[round]);
    uint64_t joined = (static_cast<uint64_t>(c) << 28) | d;
    schedule.roundKeys[round] = Permute(joined, 56, kPermutedChoice2, 48);
  }
}

void DesEncryptEcb(size_t length, const DesKeySchedule& schedule, const unsigned char* input,
                   unsigned char* output) {
  // Only whole 8-byte blocks are processed. The last length % 8 bytes are neither read nor
  // written, and a length below 8 does nothing. Each block is read completely before any byte of
  // it is written, so output may be the same buffer as input.
  for (size_t offset = 0; offset + 8 <= length; offset += 8) {
    uint64_t block = 0;
    for (int i = 0; i < 8; ++i) block = (block << 8) | input[offset + i];
    block = Permute(block, 64, kInitialPermutation, 64);
    uint32_t left = static_cast<uint32_t>(block >> 32);
    uint32_t right = static_cast<uint32_t>(block);
    // Each round XORs the left half with the round function of the right half, and the old right
    // half becomes the new left half.
    for (int round = 0; round < 16; ++round) {
      uint32_t next = left ^ RoundFunction(right, schedule.roundKeys[round]);
      left = right;
      right = next;
    }
    // The halves swap once more after the last round.
    block = (static_cast<uint64_t>(right) << 32) | left;
    block = Permute(block, 64, kFinalPermutation, 64);
    // Writes the block back big-endian, so the lowest byte goes to offset + 7.
    for (int i = 7; i >= 0; --i) {
      output[offset + i] = static_cast<unsigned char>(block);
      block >>= 8;
    }
  }
}

// The output must have room for 2 * count + 1 chars, including the terminator. A count of 0 yields
// an empty string.
void BytesToHexUpper(char* output, const unsigned char* bytes, size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < count; ++i) {
    output[2 * i] = kDigits[bytes[i] >> 4];
    output[2 * i + 1] = kDigits[bytes[i] & 0xF];
  }
  output[2 * count] = '\0';
}
