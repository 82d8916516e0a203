#pragma once
// File names between the program and the host. The program's names are
// bytes in the process code page; the host's are UTF-8 (or any bytes that
// some other program stored). A program name goes to the host as its UTF-8
// spelling. A host name comes to the program as its code-page spelling when
// the page holds it exactly and it has no character that Windows refuses in
// a name; any other host name comes as an alias: the name with each such
// character (and each stray byte) as '_', and '~' with eight hexadecimal
// digits of a hash of its host bytes before the extension, so "Москва.bld"
// lists as "______~0A1B2C3D.bld" in page 1252. An alias is found again
// through the folder's listing, so every entry stays reachable under the
// name it listed with and nothing is written under a changed name. Within
// a folder an alias is told apart from every other name there, without
// regard to case: on a clash (another entry's name, or another alias of
// the same hash) it gains '~' and a number, "______~0A1B2C3D~2.bld".

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Bytes that Windows refuses in a file name (controls and <>:"|?*).
bool IsInvalidNameByte(uint8_t c);

// The code-page spelling of a host name that the page holds as it is;
// false when the name lists under an alias.
bool HostNameAsProgramName(std::string_view hostName, std::string* name);
// The alias of a host name; clash 0 is the first, each higher one the next
// told-apart form.
std::string HostNameAlias(std::string_view hostName, uint32_t clash);
// What the forms of a host name's alias share, made in one pass over the
// name: its characters before the extension, its hash and its extension.
struct HostAliasBase {
    std::string stem;
    std::string extension;
    uint32_t hash = 0;
};
HostAliasBase MakeHostAliasBase(std::string_view hostName);
// The alias form of a base; HostNameAlias(host, clash) is
// HostAliasForm(MakeHostAliasBase(host), clash).
std::string HostAliasForm(const HostAliasBase& base, uint32_t clash);
// The name a host entry name lists under when nothing in its folder
// clashes with it.
std::string HostNameToProgramName(std::string_view hostName);
// The host spelling of a program name; false when the name has a byte or
// sequence that the page has no character for.
bool ProgramNameToHostName(std::string_view name, std::string* hostName);

}  // namespace plat
