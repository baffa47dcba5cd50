/*
 * Turns one member call into text for the script host's messages. GivenFor finds the value for a
 * parameter whether it came by position or by name, and ValueText renders values for CallFailure,
 * FileArguments and CallText. CheckArgumentNames runs before the call and throws for a named
 * argument with no parameter or one filling a slot already taken. CallFailure turns a failed
 * call's HRESULT and argument index into a LineError, adding the signature where the arguments did
 * not fit. No state is kept between calls.
 */
#include "control/script_call_report.h"

#include <sys/stat.h>

#include <cstdio>

#include "control/com_errors.h"
#include "control/member_help.h"
#include "control/script_names.h"
#include "vexiro/vexiro_status.h"

namespace vx::control {

namespace {

// The cut counts bytes of the text before quoting, so a long text shows its first 80 bytes
// followed by three dots.
constexpr size_t kLongestTextShown = 80;

// The value given for parameter `index`, or null when it was left out.
const Variant* GivenFor(const MemberDesc& m, const CallArguments& args, size_t index) {
  // A filled position wins over any named argument, and a left-out positional slot answers null
  // without looking at named ones. Named arguments match in any case through ParamIndex, the first
  // match winning.
  if (index < args.positional.size()) return args.positional[index].IsMissing() ? nullptr : &args.positional[index];
  for (const NamedArgument& n : args.named)
    if (ParamIndex(m, n.name) == static_cast<int>(index)) return &n.value;
  return nullptr;
}

std::string Arguments(size_t n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); }

// "it takes 1 or 2 arguments: SaveAsJPEG (sFilePath As String, ...) As VexiroStatus"
std::string WhatItTakes(const MemberDesc& m) {
  // Counts optional flags wherever they sit: one required and two optional parameters give
  // required 1 and most 3, so "1 to 3 arguments"; one of each gives required + 1 == most, so "1 or
  // 2 arguments".
  size_t required = 0;
  for (const ParamDesc& p : m.params) required += !p.optional;
  const size_t most = m.params.size();
  std::string takes;
  if (most == 0) takes = "no arguments";
  else if (required == most) takes = Arguments(most);
  else if (required + 1 == most) takes = std::to_string(required) + " or " + Arguments(most);
  else takes = std::to_string(required) + " to " + Arguments(most);
  return "it takes " + takes + ": " + m.name + " " + m.Signature();
}

std::string ParamText(const ParamDesc& p) { return p.name + " As " + p.type.Name(); }

// The parameter a refused argument concerns, with what it was given.
std::string RefusedArgument(const MemberDesc& m, unsigned argErr, const CallArguments& args, const char* verb) {
  // An index past the parameters adds no detail, so the message stops at "type mismatch" or
  // "overflow".
  if (argErr >= m.params.size()) return "";
  const Variant* given = GivenFor(m, args, argErr);
  return ": " + ParamText(m.params[argErr]) + " " + verb + " " + (given ? ValueText(*given) : "the value given");
}

// The words for an automation error, never its bare number.
std::string ErrorWords(HRESULT hr) {
  switch (hr) {
    case E_FAIL: return "unspecified failure";
    case E_OUTOFMEMORY: return "out of memory";
    case E_INVALIDARG: return "invalid argument";
    case E_POINTER: return "invalid pointer";
    case E_NOINTERFACE: return "interface not supported";
    default: break;
  }
  // A description of "failed" counts as none; the code is then printed as eight upper-case hex
  // digits, cast to uint32_t to match %X.
  const std::string words = DescribeHResult(hr);
  if (words != "failed") return words;
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<uint32_t>(hr));
  return std::string("failed with an automation error the host does not know (") + code + ")";
}

const char* ElementTypeName(VarType element) {
  switch (element) {
    case VarType::UI1: return "Byte";
    case VarType::I4: return "Long";
    case VarType::R8: return "Double";
    default: return "String";
  }
}

bool IsFileParameter(const ParamDesc& p) {
  // Only a plain String passed by value counts, so arrays and ByRef parameters are never listed
  // among a call's files.
  if (p.type.base != BaseType::String || p.type.isArray || p.byRef) return false;
  const std::string name = FoldCase(p.name);
  return name.find("file") != std::string::npos || name.find("path") != std::string::npos;
}

// The file a member writes: its sFilePath, or a parameter named for a destination.
bool IsTargetParameter(const ParamDesc& p) {
  const std::string name = FoldCase(p.name);
  // Matches sFilePath in any case, or a name ending in dest with at least one character before it:
  // "sPdfDest" qualifies, a parameter named just "dest" does not.
  return name == "sfilepath" || (name.size() > 4 && name.compare(name.size() - 4, 4, "dest") == 0);
}

bool NamesSomething(const Variant& value) {
  const Variant& v = value.Deref();
  struct stat info {};
  // lstat looks at a link itself, so a link whose target is gone still counts as existing; an
  // empty text is never looked up.
  return v.Type() == VarType::BStr && !v.AsStr().empty() && ::lstat(v.AsStr().c_str(), &info) == 0;
}

}  // namespace

