// Face names to font files through fontconfig.

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/glyphs/glyphs.h"

namespace plat {

namespace {

FcConfig* gConfig = nullptr;

// Runs at exit. The configuration is released before FcFini, which shuts down the library that
// owns its caches.
void ReleaseConfig()
{
    FcConfigDestroy(gConfig);
    gConfig = nullptr;
    FcFini();
}

FcConfig* Config()
{
    // Loaded once; the configuration and the font list stay until the
    // process ends.
    static const bool loaded = [] {
        // A failed load is remembered too: later calls return null without another try.
        gConfig = FcInitLoadConfigAndFonts();
        if (gConfig != nullptr)
            std::atexit(&ReleaseConfig);
        return gConfig != nullptr;
    }();
    return loaded ? gConfig : nullptr;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The font configuration's stand-ins end at the generic families; what
// follows them is the configuration's own fall-back, not the face asked for.
bool IsGenericFamily(std::string_view name)
{
    static const char* const kGeneric[] = {"sans-serif", "serif", "monospace", "sans", "mono",
                                           "cursive", "fantasy", "system-ui", "emoji", "math"};
    for (const char* g : kGeneric) {
        if (EqualNoCase(name, g))
            return true;
    }
    return false;
}

// Turns a weight on the 1 to 1000 scale into fontconfig's own, where 700 becomes 200 (bold).
// Values below 1 count as normal weight, and larger ones are capped at 1000.
int FcWeightOf(int32_t weight)
{
    return FcWeightFromOpenType(weight < 1 ? kGlyphWeightNormal : weight > 1000 ? 1000 : weight);
}

// Only the file path is required; a property the pattern lacks gets a default: index 0, empty
// family, regular, upright. The strings belong to the pattern, so they are copied into out before
// the caller destroys it.
bool ReadResult(FcPattern* font, GlyphFaceFile& out)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
        return false;
    out.path = reinterpret_cast<const char*>(file);
    int index = 0;
    out.index = FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
    FcChar8* family = nullptr;
    out.family = FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr
                     ? reinterpret_cast<const char*>(family)
                     : "";
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    // Demibold corresponds to weight 600, the same limit from which the FreeType font counts a
    // request as bold. The two must agree, or a semi-bold file would be emboldened a second time.
    out.bold = weight >= FC_WEIGHT_DEMIBOLD;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    // Oblique counts as italic too, so such a face is not slanted again.
    out.italic = slant != FC_SLANT_ROMAN;
    return true;
}

// True when an installed font has the property exactly (case aside).
bool HasFontWith(const char* property, const std::string& value)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, property, reinterpret_cast<const FcChar8*>(value.c_str()));
    // Only the number of fonts found matters, so the list asks for a single property.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* set = FcFontList(Config(), pattern, objects);
    const bool found = set != nullptr && set->nfont > 0;
    if (set != nullptr)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// The best font of an installed family for the weight and slant.
bool MatchInFamily(const std::string& family, int32_t weight, bool italic, GlyphFaceFile& out)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightOf(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have been made on the pattern, the configuration's
    // rules first and the defaults after them.
    FcConfigSubstitute(Config(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(Config(), pattern, &result);
    bool ok = false;
    if (font != nullptr) {
        // Read into a local so that out stays as it was when the font turns out to be of another
        // family.
        GlyphFaceFile found;
        // Only a font of the family itself counts.
        if (ReadResult(font, found)) {
            FcChar8* name = nullptr;
            // The matcher offers its nearest font even when the family is absent, so the result
            // proves nothing by itself. A font can carry several family names, for instance in
            // different languages, and any of them may be the one asked for.
            for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
                if (EqualNoCase(reinterpret_cast<const char*>(name), family)) {
                    ok = true;
                    break;
                }
            }
            if (ok)
                out = found;
        }
        FcPatternDestroy(font);
    }
    FcPatternDestroy(pattern);
    return ok;
}

// The families the configuration lists for a name, after the name itself.
std::vector<std::string> Substitutes(const std::string& name)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcConfigSubstitute(Config(), pattern, FcMatchPattern);
    std::vector<std::string> families;
    FcChar8* family = nullptr;
    // Starts at 1 to leave out the name itself. The strings are copied because they go away with
    // the pattern.
    for (int i = 1; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        families.push_back(reinterpret_cast<const char*>(family));
    FcPatternDestroy(pattern);
    return families;
}

// What the configuration lists for a name it knows nothing about: its
// general fall-back, which depends on what a machine has installed.
const std::vector<std::string>& FallBackFamilies()
{
    // Worked out on the first call and kept, which fits a configuration that is also loaded just
    // once.
    static const std::vector<std::string> families = Substitutes("Travonel Unknown Face");
    return families;
}

bool IsFallBack(const std::string& family)
{
    for (const std::string& f : FallBackFamilies()) {
        if (EqualNoCase(f, family))
            return true;
    }
    return false;
}

// The installed test comes before the match, since matching a family that is not there would only
// yield some other font. An empty name is refused before fontconfig is asked.
bool FindExactFamily(const std::string& name, int32_t weight, bool italic, GlyphFaceFile& out)
{
    return !name.empty() && HasFontWith(FC_FAMILY, name) && MatchInFamily(name, weight, italic, out);
}

// A family the configuration puts in the name's place (a metric-compatible
// stand-in), before any generic or general fall-back.
bool FindStandIn(const std::string& name, int32_t weight, bool italic, GlyphFaceFile& out)
{
    if (name.empty())
        return false;
    for (const std::string& f : Substitutes(name)) {
        // The search ends here instead of skipping the entry, because later families are no longer
        // specific to the name. If a name lists A, B, sans-serif, C and neither A nor B is
        // installed, C is not tried.
        if (IsGenericFamily(f) || IsFallBack(f))
            break;
        if (FindExactFamily(f, weight, italic, out))
            return true;
    }
    return false;
}

// Takes no weight or slant, as a full name already picks out one style; ReadResult reports in out
// which style that is.
bool FindFullName(const std::string& name, GlyphFaceFile& out)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FULLNAME, reinterpret_cast<const FcChar8*>(name.c_str()));
    // The listed fonts carry only the properties named here, so the set must cover everything
    // ReadResult reads. Leaving out the weight, for example, would make a bold face look regular.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* set = FcFontList(Config(), pattern, objects);
    bool ok = false;
    if (set != nullptr) {
        // The list's order is the configuration's; the smallest path is
        // taken so the choice does not depend on it.
        GlyphFaceFile best;
        for (int i = 0; i < set->nfont; ++i) {
            GlyphFaceFile f;
            if (ReadResult(set->fonts[i], f) && (!ok || f.path < best.path)) {
                best = f;
                ok = true;
            }
        }
        if (ok)
            out = best;
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return ok;
}

// "Arial Bold Italic": the family "Arial", bold and italic.
bool SplitStyleWords(const std::string& name, std::string& family, int32_t& weight, bool& italic)
{
    // Words are taken off the end one at a time: "Arial Bold Italic" loses "Italic", then "Bold",
    // and stops at "Arial", which has no space left. Weight and italic are written only when a
    // word sets them, so the caller's values hold otherwise; "Regular" is removed without changing
    // either.
    std::string rest = name;
    bool any = false;
    for (;;) {
        const size_t space = rest.find_last_of(' ');
        if (space == std::string::npos)
            break;
        // The view points into rest, so it must not be used after the resize below.
        const std::string_view word = std::string_view(rest).substr(space + 1);
        if (EqualNoCase(word, "Bold")) {
            weight = kGlyphWeightBold;
        } else if (EqualNoCase(word, "Italic") || EqualNoCase(word, "Oblique")) {
            italic = true;
        } else if (!EqualNoCase(word, "Regular")) {
            break;
        }
        any = true;
        rest.resize(space);
    }
    // Removes what doubled spaces leave behind: "Arial  Bold" is cut to "Arial " with one space
    // still at its end.
    while (!rest.empty() && rest.back() == ' ')
        rest.pop_back();
    family = rest;
    // A name made of style words alone, such as " Bold", leaves no family and counts as not split.
    return any && !rest.empty();
}

}  // namespace

