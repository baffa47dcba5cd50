// Member help: each member's page from the member table, the help table and the enumerations.
#include "control/member_help.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <vector>

#include "control/enumerations.h"
#include "control/script_names.h"
#include "control/wildcards.h"

namespace vx::control {

namespace {

// Exit statuses handed back to the caller: 1 when a pattern matches no member, 2 when a name has
// no help page.
constexpr int kExitNoMatch = 1;
constexpr int kExitUnknownMember = 2;
constexpr size_t kPageWidth = 100;  // lists of names wrap before this column
constexpr std::string_view kSentenceIndent = "      ";  // what a parameter names, under its line

// Built once, on the first call; this order is the order in which PrintMatchingMembers heads its
// groups, and the first subsystem that holds a member is the one FindMemberHelp and SubsystemOf
// report.
const std::array<HelpSubsystem, 5>& Subsystems() {
  static const std::array<HelpSubsystem, 5> all = {{
      {"engine", help::EngineEntries()},
      {"processing", help::ProcessingEntries()},
      {"pdf", help::PdfEntries()},
      {"devices", help::DevicesEntries()},
      {"recognition", help::RecognitionEntries()},
  }};
  return all;
}

std::string StatusNameOrQuestionMark(vexiro::VexiroStatus status) {
  const std::string_view name = vexiro::StatusName(status);
  // A status with no name shows as "?", so a help page never prints an empty name.
  return name.empty() ? "?" : std::string(name);
}

// Items separated by ", ", wrapped into lines that start with `indent`.
std::string WrappedList(const std::vector<std::string>& items, std::string_view indent) {
  std::string text, line(indent);
  // Every item but the last gets a trailing comma, so a wrapped line ends with one too.
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string item = items[i] + (i + 1 < items.size() ? "," : "");
    // A line breaks only once it holds an item, so an item wider than the page still gets a line
    // of its own. For example, with indent "  ", a 95-column line and the item "X = 10," (7
    // characters) give 95 + 1 + 7 = 103 > 100, so a new line starts.
    if (line.size() > indent.size() && line.size() + 1 + item.size() > kPageWidth) {
      text += line + "\n";
      line = std::string(indent);
    }
    if (line.size() > indent.size()) line += ' ';
    line += item;
  }
  return text + line + "\n";
}

// Prose wrapped into lines before the page width, the first starting with `first`, the others
// with `indent`.
std::string WrappedText(std::string_view text, std::string_view first, std::string_view indent) {
  // The first line may start with a prefix of another width than the later lines, so a flag, not a
  // size test as in WrappedList, tells whether the line holds a word yet.
  std::string wrapped, line(first);
  bool lineHasWord = false;
  for (size_t start = 0; start < text.size();) {
    // With no blank left, find gives npos and min clips it to the text's end. Two blanks in a row
    // give an empty word, which still adds one blank.
    const size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    if (lineHasWord && line.size() + 1 + word.size() > kPageWidth) {
      wrapped += line + "\n";
      line = indent;
      lineHasWord = false;
    }
    if (lineHasWord) line += ' ';
    line += word;
    lineHasWord = true;
    start = end + 1;
  }
  return wrapped + line + "\n";
}

std::string ParameterLine(const ParamDesc& p, size_t nameWidth) {
  // nameWidth is the longest parameter name of the member, so the count cannot go below two and
  // every type starts two columns past that name. For example, with "x" and "path", width is 4 and
  // "x" is followed by 4 - 1 + 2 = 5 blanks.
  std::string line = "  " + p.name + std::string(nameWidth - p.name.size() + 2, ' ') + p.type.Name();
  if (p.optional) line += ", optional, default " + p.defaultText;
  if (p.byRef) line += ", by reference";
  return line + "\n";
}

// What the parameter names, wrapped under its line.
std::string ParameterSentences(const MemberDesc& member, const ParamDesc& p) {
  std::string joined;
  // Sentences from every help entry for this member and parameter are run into one paragraph; with
  // none, the parameter line stands alone.
  for (std::string_view sentence : ParameterMeaning(member.name, p.name))
    joined += (joined.empty() ? "" : " ") + std::string(sentence);
  return joined.empty() ? "" : WrappedText(joined, kSentenceIndent, kSentenceIndent);
}

std::string ParametersSection(const MemberDesc& member) {
  // A member without parameters still gets the heading, so every page has the same sections.
  if (member.params.empty()) return "Parameters: none\n";
  size_t width = 0;
  for (const ParamDesc& p : member.params) width = std::max(width, p.name.size());
  std::string text = "Parameters:\n";
  for (const ParamDesc& p : member.params) text += ParameterLine(p, width) + ParameterSentences(member, p);
  return text;
}

// The enumerations the member's parameters take and the one it returns, each named once, in
// parameter order. A status result is left out: the statuses section names what it can be.
std::vector<const EnumerationDesc*> MemberEnumerations(const MemberDesc& member) {
  std::vector<const TypeDesc*> types;
  for (const ParamDesc& p : member.params) types.push_back(&p.type);
  // The result joins the list only when present and not a status.
  if (member.result && member.result->enumName != "VexiroStatus") types.push_back(&*member.result);
  std::vector<const EnumerationDesc*> found;
  for (const TypeDesc* t : types) {
    // Non-enumeration types are skipped, as are enumeration names FindEnumeration does not know;
    // std::find keeps the first place of each.
    if (t->base != BaseType::Enum) continue;
    const EnumerationDesc* e = FindEnumeration(t->enumName);
    if (e && std::find(found.begin(), found.end(), e) == found.end()) found.push_back(e);
  }
  return found;
}

std::string EnumerationsSection(const MemberDesc& member) {
  std::string text;
  for (const EnumerationDesc* e : MemberEnumerations(member)) {
    std::vector<std::string> constants;
    for (const EnumConstant& c : e->constants)
      constants.push_back(std::string(c.name) + " = " + std::to_string(c.value));
    // Each enumeration is a heading with its constants as "NAME = value", wrapped two columns in.
    text += std::string(e->name) + ":\n" + WrappedList(constants, "  ");
  }
  return text;
}

std::string StatusesSection(const MemberHelp& help) {
  std::vector<std::string> names;
  // Each status as "number name", e.g. "9 Aborted".
  for (vexiro::VexiroStatus s : help.statuses) names.push_back(std::to_string(s) + " " + StatusNameOrQuestionMark(s));
  return "Statuses:\n" + WrappedList(names, "  ");
}

std::string WideningNote(const MemberHelp& help) {
  if (!help.needsWideImage) return "";
  return "Note: on an 8-bit grey or 1-bit image this member cannot draw and answers " +
         StatusNameOrQuestionMark(vexiro::OutOfMemory) + ";\n  widen the image first with " +
         std::string(kWideningMember) + ".\n";
}

// Whether a blank-separated list of names holds `member`.
bool NamesMember(std::string_view names, std::string_view member) {
  // Only a whole word counts: a name that merely begins with `member` does not.
  for (size_t start = 0; start < names.size();) {
    const size_t end = std::min(names.find(' ', start), names.size());
    if (names.substr(start, end - start) == member) return true;
    start = end + 1;
  }
  return false;
}

std::string LimitsSection(const MemberDesc& member) {
  std::string text;
  // A note is printed for each limit entry whose member list holds this member's name, in the
  // table's order.
  for (const HelpNote& note : help::LimitNotes())
    if (std::find(note.members.begin(), note.members.end(), member.name) != note.members.end())
      text += WrappedText(note.text, "Note: ", "  ");
  return text;
}

}  // namespace