int ParamIndex(const MemberDesc& m, const std::string& name) {
  const std::string key = FoldCase(name);
  for (size_t i = 0; i < m.params.size(); ++i)
    if (FoldCase(m.params[i].name) == key) return static_cast<int>(i);
  return -1;
}

std::string ValueText(const Variant& value) {
  const Variant& v = value.Deref();
  if (const SafeArray* array = v.ArrayPtr()) {
    const size_t n = ElementCount(*array);
    return "an array of " + std::to_string(n) + " " + ElementTypeName(ElementType(*array));
  }
  if (v.Type() == VarType::Empty) return "Empty";
  if (v.Type() != VarType::BStr) return v.ToDisplayString();
  std::string text = v.AsStr();
  if (text.size() > kLongestTextShown) text = text.substr(0, kLongestTextShown) + "...";
  std::string quoted = "\"";
  // Inner quotes are doubled as in a Basic literal, so a"b shows as "a""b"; the cut to 80 bytes
  // comes before the doubling.
  for (char c : text) quoted += c == '"' ? "\"\"" : std::string(1, c);
  return quoted + "\"";
}

void CheckArgumentNames(const MemberDesc& m, const CallArguments& args) {
  std::vector<bool> given(m.params.size(), false);
  // Positions filled by position are marked first, so a named argument for one of them is reported
  // as given twice; positional arguments past the last parameter are not marked.
  for (size_t i = 0; i < args.positional.size() && i < given.size(); ++i) given[i] = true;
  for (const NamedArgument& n : args.named) {
    const int i = ParamIndex(m, n.name);
    if (i < 0) {
      std::vector<std::string_view> names;
      for (const ParamDesc& p : m.params) names.push_back(p.name);
      const std::string near = ClosestName(n.name, names);
      throw LineError(m.name + ": no parameter is named " + n.name + (near.empty() ? "" : " (did you mean " + near + "?)") +
                      "; " + WhatItTakes(m));
    }
    if (given[static_cast<size_t>(i)]) throw LineError(m.name + ": " + m.params[static_cast<size_t>(i)].name + " is given twice");
    given[static_cast<size_t>(i)] = true;
  }
}

LineError CallFailure(const MemberDesc& m, HRESULT hr, unsigned argErr, const CallArguments& args,
                      const ExceptionInfo& error) {
  const size_t count = args.positional.size() + args.named.size();
  switch (hr) {
    case E_NOTIMPL: return LineError(m.name + " is not implemented");
    case DISP_E_EXCEPTION:
      // The member's own error number and description come from the ExceptionInfo the failed call
      // left.
      return LineError(m.name + ": run-time error " + std::to_string(error.number) + ": " + error.description);
    case DISP_E_BADPARAMCOUNT:
      return LineError(m.name + ": wrong number of arguments: " + std::to_string(count) + " given; " + WhatItTakes(m));
    case DISP_E_PARAMNOTFOUND: {
      const std::string missing = argErr < m.params.size() ? " " + m.params[argErr].name : "";
      return LineError(m.name + ": the argument" + missing + " is missing; " + WhatItTakes(m));
    }
    case DISP_E_TYPEMISMATCH: return LineError(m.name + ": type mismatch" + RefusedArgument(m, argErr, args, "cannot take"));
    case DISP_E_OVERFLOW: return LineError(m.name + ": overflow" + RefusedArgument(m, argErr, args, "cannot hold"));
    default: return LineError(m.name + ": " + ErrorWords(hr));
  }
}

std::string FileArguments(const MemberDesc& m, const CallArguments& args, int32_t status) {
  std::string files;
  for (size_t i = 0; i < m.params.size(); ++i) {
    if (!IsFileParameter(m.params[i])) continue;
    const Variant* given = GivenFor(m, args, i);
    if (!given) continue;
    files += (files.empty() ? "" : ", ") + m.params[i].name + " " + ValueText(*given);
    // The remark on an existing file needs all four: status CanNotCreateFile, a member that never
    // overwrites, a target parameter, and a path that exists when the report is made.
    if (status == vexiro::CanNotCreateFile && help::NeverOverwrites(m.name) && IsTargetParameter(m.params[i]) &&
        NamesSomething(*given))
      files += ", which exists and is not overwritten";
  }
  // One file argument gives ` (sFilePath "in/a.png")`; a call with none gives "".
  return files.empty() ? "" : " (" + files + ")";
}

std::string CallText(const MemberDesc& m, const CallArguments& args) {
  std::string text = m.name + "(";
  bool first = true;
  auto add = [&](const std::string& part) {
    text += (first ? "" : ", ") + part;
    first = false;
  };
  // A left-out positional argument still keeps its place as an empty slot: "a.png", a gap and
  // nQuality:=90 give Member("a.png", , nQuality:=90).
  for (const Variant& v : args.positional) add(v.IsMissing() ? "" : ValueText(v));
  for (const NamedArgument& n : args.named) add(n.name + ":=" + ValueText(n.value));
  return text + ")";
}

}  // namespace vx::control