bool FindFaceFile(const std::string& face, int32_t weight, bool italic, GlyphFaceFile& out)
{
    if (Config() == nullptr)
        return false;
    if (FindExactFamily(face, weight, italic, out))
        return true;
    if (!face.empty() && FindFullName(face, out))
        return true;
    std::string family;
    // Copies, so that style words read from the name affect only the lookups of the split family.
    int32_t styledWeight = weight;
    bool styledItalic = italic;
    const bool styled = SplitStyleWords(face, family, styledWeight, styledItalic);
    if (styled && FindExactFamily(family, styledWeight, styledItalic, out))
        return true;
    if (FindStandIn(face, weight, italic, out))
        return true;
    if (styled && FindStandIn(family, styledWeight, styledItalic, out))
        return true;
    if (FindExactFamily(kGlyphDefaultFace, weight, italic, out))
        return true;
    // Without the default face, whatever the configuration offers.
    FcPattern* pattern = FcPatternCreate();
    // No weight or slant is asked for here; out tells what was found, and the caller can make up
    // the missing bold or italic.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(Config(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(Config(), pattern, &result);
    const bool ok = font != nullptr && ReadResult(font, out);
    if (font != nullptr)
        FcPatternDestroy(font);
    FcPatternDestroy(pattern);
    return ok;
}

}  // namespace plat
