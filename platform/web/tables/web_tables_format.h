#pragma once
#include <cstdint>

// The tables the native build writes for the web build (make_web_tables) and
// the web build reads.
//
// codepage-NNN.bin, little-endian u32 words after the magic:
//   code page; 256 words for the single bytes (a code point, kNoChar, or
//   kLeadByte); 256 words per lead byte, in byte order, for the pairs it
//   starts (a code point, kNoChar, or kBadPairTaken: the converter reports the
//   pair as unreadable after it has read both bytes); 65536 words for the basic plane's code
//   points (kNoChar, or the byte count << 16 | second byte << 8 | first byte).
inline constexpr char kCodepageMagic[] = "VCPT0001";
inline constexpr uint32_t kNoChar = 0xFFFFFFFF;
inline constexpr uint32_t kLeadByte = 0xFFFFFFFE;
inline constexpr uint32_t kBadPairTaken = 0xFFFFFFFD;
inline constexpr int kTableCodepages[] = {932, 936, 949, 950, 1252};

// fonts.catalog: lines of tab-separated fields.
//   weights W0 .. W1000          fontconfig's weight for each OpenType weight
//   font FILE INDEX WEIGHT SLANT SPACING OUTLINE L...  one face; L: FcLangResult
//                                per language of kCatalogLangs
//   listed WIDTH                 the face list's width of the face above
//                                (ListedWidthOfFile)
//   family NAME LANG             a family name of the face above, in order
//   sort GENERIC LANG WEIGHT ITALIC MONO I...  the faces (by font line number)
//                                in the order fontconfig sorts them for a slot
//                                without a named face
inline constexpr char kCatalogMagic[] = "vomarin-font-catalog 1";
inline constexpr const char* kCatalogLangs[] = {"ja", "ko", "zh-cn", "zh-tw", "en"};
inline constexpr const char* kCatalogGenerics[] = {"serif", "sans-serif", "monospace", "cursive",
                                                   "fantasy"};
