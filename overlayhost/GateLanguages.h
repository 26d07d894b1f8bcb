// The languages the parental gate speaks to a grown-up, and which one a launch uses. The game itself
// needs no reading; only the gate does, so only the gate has languages: its number words and its
// card's lines are pictures per language (tools/art/gate_words.py draws them, one row a language).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

// The codes the gate's pictures exist for, English first (the fallback).
const std::vector<std::string>& gateLanguages();
inline const char* const kDefaultGateLanguage = "en";

// The code of the table that `tag` names, or "": a locale ("de_DE.UTF-8", "pt_BR", "sr@latin") or a
// browser's language tag ("de-AT", "PT"), matched by its first part, whatever its case.
std::string gateLanguageOf(const std::string& tag);

// The language a launch uses: the one `forced` names when the table has it (--lang, ?lang=), else
// the first of `wishes` the table has (the system's, in order), else English.
std::string chooseGateLanguage(const std::string& forced, const std::vector<std::string>& wishes);

// The desktop's wishes: LC_ALL, LC_MESSAGES, LANG in that order, the ones set and not empty, as read
// by `get` (std::getenv in the program).
std::vector<std::string> systemLanguageWishes(const std::function<const char*(const char*)>& get);

// Picture names of a language: the word of `digit` and the card's lines.
std::string gateWordImage(const std::string& language, int digit);
std::string gateTextImage(const std::string& language);

}  // namespace host