// The span views the function-local static array, so it stays valid for the program's life.
std::span<const HelpSubsystem> HelpSubsystems() { return Subsystems(); }

std::vector<std::string_view> ParameterMeaning(std::string_view member, std::string_view parameter) {
  std::vector<std::string_view> sentences;
  for (const ParameterHelp& entry : help::ParameterEntries())
    if (entry.parameter == parameter && NamesMember(entry.members, member)) sentences.push_back(entry.text);
  return sentences;
}

// Subsystems are searched in order and the first entry with this name wins; nullptr when no
// subsystem has one.
const MemberHelp* FindMemberHelp(std::string_view member) {
  for (const HelpSubsystem& s : Subsystems())
    for (const MemberHelp& h : s.entries)
      if (h.member == member) return &h;
  return nullptr;
}

std::string_view SubsystemOf(std::string_view member) {
  for (const HelpSubsystem& s : Subsystems())
    for (const MemberHelp& h : s.entries)
      if (h.member == member) return s.name;
  return {};
}

// Sections follow a fixed order: name and signature, summary, subsystem, parameters, enumerations,
// statuses, then the widening note and limit notes, both empty when they do not apply.
std::string FormatMemberHelp(const MemberDesc& member, const MemberHelp& help) {
  return member.name + member.Signature() + "\n  " + std::string(help.line) + "\n" +
         "Subsystem: " + std::string(SubsystemOf(member.name)) + "\n" + ParametersSection(member) +
         EnumerationsSection(member) + StatusesSection(help) + WideningNote(help) + LimitsSection(member);
}

