/*
 * Declares, with C linkage, what is needed to describe a wanted font and to list or sort the faces
 * that fit. A caller loads a configuration, fills a pattern with properties, runs the two
 * substitution calls on it and sorts; the set that comes back holds patterns whose values are read
 * with the Get functions.
 */
#pragma once
// The part of fontconfig's interface the glyph source uses, for the web build,
// which has no fontconfig: fontconfig_catalog.cpp answers it from the font
// catalog that the native build's fontconfig wrote (make_web_tables). The
// numbers are fontconfig's own, as the engine compares them.
#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char FcChar8;
typedef int FcBool;
#define FcFalse 0
#define FcTrue 1

// These five are only declared here, so callers can hold pointers to them but the layout stays
// private to the implementation.
typedef struct _FcPattern FcPattern;
typedef struct _FcConfig FcConfig;
typedef struct _FcObjectSet FcObjectSet;
typedef struct _FcLangSet FcLangSet;
typedef struct _FcCharSet FcCharSet;
// Callers walk fonts[0] to fonts[nfont - 1] themselves, so this layout is part of the contract.
typedef struct _FcFontSet {
    int nfont;
    int sfont;
    FcPattern** fonts;
} FcFontSet;

typedef enum _FcResult {
    FcResultMatch,
    FcResultNoMatch,
    FcResultTypeMismatch,
    FcResultNoId,
    FcResultOutOfMemory
} FcResult;
// Lower is closer. make_web_tables writes these numbers into the catalog, so renumbering them
// would change what a stored file means.
typedef enum _FcLangResult {
    FcLangEqual = 0,
    FcLangDifferentCountry = 1,
    FcLangDifferentTerritory = 1,
    FcLangDifferentLang = 2
} FcLangResult;
typedef enum _FcMatchKind { FcMatchPattern, FcMatchFont, FcMatchScan } FcMatchKind;

#define FC_FAMILY "family"
#define FC_FAMILYLANG "familylang"
#define FC_FILE "file"
#define FC_INDEX "index"
#define FC_WEIGHT "weight"
#define FC_SLANT "slant"
#define FC_SPACING "spacing"
#define FC_OUTLINE "outline"
#define FC_LANG "lang"

// Weights are on fontconfig's scale, not OpenType's: 400 there is 80 here, and 700 is 200.
#define FC_WEIGHT_THIN 0
#define FC_WEIGHT_REGULAR 80
#define FC_WEIGHT_DEMIBOLD 180
#define FC_WEIGHT_BOLD 200
#define FC_SLANT_ROMAN 0
#define FC_SLANT_ITALIC 100
#define FC_SLANT_OBLIQUE 110
#define FC_PROPORTIONAL 0
#define FC_DUAL 90
#define FC_MONO 100

FcBool FcInit(void);
FcConfig* FcInitLoadConfigAndFonts(void);
FcBool FcConfigAppFontAddDir(FcConfig* config, const FcChar8* dir);
void FcConfigDestroy(FcConfig* config);
FcBool FcConfigSubstitute(FcConfig* config, FcPattern* p, FcMatchKind kind);
void FcDefaultSubstitute(FcPattern* pattern);
int FcWeightFromOpenType(int ot_weight);

FcPattern* FcPatternCreate(void);
void FcPatternDestroy(FcPattern* p);
FcBool FcPatternAddString(FcPattern* p, const char* object, const FcChar8* s);
FcBool FcPatternAddInteger(FcPattern* p, const char* object, int i);
FcBool FcPatternAddBool(FcPattern* p, const char* object, FcBool b);
// A property can hold several values; n, from 0, picks one.
FcResult FcPatternGetString(const FcPattern* p, const char* object, int n, FcChar8** s);
FcResult FcPatternGetInteger(const FcPattern* p, const char* object, int n, int* i);
FcResult FcPatternGetBool(const FcPattern* p, const char* object, int n, FcBool* b);
FcResult FcPatternGetLangSet(const FcPattern* p, const char* object, int n, FcLangSet** ls);
FcLangResult FcLangSetHasLang(const FcLangSet* ls, const FcChar8* lang);

// The argument list must end with a null pointer.
FcObjectSet* FcObjectSetBuild(const char* first, ...);
void FcObjectSetDestroy(FcObjectSet* os);
FcFontSet* FcFontList(FcConfig* config, FcPattern* p, FcObjectSet* os);
FcFontSet* FcFontSort(FcConfig* config, FcPattern* p, FcBool trim, FcCharSet** csp,
                      FcResult* result);
void FcFontSetDestroy(FcFontSet* s);

#ifdef __cplusplus
}
#endif
