/*
 * Keeps the check that refuses a call whose path argument holds a NUL, the answer such a refused
 * call gives, and two registries keyed by class type for dispatch to look up: how a refused call
 * marks an object's last status, and how an error stopped inside a member is taken back out. Both
 * registries are plain maps behind accessor functions, and registering a class again replaces its
 * entry.
 */
#include "control/path_arguments.h"

#include <algorithm>
#include <map>
#include <variant>


namespace vx::control {
namespace {

// A function-local static is built on its first use, so a registration made while another file's
// statics are being initialized still finds the map ready.
std::map<std::type_index, RefusalMark>& Refusals() {
  static std::map<std::type_index, RefusalMark> refusals;
  return refusals;
}

std::map<std::type_index, EscapedErrorTake>& EscapedErrorSources() {
  static std::map<std::type_index, EscapedErrorTake> sources;
  return sources;
}

bool HoldsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

// A text, or an array of texts, with a NUL in one of them.
bool HoldsNul(const Variant& value) {
  const Variant& v = value.Deref();
  if (const SafeArray* array = v.ArrayPtr()) {
    const auto* texts = std::get_if<TypedArray<std::string>>(array);
    // Only an array of texts can hold a NUL here; an array of any other element type answers
    // false, and so does a scalar that is not a text.
    return texts != nullptr && std::any_of(texts->data.begin(), texts->data.end(),
                                           [](const std::string& s) { return HoldsNul(s); });
  }
  return v.Type() == VarType::BStr && HoldsNul(v.AsStr());
}

}  // namespace

bool NamesAFile(const ParamDesc& param) {
  if (param.type.base != BaseType::String) return false;
  const std::string name = FoldCase(param.name);
  return name.find("path") != std::string::npos || name.find("file") != std::string::npos;
}

bool HoldsCutPath(const MemberDesc& member, const std::vector<Variant>& args) {
  // Stops at the shorter of parameters and arguments, so surplus arguments are never checked.
  for (size_t i = 0; i < member.params.size() && i < args.size(); ++i) {
    if (NamesAFile(member.params[i]) && HoldsNul(args[i])) return true;
  }
  return false;
}

Variant RefusedResult(const MemberDesc& member, int32_t status) {
  // A member with no result or an array result answers Empty.
  if (!member.result || member.result->isArray) return Variant();
  switch (member.result->base) {
    case BaseType::Enum:
      // Only an enumeration named VexiroStatus carries the status; any other enumeration answers
      // 0.
      return Variant::I4(member.result->enumName == "VexiroStatus" ? status : 0);
    case BaseType::Long: return Variant::I4(0);
    case BaseType::Integer: return Variant::I2(0);
    case BaseType::Byte: return Variant::Byte(0);
    case BaseType::Single: return Variant::R4(0);
    case BaseType::Double: return Variant::R8(0);
    case BaseType::Boolean: return Variant::Bool(false);
    case BaseType::String: return Variant::Str("");
    case BaseType::Picture: return Variant::Object(VarType::Dispatch, 0);
    case BaseType::Unknown: return Variant::Object(VarType::Unknown, 0);
    case BaseType::Variant: return Variant();
  }
  return Variant();
}

void AddPathRefusal(std::type_index cls, RefusalMark mark) { Refusals().insert_or_assign(cls, std::move(mark)); }

const RefusalMark* PathRefusalOf(std::type_index cls) {
  const auto it = Refusals().find(cls);
  return it == Refusals().end() ? nullptr : &it->second;
}

void AddEscapedErrorSource(std::type_index cls, EscapedErrorTake take) {
  EscapedErrorSources().insert_or_assign(cls, std::move(take));
}

const EscapedErrorTake* EscapedErrorSourceOf(std::type_index cls) {
  const auto it = EscapedErrorSources().find(cls);
  return it == EscapedErrorSources().end() ? nullptr : &it->second;
}

}  // namespace vx::control
