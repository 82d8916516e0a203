// Windows wildcard matching. The pattern is first given the old DOS
// meanings that Windows listings apply: "*.*" is "*"; every '?' may also
// match nothing at a dot or at the end of the name; a '*' before a dot stops
// at the name's last dot; a dot before '?' or '*' or at the end may also
// match the end of the name.

#include <cstring>
#include <vector>

#include "platform/fs/file_system.h"
#include "platform/locale/code_page.h"

namespace plat {
namespace {

enum class Token : uint8_t {
    Literal,   // one character
    Star,      // any run of characters
    DosStar,   // any run that does not take the name's last dot
    DosQm,     // one character other than a dot, or nothing at a dot or the end
    DosDot,    // a dot, or nothing at the end
};

struct PatternChar {
    Token token;
    uint16_t ch;  // Literal: the folded character
};

// One character as a number, folded to upper case by the page's letters.
uint16_t NextChar(std::string_view text, size_t& i)
{
    const size_t n = CharLength(text.data(), i, text.size());
    uint16_t c;
    if (n == 2)
        c = DoubleByteCharToUpper(
            static_cast<uint16_t>((static_cast<uint8_t>(text[i]) << 8) | static_cast<uint8_t>(text[i + 1])));
    else
        c = static_cast<uint8_t>(CharToUpper(text[i]));
    i += n;
    return c;
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name)
{
    if (pattern == "*.*")
        pattern = "*";

    std::vector<uint16_t> chars;
    chars.reserve(name.size());
    for (size_t i = 0; i < name.size();)
        chars.push_back(NextChar(name, i));

    std::vector<uint16_t> raw;
    std::vector<bool> single;  // a single-byte character (wildcards count only then)
    for (size_t i = 0; i < pattern.size();) {
        const size_t before = i;
        raw.push_back(NextChar(pattern, i));
        single.push_back(i - before == 1);
    }
    std::vector<PatternChar> tokens;
    tokens.reserve(raw.size());
    for (size_t k = 0; k < raw.size(); ++k) {
        const uint16_t c = raw[k];
        const bool nextIsDot = k + 1 < raw.size() && single[k + 1] && raw[k + 1] == '.';
        const bool nextIsWild = k + 1 < raw.size() && single[k + 1] && (raw[k + 1] == '?' || raw[k + 1] == '*');
        if (single[k] && c == '?')
            tokens.push_back({Token::DosQm, 0});
        else if (single[k] && c == '*')
            tokens.push_back({nextIsDot ? Token::DosStar : Token::Star, 0});
        else if (single[k] && c == '.' && (nextIsWild || k + 1 == raw.size()))
            tokens.push_back({Token::DosDot, 0});
        else
            tokens.push_back({Token::Literal, c});
    }

    size_t lastDot = chars.size();  // none
    for (size_t i = 0; i < chars.size(); ++i)
        if (chars[i] == '.')
            lastDot = i;

    // The set of name positions reachable after each pattern prefix.
    const size_t n = chars.size();
    std::vector<char> current(n + 1, 0);
    std::vector<char> next(n + 1, 0);
    current[0] = 1;
    for (const PatternChar& t : tokens) {
        std::fill(next.begin(), next.end(), 0);
        for (size_t i = 0; i <= n; ++i) {
            if (!current[i])
                continue;
            switch (t.token) {
            case Token::Literal:
                if (i < n && chars[i] == t.ch)
                    next[i + 1] = 1;
                break;
            case Token::Star:
                for (size_t j = i; j <= n; ++j)
                    next[j] = 1;
                i = n;  // every later start is covered
                break;
            case Token::DosStar:
                for (size_t j = i; j <= n; ++j) {
                    next[j] = 1;
                    if (j == lastDot)
                        break;
                }
                break;
            case Token::DosQm:
                if (i == n || chars[i] == '.')
                    next[i] = 1;
                else
                    next[i + 1] = 1;
                break;
            case Token::DosDot:
                if (i == n)
                    next[i] = 1;
                else if (chars[i] == '.')
                    next[i + 1] = 1;
                break;
            }
        }
        current.swap(next);
    }
    return current[n] != 0;
}

}  // namespace plat
