/*
 * Answers three questions through fontconfig: where a named family is installed, which face has a
 * character, and which face is the default. Family queries run a match of their own, while the
 * other two walk one list of candidates, sorted for sans-serif and built on first need. Each
 * answer is cached, failures included. Without a configuration, families are not found and the
 * list stays empty.
 */
#include "platform/text/system_font_lookup.h"

#include <fontconfig/fontconfig.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/text/font_library.h"

namespace qv {
namespace {

// fontconfig keeps one configuration for the whole process, whoever asks: the first lookup has it
// loaded, the last lets it go (what fontconfig read stays allocated until FcFini).
std::mutex g_fontconfig_mutex;
int g_fontconfig_users = 0;

// The user is counted even when FcInit fails, so each lookup's release still balances its use.
FcConfig* use_fontconfig() {
    const std::lock_guard lock(g_fontconfig_mutex);
    ++g_fontconfig_users;
    return FcInit() ? FcConfigGetCurrent() : nullptr;
}

// FcFini tears down fontconfig's state, so a lookup must destroy its own fontconfig objects before
// calling this.
void release_fontconfig() {
    const std::lock_guard lock(g_fontconfig_mutex);
    if (--g_fontconfig_users == 0) FcFini();
}

// Compares byte by byte; the casts are needed because std::tolower is undefined for negative char
// values.
bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

struct SystemFontLookup::Impl {
    struct Candidate {
        FcCharSet* charset = nullptr;  // owned by `sorted`
        std::string path;
        int index = 0;
        bool color = false;
        bool scalable = true;
    };
    FontLibrary* library = nullptr;
    FcConfig* config = nullptr;
    FcFontSet* sorted = nullptr;
    std::vector<Candidate> candidates;
    bool sorted_ready = false;
    // Owns the faces handed out as raw pointers, which stay valid as long as this map does. A null
    // entry records a file that failed to load, so it is not tried again.
    std::map<std::pair<std::string, int>, std::shared_ptr<FontFace>> faces;
    // Null marks a character that no candidate has.
    std::unordered_map<char32_t, FontFace*> by_char;
    // Asked families by (lower-cased name, weight, italic): the installed fonts do not change in a run.
    std::map<std::tuple<std::string, int, bool>, std::optional<FontLocation>> by_family;
    FontFace* default_face = nullptr;
    bool default_tried = false;

    FontFace* face_at(const std::string& path, int index) {
        auto key = std::make_pair(path, index);
        auto it = faces.find(key);
        if (it != faces.end()) return it->second.get();
        auto f = library->load_face(path, index);
        FontFace* raw = f.get();
        faces[key] = std::move(f);
        return raw;
    }

