/*
 * Turns JSON into typed field values and writes them into components, in two separate phases.
 * ParseFieldValue checks shapes and ranges through ElementParser and reports each fault to a
 * ProblemSink with its place; references keep their ids as text at this stage. WriteFieldValue
 * later stores the elements through the accessors in FieldInfo, using a RefResolver to turn node
 * and component indices into handles. Between the two, other code has to fill in those indices, or
 * references are written as null. SetFieldFromJson runs both phases at once for fields that hold
 * no references.
 */
#include "platform/scene/field_value.h"

#include <cmath>
#include <limits>

#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/core/json_number.h"

namespace sinkhole {
namespace {

using json = nlohmann::json;

// Supplies the words after "got" in messages. Arrays include their length, since a wrong count is
// a common reason for refusal: "an array of 2" where a three-part vector was expected.
std::string Describe(const json& v) {
    switch (v.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "a bool";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return "an integer";
    case json::value_t::number_float:
        return "a number";
    case json::value_t::string:
        return "a string";
    case json::value_t::array:
        return "an array of " + std::to_string(v.size());
    case json::value_t::object:
        return "an object";
    default:
        return "an unsupported value";
    }
}

// Leaves `out` untouched on failure, so a default set by the caller survives.
bool ReadFloat(const json& v, float& out) {
    const std::optional<float> f = FloatFrom(v);
    if (f) out = *f;
    return f.has_value();
}

// What is wrong with a value of the right shape for a field of numbers: the first number a float cannot
// hold, so that "got an array of 3" does not leave the reader to guess. Empty when there is none.
std::string FirstBadNumber(const json& v) {
    const auto beyond = [](const json& n) {
        return n.dump() + ", beyond what a float holds (" + kFloatRange + ")";
    };
    // A lone number is at fault only if FloatFrom refuses it; then its own text is quoted, because
    // "a number" would not explain the refusal.
    if (v.is_number()) return FloatFrom(v) ? "" : beyond(v);
    if (!v.is_array()) return "";
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return "[" + std::to_string(i) + "] is " + Describe(v[i]);
        if (!FloatFrom(v[i])) return "[" + std::to_string(i) + "] is " + beyond(v[i]);
    }
    return "";
}

// The value as a message describes it after "got": its kind, and the element at fault in an array of
// numbers.
std::string DescribeFor(FieldKind kind, const json& v) {
    // Only these kinds are read as floats. For [1, "x", 3] in a Vector3 field the result is "an
    // array of 3 whose [1] is a string"; for an Int or String field it is just the kind of value.
    const bool numbers = kind == FieldKind::Float || kind == FieldKind::Vector2 ||
                         kind == FieldKind::Vector3 || kind == FieldKind::Rotation ||
                         kind == FieldKind::Color;
    const std::string bad = numbers ? FirstBadNumber(v) : "";
    if (bad.empty()) return Describe(v);
    if (v.is_number()) return bad;
    return Describe(v) + " whose " + bad;
}

bool ReadInt(const json& v, int& out) {
    if (v.is_number_integer()) {
        const auto n = v.get<int64_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(n);
        return true;
    }
    if (v.is_number_unsigned()) {
        const auto n = v.get<uint64_t>();
        if (n > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(n);
        return true;
    }
    // 3.0 is an integer written with a point; 3.5 is not.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The range is tested before the cast, since converting a double that int cannot hold is
        // undefined behavior. 3e9 is a whole number but is refused here.
        if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

// Needs exactly N numbers and writes them to N consecutive floats, so callers pass the first
// member of a vector. On failure some of `out` may already be written; callers must then discard
// it.
template <int N> bool ReadFloats(const json& v, float* out) {
    if (!v.is_array() || v.size() != N) return false;
    for (int i = 0; i < N; ++i)
        if (!ReadFloat(v[static_cast<size_t>(i)], out[i])) return false;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts an array of three or four numbers, or a string "#RRGGBB" or "#RRGGBBAA". Array numbers
// are taken as they are and not clamped to 0..1; hex pairs are divided by 255.
bool ReadColor(const json& v, Color& out) {
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // The fourth entry stays 1 when no alpha is given, so a three-part color is opaque.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i)
            if (!ReadFloat(v[i], c[i])) return false;
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    // Each pass reads one pair of digits after the '#'. Seven characters give three passes and
    // nine give four. "#FF8000" becomes 1, 128/255 (about 0.502), 0, with alpha still 1.
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        const int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// Parses single elements of one field; for a list field the same parser is used for each entry. A
// failed parse returns nullopt after adding at least one problem to the sink.
class ElementParser {
public:
    ElementParser(const FieldInfo& f, const TypeRegistry& t, ProblemSink& s)
        : field_(f), types_(t), sink_(s) {}

    // The alternative stored in the Element must be the one WriteElement takes out for the same
    // kind. A new kind therefore needs a case in both switches.
    std::optional<FieldValue::Element> Parse(const json& v, const std::string& place) {
        switch (field_.kind) {
        case FieldKind::Bool:
            if (v.is_boolean()) return v.get<bool>();
            break;
        case FieldKind::Int: {
            int n = 0;
            if (ReadInt(v, n)) return n;
            break;
        }
        case FieldKind::Float: {
            float x = 0;
            if (ReadFloat(v, x)) return x;
            break;
        }
        case FieldKind::String:
            if (v.is_string()) return v.get<std::string>();
            break;
        case FieldKind::Vector2: {
            Vec2 x;
            if (ReadFloats<2>(v, &x.x)) return x;
            break;
        }
        case FieldKind::Vector3: {
            Vec3 x;
            if (ReadFloats<3>(v, &x.x)) return x;
            break;
        }
        case FieldKind::Color: {
            Color c;
            if (ReadColor(v, c)) return c;
            break;
        }
        case FieldKind::Rotation: {
            Vec3 e;
            // Files hold Euler angles, but the element holds the quaternion, so the conversion
            // happens once, at parse time.
            if (ReadFloats<3>(v, &e.x)) return QuatFromEuler(e);
            break;
        }
        case FieldKind::Object:
        case FieldKind::TransformRef:
        case FieldKind::ComponentRef:
            return ParseRef(v, place, field_.kind == FieldKind::ComponentRef);
        case FieldKind::Binding:
            return ParseBinding(v, place);
        case FieldKind::Custom:
            return ParseCustom(v, place);
        }
        // Reached only by the cases that break. References, bindings and custom values return
        // directly, because they report their own, more exact problems.
        sink_.Add(place, std::string("expected ") + FieldKindName(field_.kind) + ", got " +
                             DescribeFor(field_.kind, v));
        return std::nullopt;
    }

private:
    // `v` must be an object, since key() is not valid on iterators of other JSON values. All
    // unknown keys are reported, not just the first, so a misspelled optional key cannot pass
    // unnoticed.
    bool KnownKeys(const json& v, std::initializer_list<const char*> keys, const std::string& place) {
        bool ok = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            bool known = false;
            for (const char* k : keys)
                known = known || it.key() == k;
            if (!known) {
                sink_.Add(place + "." + it.key(), "unknown key; expected one of " + JoinKeys(keys));
                ok = false;
            }
        }
        return ok;
    }
    static std::string JoinKeys(std::initializer_list<const char*> keys) {
        std::string out;
        for (const char* k : keys)
            out += (out.empty() ? "" : ", ") + std::string(k);
        return out;
    }

    // Has three outcomes: nullopt when the key is present but wrong (already reported), a null
    // pointer when there is no "component" key, and otherwise the type. Callers must test the
    // optional before they use the pointer in it.
    std::optional<const TypeInfo*> ComponentType(const json& v, const std::string& place) {
        if (!v.contains("component")) return nullptr;
        const json& c = v["component"];
        if (!c.is_string()) {
            sink_.Add(place + ".component", "expected a component type name, got " + Describe(c));
            return std::nullopt;
        }
        const TypeInfo* t = types_.Find(c.get_ref<const std::string&>());
        if (!t) {
            sink_.Add(place + ".component", "unknown component type '" + c.get<std::string>() + "'");
            return std::nullopt;
        }
        return t;
    }

    std::optional<FieldValue::Element> ParseRef(const json& v, const std::string& place,
                                                bool allowComponent) {
        RefValue r;
        r.place = place;
        if (v.is_null()) {
            // An explicit null is a finished reference: it has no id to look up, so it is marked
            // resolved at once.
            r.resolved = true;
            return r;
        }
        if (!v.is_object() || !v.contains("ref") || !v["ref"].is_string() ||
            v["ref"].get_ref<const std::string&>().empty()) {
            sink_.Add(place,
                      std::string("expected ") + FieldKindName(field_.kind) + " or null, got " + Describe(v));
            return std::nullopt;
        }
        // Only component references may name a "component"; for object and transform references
        // that key is reported as unknown.
        const bool keysOk =
            allowComponent ? KnownKeys(v, {"ref", "component"}, place) : KnownKeys(v, {"ref"}, place);
        r.id = v["ref"].get<std::string>();
        auto type = ComponentType(v, place);
        // Tested only after both calls, so an unknown key and a bad component type are reported
        // together.
        if (!keysOk || !type) return std::nullopt;
        r.type = *type;
        return r;
    }

    // After the basic shape is accepted, faults only clear `ok` and parsing goes on, so one pass
    // lists everything wrong with the binding. The target's id is stored as text; whether the
    // object and the method exist is not checked here.
    std::optional<FieldValue::Element> ParseBinding(const json& v, const std::string& place) {
        BindingValue b;
        if (v.is_null()) {
            b.target.resolved = true;
            return b;
        }
        if (!v.is_object() || !v.contains("target") || !v.contains("method")) {
            sink_.Add(place, std::string("expected ") + FieldKindName(FieldKind::Binding) + " or null, got " +
                                 Describe(v));
            return std::nullopt;
        }
        bool ok = KnownKeys(v, {"target", "component", "method", "arg", "argFrom"}, place);
        const json& target = v["target"];
        const json& method = v["method"];
        if (!target.is_string() || target.get_ref<const std::string&>().empty()) {
            sink_.Add(place + ".target", "expected an object or component id, got " + Describe(target));
            ok = false;
        }
        if (!method.is_string() || method.get_ref<const std::string&>().empty()) {
            sink_.Add(place + ".method", "expected a method name, got " + Describe(method));
            ok = false;
        }
        auto type = ComponentType(v, place);
        if (!type) ok = false;
        if (v.contains("arg") && v.contains("argFrom")) {
            sink_.Add(place, "give either 'arg' or 'argFrom', not both");
            ok = false;
        }
        if (v.contains("arg")) {
            const json& a = v["arg"];
            // The JSON type decides the argument type: 3 is stored as an int and 3.0 as a float.
            // This differs from an Int field, where ReadInt takes 3.0 as 3.
            if (a.is_boolean())
                b.argument = a.get<bool>();
            else if (a.is_number_integer() || a.is_number_unsigned()) {
                int n = 0;
                if (ReadInt(a, n))
                    b.argument = n;
                else
                    ok = false, sink_.Add(place + ".arg", "integer out of range");
            } else if (a.is_number_float()) {
                if (const std::optional<float> f = FloatFrom(a))
                    b.argument = *f;
                else
                    ok = false, sink_.Add(place + ".arg", "expected a number from " +
                                                              std::string(kFloatRange) + ", got " + a.dump());
            } else if (a.is_string())
                b.argument = a.get<std::string>();
            else {
                sink_.Add(place + ".arg", "expected true/false, a number or a string, got " + Describe(a));
                ok = false;
            }
        }
        // ParseArgFrom stands on the left of && so that it runs, and reports its problems, even
        // when `ok` is already false.
        if (v.contains("argFrom")) ok = ParseArgFrom(v["argFrom"], place + ".argFrom", b) && ok;
        if (!ok) return std::nullopt;
        // target and method are known to be non-empty strings by now, since each failed test above
        // cleared `ok`.
        b.target.id = target.get<std::string>();
        b.target.type = *type;
        b.target.place = place + ".target";
        b.method = method.get<std::string>();
        return b;
    }

    bool ParseArgFrom(const json& a, const std::string& place, BindingValue& b) {
        // The presence of "instance" alone selects this form, so a "ref" beside it is reported as
        // an unknown key.
        if (a.is_object() && a.contains("instance")) return ParseArgFromInstance(a, place, b);
        if (!a.is_object() || !a.contains("ref") || !a["ref"].is_string() || !a.contains("field") ||
            !a["field"].is_string()) {
            sink_.Add(place, "expected {\"ref\": ID, \"component\": TYPE, \"field\": NAME} or "
                             "{\"instance\": TYPE, \"field\": NAME}, got " +
                                 Describe(a));
            return false;
        }
        bool ok = KnownKeys(a, {"ref", "component", "field"}, place);
        auto type = ComponentType(a, place);
        if (!type) return false;
        // The flag marks that a source was given, apart from whether its id can be resolved later.
        // The field name is only stored; unlike the instance form, it is not looked up in the type
        // here.
        b.hasArgumentSource = true;
        b.argumentSource.id = a["ref"].get<std::string>();
        b.argumentSource.type = *type;
        b.argumentSource.place = place;
        b.argumentField = a["field"].get<std::string>();
        return ok;
    }

    /// `{"instance": TYPE, "field": NAME}`: a field of the registered instance of a single-instance
    /// type, which a file can name without reaching the object that carries it.
    bool ParseArgFromInstance(const json& a, const std::string& place, BindingValue& b) {
        bool ok = KnownKeys(a, {"instance", "field"}, place);
        const json& name = a["instance"];
        if (!name.is_string()) {
            sink_.Add(place + ".instance", "expected a component type name, got " + Describe(name));
            return false;
        }
        if (!a.contains("field") || !a["field"].is_string()) {
            sink_.Add(place + ".field", "expected a field name");
            return false;
        }
        const TypeInfo* type = types_.Find(name.get_ref<const std::string&>());
        if (!type) {
            sink_.Add(place + ".instance", "unknown component type '" + name.get<std::string>() + "'");
            return false;
        }
        // Without an instance accessor the type has no single object to read from, so the file has
        // to name a component by id.
        if (!type->instance) {
            sink_.Add(place + ".instance", type->name +
                                               " is not a single-instance type; name a component with "
                                               "\"ref\" instead");
            return false;
        }
        const std::string field = a["field"].get<std::string>();
        const FieldInfo* f = type->FindField(field);
        if (!f) {
            sink_.Add(place + ".field", type->name + " has no field '" + field + "'");
            return false;
        }
        // A field without a `read` function cannot supply an argument, so it is refused while the
        // place in the file is still known, not when the call is made.
        if (!f->read) {
            sink_.Add(place + ".field",
                      "field '" + field + "' of " + type->name +
                          " cannot be read as an argument (bool, int, float or string fields can)");
            return false;
        }
        b.argumentInstance = type;
        b.argumentField = field;
        return ok;
    }

    // The field's own parse function fills a value created by makeValue, and shared_ptr<void>
    // keeps it alive without its type being known here. Its error text follows "expected ", so it
    // must be worded as what was expected.
    std::optional<FieldValue::Element> ParseCustom(const json& v, const std::string& place) {
        std::shared_ptr<void> parsed = field_.makeValue();
        if (const Result<Done> read = field_.parse(parsed.get(), v); !read) {
            sink_.Add(place, "expected " + read.error());
            return std::nullopt;
        }
        return CustomValue{std::move(parsed)};
    }

    // All three are references, so a parser must not outlive the field, the registry or the sink
    // it was made with.
    const FieldInfo& field_;
    const TypeRegistry& types_;
    ProblemSink& sink_;
};

// Unchecked cast: the caller must know from the field's kind that `p` points to a T.
template <class T> T& At(void* p) {
    return *static_cast<T*>(p);
}

// A scene call with its target and argument source resolved to the objects made; empty without `refs`.
Binding ResolveBinding(const BindingValue& s, const RefResolver* refs) {
    Binding b;
    // An unset target gives a default Binding. This covers a null in the file as well as a write
    // without a resolver.
    if (!refs || s.target.node < 0) return b;
    b.object = Ref<GameObject>::FromId(refs->Object(s.target.node));
    // The component is optional: if no index was resolved, the binding names only the object.
    if (s.target.component >= 0)
        b.component = Ref<Component>::FromId(refs->ComponentAt(s.target.node, s.target.component));
    b.method = s.method;
    b.argument = s.argument;
    if (s.argumentInstance) {
        b.argumentInstance = s.argumentInstance;
        b.argumentField = s.argumentField;
    }
    // The field name is kept even if the source has no node, so argumentField can be set while
    // argumentSource is still null.
    if (s.hasArgumentSource) {
        b.argumentField = s.argumentField;
        if (s.argumentSource.node >= 0)
            b.argumentSource =
                Ref<Component>::FromId(refs->ComponentAt(s.argumentSource.node, s.argumentSource.component));
    }
    return b;
}

// Expects `e` to hold the alternative that ElementParser produces for this kind; std::get throws
// on any other.
void WriteElement(void* address, const FieldInfo& field, const FieldValue::Element& e,
                  const RefResolver* refs) {
    switch (field.kind) {
    case FieldKind::Bool:
        At<bool>(address) = std::get<bool>(e);
        return;
    case FieldKind::Int:
        At<int>(address) = std::get<int>(e);
        return;
    case FieldKind::Float:
        At<float>(address) = std::get<float>(e);
        return;
    case FieldKind::String:
        At<std::string>(address) = std::get<std::string>(e);
        return;
    case FieldKind::Vector2:
        At<Vec2>(address) = std::get<Vec2>(e);
        return;
    case FieldKind::Vector3:
        At<Vec3>(address) = std::get<Vec3>(e);
        return;
    case FieldKind::Color:
        At<Color>(address) = std::get<Color>(e);
        return;
    case FieldKind::Rotation:
        At<Quat>(address) = std::get<Quat>(e);
        return;
    case FieldKind::Object:
    case FieldKind::TransformRef:
    case FieldKind::ComponentRef: {
        // Every Ref<T> is a standard-layout wrapper of one HandleId (a transform's is its object's).
        const RefValue& r = std::get<RefValue>(e);
        // Starts as a null handle and is written in any case, so an unresolved or null reference
        // overwrites whatever the field held before.
        HandleId id{};
        if (refs && r.node >= 0)
            id = field.kind == FieldKind::ComponentRef ? refs->ComponentAt(r.node, r.component)
                                                       : refs->Object(r.node);
        At<HandleId>(address) = id;
        return;
    }
    case FieldKind::Binding:
        At<Binding>(address) = ResolveBinding(std::get<BindingValue>(e), refs);
        return;
    case FieldKind::Custom:
        // Only the field knows the concrete type behind the pointer, so the assignment is left to
        // its own function.
        field.assignValue(address, std::get<CustomValue>(e).value.get());
        return;
    }
}

// These are the kinds whose values need a RefResolver to be written; a new kind that holds ids
// must be added here so that SetFieldFromJson refuses it.
bool HoldsReference(const FieldInfo& f) {
    return f.kind == FieldKind::Object || f.kind == FieldKind::TransformRef ||
           f.kind == FieldKind::ComponentRef || f.kind == FieldKind::Binding;
}

} // namespace

bool FieldValue::IsEmpty(const FieldInfo& field) const {
    // A list is judged only by its length: a list with one null reference is not empty.
    if (field.isList) return elements.empty();
    if (elements.empty()) return true;
    const Element& e = elements.front();
    // The parser refuses empty ids and method names, so in parsed values an empty one means the
    // file said null. Numbers, bools, vectors and colors do not count as empty, even when zero.
    if (const auto* r = std::get_if<RefValue>(&e)) return r->id.empty();
    if (const auto* b = std::get_if<BindingValue>(&e)) return b->method.empty();
    if (const auto* s = std::get_if<std::string>(&e)) return s->empty();
    return false;
}

std::optional<FieldValue> ParseFieldValue(const FieldInfo& field, const nlohmann::json& value,
                                          const TypeRegistry& types, ProblemSink& sink,
                                          const std::string& place) {
    ElementParser parser(field, types, sink);
    FieldValue out;
    // A single value becomes a list of one element, so the same storage serves both forms.
    if (!field.isList) {
        auto e = parser.Parse(value, place);
        if (!e) return std::nullopt;
        out.elements.push_back(std::move(*e));
        return out;
    }
    if (!value.is_array()) {
        sink.Add(place,
                 std::string("expected a list of ") + FieldKindName(field.kind) + ", got " + Describe(value));
        return std::nullopt;
    }
    bool ok = true;
    out.elements.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // The index is added to the place, so a fault in the third entry of "targets" is reported
        // at targets[2]. Later entries are still parsed after a failure.
        auto e = parser.Parse(value[i], place + "[" + std::to_string(i) + "]");
        if (e)
            out.elements.push_back(std::move(*e));
        else
            ok = false;
    }
    // One bad entry discards the whole list, since dropping just that entry would shift the ones
    // after it.
    if (!ok) return std::nullopt;
    return out;
}

void WriteFieldValue(Component& target, const FieldInfo& field, const FieldValue& value,
                     const RefResolver* refs) {
    void* address = field.address(target);
    if (!field.isList) {
        // With no element the field keeps its current value; nothing is reset.
        if (!value.elements.empty()) WriteElement(address, field, value.elements.front(), refs);
        return;
    }
    // Must come before the listAt calls, which need the slots to exist. The size is set to match
    // the value exactly, so an empty list empties the field.
    field.listResize(address, value.elements.size());
    for (size_t i = 0; i < value.elements.size(); ++i)
        WriteElement(field.listAt(address, i), field, value.elements[i], refs);
}

Result<Done> SetFieldFromJson(Component& target, const FieldInfo& field, const nlohmann::json& value) {
    // Ids have meaning only among the objects of a file, and there is no resolver here. Writing
    // such a field would set it to null, so it is refused instead.
    if (HoldsReference(field))
        return Fail(std::string("a field that holds no references (") + field.name + " holds " +
                    FieldKindName(field.kind) + ")");
    std::vector<ContentProblem> problems;
    ProblemSink sink("", problems);
    // ParseFieldValue requires a registry, but only references and bindings look anything up in
    // it, and those were refused above. An empty one is enough, and being static it is built once.
    static const TypeRegistry kNoTypes;
    auto parsed = ParseFieldValue(field, value, kNoTypes, sink, field.name);
    // Only the first problem is returned, without its place, so for a list the message does not
    // say which entry failed.
    if (!parsed) return Fail(problems.empty() ? std::string("a valid value") : problems.front().message);
    // Reached only after the whole value has parsed, so a refused value leaves the component
    // unchanged.
    WriteFieldValue(target, field, *parsed, nullptr);
    return Done{};
}

} // namespace sinkhole
