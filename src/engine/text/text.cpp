// Placeholder formatter: substitutes {N} with a plain rendering. The full .NET-compatible
// formatter replaces this file.
#include "engine/text/text.h"

#include <charconv>
#include <cstdio>

namespace engine {

namespace {
void Render(std::string& out, const FormatArg& a) {
  char buf[64];
  switch (a.kind()) {
    case FormatArg::Kind::Bool: out += a.AsInt() ? "True" : "False"; break;
    case FormatArg::Kind::Int: out += std::to_string(a.AsInt()); break;
    case FormatArg::Kind::UInt: out += std::to_string(a.AsUInt()); break;
    case FormatArg::Kind::Float: {
      auto r = std::to_chars(buf, buf + sizeof buf, a.AsFloat());
      out.append(buf, r.ptr);
      break;
    }
    case FormatArg::Kind::Double: {
      auto r = std::to_chars(buf, buf + sizeof buf, a.AsDouble());
      out.append(buf, r.ptr);
      break;
    }
    case FormatArg::Kind::Enum:
      if (a.AsString().empty()) out += std::to_string(a.AsInt());
      else out += a.AsString();
      break;
    default: out += a.AsString(); break;
  }
}
}  // namespace

std::string FormatArgs(std::string_view format, std::span<const FormatArg* const> args) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') { out += '{'; ++i; continue; }
    if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') { out += '}'; ++i; continue; }
    if (c == '{') {
      std::size_t end = format.find('}', i);
      std::size_t idx = 0;
      auto r = std::from_chars(format.data() + i + 1, format.data() + end, idx);
      if (end != std::string_view::npos && r.ec == std::errc() && idx < args.size()) {
        Render(out, *args[idx]);
        i = end;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace engine
