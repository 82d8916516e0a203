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
// name it listed with and nothing is written under a changed name.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Bytes that Windows refuses in a file name (controls and <>:"|?*).
bool IsInvalidNameByte(uint8_t c);

// The name a listing gives for a host entry name.
std::string HostNameToProgramName(std::string_view hostName);
// The host spelling of a program name; false when the name has a byte or
// sequence that the page has no character for.
bool ProgramNameToHostName(std::string_view name, std::string* hostName);
// A host path as program text: each component by HostNameToProgramName,
// joined by separator (a leading '/' gives a leading separator).
std::string HostPathToProgramText(std::string_view hostPath, char separator);

}  // namespace plat
