#include <windows.h>

#include "MBUtils.h"

namespace {

// The lead-byte set of the system ANSI code page, as the system reports it; empty on systems
// without double-byte support.
struct LeadBytes {
  bool set[256] = {};
  LeadBytes() {
    if (!::GetSystemMetrics(SM_DBCSENABLED)) return;
    CPINFO info{};
    if (!::GetCPInfo(CP_ACP, &info)) return;
    for (int i = 0; i + 1 < MAX_LEADBYTES && (info.LeadByte[i] || info.LeadByte[i + 1]); i += 2)
      for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) set[b] = true;
  }
};

const LeadBytes& Table() {
  static const LeadBytes table;
  return table;
}

}  // namespace

bool IsLeadByte(unsigned char c) { return Table().set[c]; }

int MBPos(const std::string& needle, const std::string& haystack) {
  if (needle.empty()) return 0;
  size_t i = 0;
  while (i < haystack.size()) {
    if (haystack[i] == needle[0] && haystack.compare(i, needle.size(), needle) == 0) return int(i) + 1;
    i += IsLeadByte((unsigned char)haystack[i]) ? 2 : 1;
  }
  return 0;
}

bool EndsWithChar(const std::string& s, char c) {
  if (s.empty() || s.back() != c) return false;
  // Walk from the start: the last byte is a character of its own unless a lead byte covers it.
  size_t last = s.size() - 1, i = 0;
  while (i < last) i += IsLeadByte((unsigned char)s[i]) ? 2 : 1;
  return i == last;
}

bool EndsWithPathDelim(const std::string& s) { return EndsWithChar(s, '\\'); }
