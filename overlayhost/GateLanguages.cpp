/*
 * Reduces locale names and browser tags to a code from one fixed table, then builds picture file
 * names from such a code. The forced language and the wishes go through the same reduction, so the
 * choice is always a table code.
 */
#include "overlayhost/GateLanguages.h"

#include <algorithm>
#include <cctype>

namespace host {

const std::vector<std::string>& gateLanguages() {
    // One code a row of tools/art/gate_words.py's table; a test checks the two agree.
    static const std::vector<std::string> codes{"en", "es", "fr", "de", "pt", "it", "nl", "pl", "tr", "ru"};
    return codes;
}

std::string gateLanguageOf(const std::string& tag) {
    std::string code;
    for (char c : tag) {
        // The cast matters: a plain char may be negative, which isalpha does not accept.
        if (!std::isalpha(static_cast<unsigned char>(c))) break;  // "_DE.UTF-8", "-AT", "@latin"
        code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    const auto& known = gateLanguages();
    // The whole leading run of letters must match: "C.UTF-8" leaves "c" and gives an empty string.
    return std::find(known.begin(), known.end(), code) != known.end() ? code : std::string();
}

std::string chooseGateLanguage(const std::string& forced, const std::vector<std::string>& wishes) {
    if (std::string code = gateLanguageOf(forced); !code.empty()) return code;
    // Unknown wishes are skipped: "sr@latin" then "de_DE" gives "de".
    for (const std::string& wish : wishes) {
        if (std::string code = gateLanguageOf(wish); !code.empty()) return code;
    }
    return kDefaultGateLanguage;
}

std::vector<std::string> systemLanguageWishes(const std::function<const char*(const char*)>& get) {
    std::vector<std::string> wishes;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = get(name);
        // Null is tested first, since a string cannot be built from it.
        if (value && *value) wishes.emplace_back(value);
    }
    return wishes;
}

std::string gateWordImage(const std::string& language, int digit) {
    return "Host_Word_" + language + "_" + std::to_string(digit) + ".png";
}

std::string gateTextImage(const std::string& language) { return "Host_GateText_" + language + ".png"; }

}  // namespace host