    void build_sorted() {
        if (sorted_ready) return;
        // Set before the work, so a failure leaves an empty list instead of repeating a costly
        // sort at each query.
        sorted_ready = true;
        if (!config) return;
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
        FcConfigSubstitute(config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        // FcFalse turns trimming off: fonts that add no new characters stay listed, as fallbacks
        // when an earlier file does not load.
        sorted = FcFontSort(config, pat, FcFalse, nullptr, &result);
        FcPatternDestroy(pat);
        if (!sorted) return;
        for (int i = 0; i < sorted->nfont; ++i) {
            FcPattern* p = sorted->fonts[i];
            Candidate c;
            FcChar8* file = nullptr;
            if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
            // The charset is borrowed from the pattern, not copied, so `sorted` has to outlive the
            // candidates.
            if (FcPatternGetCharSet(p, FC_CHARSET, 0, &c.charset) != FcResultMatch) continue;
            c.path = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(p, FC_INDEX, 0, &c.index);
            FcBool b = FcFalse;
            if (FcPatternGetBool(p, FC_COLOR, 0, &b) == FcResultMatch) c.color = b;
            // A font that does not say whether it scales is taken as scalable.
            b = FcTrue;
            if (FcPatternGetBool(p, FC_SCALABLE, 0, &b) == FcResultMatch) c.scalable = b;
            // Bitmap-only faces scale badly; colour emoji strikes are the exception.
            if (!c.scalable && !c.color) continue;
            candidates.push_back(std::move(c));
        }
    }
};

SystemFontLookup::SystemFontLookup(FontLibrary& library) : _impl(std::make_unique<Impl>()) {
    _impl->library = &library;
    _impl->config = use_fontconfig();
}

SystemFontLookup::~SystemFontLookup() {
    // The set must go before release_fontconfig, which may shut fontconfig down.
    if (_impl->sorted) FcFontSetDestroy(_impl->sorted);
    _impl->candidates.clear();
    _impl->sorted = nullptr;
    release_fontconfig();
}

std::optional<FontLocation> SystemFontLookup::find_family(std::string_view family, int weight, bool italic) {
    if (!_impl->config || family.empty()) return std::nullopt;
    std::string key(family);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A family that is not installed is stored as an empty optional, so asking for it again costs
    // only a map lookup. The key is lower-cased, so "Sans" and "SANS" share an entry.
    auto [cached, fresh] = _impl->by_family.try_emplace({std::move(key), weight, italic});
    if (fresh) cached->second = match_family(family, weight, italic);
    return cached->second;
}

std::optional<FontLocation> SystemFontLookup::match_family(std::string_view family, int weight, bool italic) {
    FcPattern* pat = FcPatternCreate();
    const std::string fam(family);
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam.c_str()));
    // Converts to fontconfig's own weight scale, where 400 becomes 80 (FC_WEIGHT_REGULAR); values
    // outside 100 to 1000 are clamped first.
    FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 100, 1000)));
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(_impl->config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(_impl->config, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return std::nullopt;
    std::optional<FontLocation> out;
    // fontconfig always answers with something; only a face that carries the asked family counts.
    bool named = false;
    FcChar8* name = nullptr;
    // A face can carry several family names, for instance in different languages, and a match on
    // any one is enough.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (name && same_name(reinterpret_cast<const char*>(name), family)) named = true;
    }
    FcChar8* file = nullptr;
    if (named && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        FontLocation loc;
        loc.path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &loc.index);
        out = loc;
    }
    FcPatternDestroy(match);
    return out;
}

FontFace* SystemFontLookup::face_for_char(char32_t cp) {
    auto it = _impl->by_char.find(cp);
    if (it != _impl->by_char.end()) return it->second;
    _impl->build_sorted();
    FontFace* found = nullptr;
    const bool emoji = u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_EMOJI_PRESENTATION);
    // Characters shown as emoji by default, such as U+1F600, first try the colour faces alone,
    // then all candidates. Others, such as 'A', start at the second pass, where the sorted order
    // decides.
    for (int pass = emoji ? 0 : 1; pass < 2 && !found; ++pass) {
        for (const auto& c : _impl->candidates) {
            if (pass == 0 && !c.color) continue;
            // The charset test needs no file access, so only faces that claim the character are
            // loaded; has_char then confirms it on the loaded face.
            if (!FcCharSetHasChar(c.charset, cp)) continue;
            FontFace* f = _impl->face_at(c.path, c.index);
            if (f && f->has_char(cp)) {
                found = f;
                break;
            }
        }
    }
    _impl->by_char[cp] = found;
    return found;
}

FontFace* SystemFontLookup::default_face() {
    if (_impl->default_tried) return _impl->default_face;
    _impl->default_tried = true;
    _impl->build_sorted();
    for (const auto& c : _impl->candidates) {
        // Requiring 'A' passes over symbol and other fonts without Latin letters that may sort
        // early.
        if (c.color || !FcCharSetHasChar(c.charset, 'A')) continue;
        // A candidate that fails to load gives null, and the search moves on to the next.
        if ((_impl->default_face = _impl->face_at(c.path, c.index))) break;
    }
    return _impl->default_face;
}

}  // namespace qv
