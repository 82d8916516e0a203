// File names between the program and the host: a name spelled in the code
// page or on the host, and the alias of a host name the page cannot spell,
// made of its characters, a hash of its bytes and a clash number.

#include "platform/fs/host_names.h"

#include <cstdio>
#include <cstring>

#include "platform/locale/code_page.h"

namespace plat {
namespace {

// Code-page text that is a name as it stands: whole characters, none of
// them refused, no separator.
bool IsPlainName(std::string_view name)
{
    for (size_t i = 0; i < name.size();) {
        const size_t n = CharLength(name.data(), i, name.size());
        const uint8_t c = static_cast<uint8_t>(name[i]);
        if (n == 1 && (IsInvalidNameByte(c) || c == '\\' || IsDBCSLeadByte(c)))
            return false;
        i += n;
    }
    return true;
}

// Every page the layer converts keeps ASCII as it is.
bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<uint8_t>(c) >= 0x80)
            return false;
    return true;
}

// The code-page spelling of host text that converts both ways to the same
// bytes and is a plain name.
bool ExactProgramName(std::string_view host, std::string* name)
{
    if (IsAscii(host)) {
        name->assign(host);
        return IsPlainName(*name);
    }
    std::string back;
    return Utf8ToCodePageExact(host, name) && IsPlainName(*name) && CodePageToUtf8Exact(*name, &back) &&
           back == host;
}

uint32_t NameHash(std::string_view bytes)
{
    uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : bytes) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

HostAliasBase MakeHostAliasBase(std::string_view host)
{
    HostAliasBase base;
    std::string& alias = base.stem;
    size_t extension = std::string::npos;
    std::string character;
    for (size_t i = 0; i < host.size();) {
        const size_t n = Utf8SequenceAt(host, i);
        if (n != 0 && ExactProgramName(host.substr(i, n), &character)) {
            if (character == "." && !alias.empty())
                extension = alias.size();
            alias += character;
        } else {
            alias.push_back('_');
        }
        i += n != 0 ? n : 1;
    }
    if (extension != std::string::npos) {
        base.extension.assign(alias, extension, std::string::npos);
        alias.resize(extension);
    }
    base.hash = NameHash(host);
    return base;
}

std::string HostAliasForm(const HostAliasBase& base, uint32_t clash)
{
    char tag[32];
    if (clash == 0)
        std::snprintf(tag, sizeof tag, "~%08X", base.hash);
    else
        std::snprintf(tag, sizeof tag, "~%08X~%u", base.hash, clash + 1);
    std::string alias;
    alias.reserve(base.stem.size() + std::strlen(tag) + base.extension.size());
    alias += base.stem;
    alias += tag;
    alias += base.extension;
    return alias;
}

std::string HostNameAlias(std::string_view host, uint32_t clash)
{
    return HostAliasForm(MakeHostAliasBase(host), clash);
}

bool HostNameAsProgramName(std::string_view hostName, std::string* name)
{
    if (hostName == "." || hostName == "..") {
        name->assign(hostName);
        return true;
    }
    return ExactProgramName(hostName, name);
}

bool IsInvalidNameByte(uint8_t c)
{
    return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
}

std::string HostNameToProgramName(std::string_view hostName)
{
    std::string name;
    if (HostNameAsProgramName(hostName, &name))
        return name;
    return HostNameAlias(hostName, 0);
}

bool ProgramNameToHostName(std::string_view name, std::string* hostName)
{
    if (IsAscii(name)) {
        hostName->assign(name);
        return true;
    }
    return CodePageToUtf8Exact(name, hostName);
}

}  // namespace plat
