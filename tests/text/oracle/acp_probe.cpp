// SPDX-License-Identifier: MIT
// Prints the code pages and the locale Wine gave this process, which Wine
// takes from the process's Unix locale at start-up. Built with MinGW-w64,
// run under Wine with the locale variables set as a case asks:
//   acp_probe.exe          prints "<ACP> <OEMCP> <system locale name>"
//   acp_probe.exe names    prints "<name> <LCID>", in hexadecimal, for every
//                          locale name Wine's table of names knows
// Wine looks the locale up by a Windows name built from the Unix one, and
// knows more names than it lists: neutral names, alternate sorts, and
// aliases such as a language, script and country whose script is the
// country's usual one. So the names are found by asking LocaleNameToLCID
// of every name of these shapes: each two- or three-letter language, alone
// and with each country; each language found so with each script and each
// country; each name found so with each ending a listed name has (an
// alternate sort, a variant such as "valencia"). An alternate sort's name
// is written with '-' before the sort: Wine takes '_' and '-' alike there.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwctype>
#include <set>
#include <string>

namespace {

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (const wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

struct Parts {
  std::set<std::wstring> languages, scripts, countries, endings;
};

BOOL CALLBACK CollectParts(LPWSTR name, DWORD, LPARAM context) {
  auto& parts = *reinterpret_cast<Parts*>(context);
  std::wstring text = name;
  if (const auto sort = text.find(L'_'); sort != std::wstring::npos) {
    parts.endings.insert(text.substr(sort + 1));
    text.resize(sort);
  }
  std::size_t at = 0;
  for (int index = 0; at <= text.size(); ++index) {
    const std::size_t end = std::min(text.find(L'-', at), text.size());
    const std::wstring part = text.substr(at, end - at);
    if (index == 0) {
      if (!part.empty()) parts.languages.insert(part);
    } else if (part.size() == 4 && std::iswupper(part[0])) {
      parts.scripts.insert(part);
    } else if (part.size() == 2 || (part.size() == 3 && std::iswdigit(part[0]))) {
      parts.countries.insert(part);
    } else {
      parts.endings.insert(part);
    }
    at = end + 1;
  }
  return TRUE;
}

std::set<std::wstring> g_found;

bool Known(const std::wstring& name) {
  const LCID lcid = LocaleNameToLCID(name.c_str(), LOCALE_ALLOW_NEUTRAL_NAMES);
  if (lcid == 0) return false;
  if (g_found.insert(name).second) {
    std::printf("%s %lx\n", Narrow(name).c_str(), static_cast<unsigned long>(lcid));
  }
  return true;
}

int PrintNames() {
  Parts parts;
  if (!EnumSystemLocalesEx(CollectParts, LOCALE_ALL, reinterpret_cast<LPARAM>(&parts), nullptr) ||
      !EnumSystemLocalesEx(CollectParts, LOCALE_ALTERNATE_SORTS, reinterpret_cast<LPARAM>(&parts),
                           nullptr)) {
    return 1;
  }
  // The scripts a Unix locale's modifier can name, whether or not a listed
  // locale has them.
  for (const wchar_t* script : {L"Arab", L"Cakm", L"Cher", L"Cyrl", L"Deva", L"Guru", L"Java",
                                L"Latn", L"Mong", L"Syrc", L"Tibt", L"Tfng", L"Vaii", L"Yiii"}) {
    parts.scripts.insert(script);
  }
  std::set<std::wstring> languages = parts.languages;
  for (wchar_t a = L'a'; a <= L'z'; ++a) {
    for (wchar_t b = L'a'; b <= L'z'; ++b) {
      for (int length = 2; length <= 3; ++length) {
        for (wchar_t c = L'a'; c <= (length == 3 ? L'z' : L'a'); ++c) {
          std::wstring language{a, b};
          if (length == 3) language.push_back(c);
          bool any = Known(language);
          for (const auto& country : parts.countries) any = Known(language + L"-" + country) || any;
          if (any) languages.insert(language);
        }
      }
    }
  }
  for (const auto& language : languages) {
    Known(language);
    for (const auto& country : parts.countries) Known(language + L"-" + country);
    for (const auto& script : parts.scripts) {
      Known(language + L"-" + script);
      for (const auto& country : parts.countries) Known(language + L"-" + script + L"-" + country);
    }
  }
  const std::set<std::wstring> plain = g_found;
  for (const auto& name : plain) {
    for (const auto& ending : parts.endings) Known(name + L"-" + ending);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "names") == 0) return PrintNames();
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (GetSystemDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) == 0) name[0] = 0;
  std::printf("%u %u %s\n", GetACP(), GetOEMCP(), name[0] != 0 ? Narrow(name).c_str() : "-");
  return 0;
}