std::string ClosestMemberName(std::string_view name) {
  // The list of names is built once, on the first call.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all;
    for (const MemberDesc& m : MemberTable::Instance().Members()) all.push_back(m.name);
    return all;
  }();
  // An empty answer makes PrintMemberHelp leave out its suggestion.
  return ClosestName(name, names);
}

bool MatchesMemberPattern(std::string_view pattern, std::string_view name) {
  const bool fromStart = pattern.starts_with(kPatternStart);
  if (fromStart) pattern.remove_prefix(1);
  const bool toEnd = pattern.ends_with(kPatternEnd);
  if (toEnd) pattern.remove_suffix(1);
  // Without the anchors the pattern is wrapped in "*" on both sides. For example, "^fx" becomes
  // "fx*", "tiff$" becomes "*tiff" and "datamatrix" becomes "*datamatrix*".
  return MatchesWildcards(name, std::string(fromStart ? "" : "*") + std::string(pattern) + (toEnd ? "" : "*"));
}

int PrintMemberHelp(std::string_view name, std::ostream& out, std::ostream& err) {
  const MemberDesc* member = MemberTable::Instance().Find(name);
  const MemberHelp* help = member ? FindMemberHelp(member->name) : nullptr;
  // A member in the table but without a help entry is reported just as a misspelt name is.
  if (!help) {
    err << "vexiro: no member " << name;
    if (const std::string closest = ClosestMemberName(name); !closest.empty())
      err << "; did you mean " << closest << "?";
    err << '\n';
    return kExitUnknownMember;
  }
  out << FormatMemberHelp(*member, *help);
  return 0;
}

int PrintMatchingMembers(std::string_view pattern, const std::function<bool(const MemberDesc&)>& isBound,
                         std::ostream& out, std::ostream& err) {
  size_t matched = 0;
  // The help table, not the member table, drives the walk, so a member without a help entry never
  // shows and one whose entry names no member is skipped.
  for (const HelpSubsystem& s : Subsystems()) {
    bool headed = false;
    for (const MemberHelp& h : s.entries) {
      const MemberDesc* m = MemberTable::Instance().Find(h.member);
      if (!m || !MatchesMemberPattern(pattern, m->name)) continue;
      // A subsystem is headed only when it has a match, with a blank line before every heading but
      // the first.
      if (!headed) out << (matched ? "\n" : "") << s.name << ":\n";
      headed = true;
      ++matched;
      out << "  " << m->name << ' ' << m->Signature() << ' ' << (isBound(*m) ? "bound" : "not bound") << '\n';
    }
  }
  if (matched == 0) {
    err << "vexiro: no member matches " << pattern << '\n';
    return kExitNoMatch;
  }
  // The count goes to the error stream, so the output stream holds only the list.
  err << matched << " of " << MemberTable::Instance().size() << " members match " << pattern << '\n';
  return 0;
}

}  // namespace vx::control
