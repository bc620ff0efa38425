// 8-bit ANSI string helpers. Letter case is folded for ASCII letters only.
#pragma once

#include <cstdint>
#include <string>

namespace zub {

std::string UpperCase(std::string text);
std::string LowerCase(std::string text);
bool SameText(const std::string& a, const std::string& b);
// <0, 0 or >0 like strcmp, after folding ASCII letters to upper case.
int CompareText(const std::string& a, const std::string& b);
bool StartsText(const std::string& prefix, const std::string& text);
bool EndsText(const std::string& suffix, const std::string& text);
// A command-line argument "name=value" (name in any letter case): true, with
// value set to what follows the "=".
bool OptionValue(const std::string& arg, const std::string& name, std::string& value);
// Position (from 1) of the first occurrence of what in text, 0 when there is none.
size_t Pos(const std::string& what, const std::string& text);
// Position (from 1) of what in text under ASCII case folding, 0 when there is none.
size_t PosText(const std::string& what, const std::string& text);
// Drops leading and trailing characters up to and including the blank (control characters too).
std::string Trim(const std::string& text);
std::string TrimLeft(const std::string& text);
std::string TrimRight(const std::string& text);
// Replaces every occurrence of from with to (from must not be empty).
std::string StringReplaceAll(std::string text, const std::string& from, const std::string& to);
// Same, matching from without regard to ASCII letter case.
std::string StringReplaceAllText(std::string text, const std::string& from, const std::string& to);

// The ANSI code page of the setup program (its Western build runs on Windows
// with code page 1252): names and texts are stored as its bytes.
// The character of an ANSI byte (as Windows maps it: the five bytes the code
// page leaves undefined stand for U+0081, U+008D, U+008F, U+0090, U+009D).
uint32_t Cp1252ToUnicode(uint8_t byte);
// The ANSI byte of a character, or replacement when the code page has none.
char UnicodeToCp1252(uint32_t codePoint, char replacement);
// UTF-8 text in the ANSI code page; false when it is not UTF-8 or holds a
// character the code page lacks (each such character, and each half of one
// beyond the 16-bit range, becomes replacement in ansi).
bool Utf8ToCp1252(const std::string& utf8, std::string& ansi, char replacement);
// ANSI text as UTF-8, for a Linux file name or terminal.
std::string Cp1252ToUtf8(const std::string& ansi);

}  // namespace zub
