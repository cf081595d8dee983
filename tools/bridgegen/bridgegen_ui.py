"""The application's half of the call interface, in namespace agendo::ui: a
value type and a converter for every record and enum, a wrapper class for
every object, and a typed wrapper for every entry point."""

import textwrap

from bridgegen_definition import C_TYPE, UI_CONVERTER, UI_TYPE, Enum, Error, Record, camel, lower_camel


def indent(lines, depth=1):
    return [("    " * depth + line) if line else line for line in lines]


def member(f):
    # Scalars start at zero rather than indeterminate; callers give every field.
    initial = "{}" if f.type.is_scalar() else ""
    return f"{f.type.spell(UI_TYPE)} {camel(f.name)}{initial};"


def struct(name, fields, canonical=False):
    out = [f"struct {name} {{"] + indent([member(f) for f in fields]) + [""]
    if canonical:
        out.append(f"    bool operator==(const {name}& other) const;")
    else:
        out.append(f"    bool operator==(const {name}&) const = default;")
    return out + ["};"]


def type_declaration(declaration):
    if isinstance(declaration, Record):
        return struct(declaration.name, declaration.fields, declaration.canonical_text) + [""]
    if not declaration.has_fields():
        cases = ", ".join(lower_camel(c.name) for c in declaration.cases)
        return [f"enum class {declaration.name} {{ {cases} }};", ""]
    # An enum whose cases carry fields: one struct per case, held in a variant in declaration order.
    out = [f"struct {declaration.name} {{"]
    for case in declaration.cases:
        out += indent(struct(case.name, case.fields))
    out += [f"    std::variant<{', '.join(c.name for c in declaration.cases)}> value;", "",
            f"    bool operator==(const {declaration.name}&) const = default;", "};", ""]
    return out


def converter_declaration(declaration):
    name = declaration.name
    converter = f"FfiConverterType{name}"
    parameter = name if isinstance(declaration, Enum) and not declaration.has_fields() else f"const {name}&"
    return [f"struct {converter} : FfiConverterBuffer<{converter}, {name}> {{",
            f"    static {name} read(ByteReader& reader);",
            f"    static void write({parameter} value, ByteWriter& writer);", "};",
            f"using FfiConverterOptionType{name} = FfiConverterOption<{converter}>;",
            f"using FfiConverterSequenceType{name} = FfiConverterSequence<{converter}>;",
            f"inline {name} {converter}_lift(ByteBuffer buffer) {{ return {converter}::lift(buffer); }}",
            f"inline ByteBuffer {converter}_lower({parameter} value) {{ return {converter}::lower(value); }}", ""]


def types_header(definition):
    out = [definition.banner(), "#pragma once", "", '#include "bridge/ffi_converters.h"',
           '#include "bridge/record_hash.h"']
    out += [f'#include "{d.file_name("types.h")}"' for d in definition.imports]
    out += ["", "#include <QList>", "#include <QString>", "", "#include <cstdint>", "#include <optional>",
            "#include <variant>", "", "namespace agendo::ui {", ""]
    ordered = [d for d in definition.types_in_dependency_order() if not isinstance(d, Error)]
    for declaration in ordered:
        out += type_declaration(declaration)
    for declaration in ordered:
        if isinstance(declaration, Enum) and not declaration.has_fields():
            out.append(f"inline size_t qHash({declaration.name} value, size_t seed = 0) noexcept "
                       f"{{ return ::qHash(int(value), seed); }}")
        else:
            out.append(f"size_t qHash(const {declaration.name}& value, size_t seed = 0);")
    out.append("")
    for declaration in ordered:
        out += converter_declaration(declaration)
    out += ["}  // namespace agendo::ui", ""]
    return "\n".join(out)


def reads(fields, depth):
    """Designated initialisers in declaration order: read in that order."""
    if not fields:
        return ""
    pad = "    " * depth
    return "\n" + ",\n".join(f"{pad}.{camel(f.name)} = {f.type.spell(UI_CONVERTER)}::read(reader)" for f in fields) + \
        "\n" + "    " * (depth - 1)


def writes(fields, source):
    return [f"{f.type.spell(UI_CONVERTER)}::write({source}.{camel(f.name)}, writer);" for f in fields]


def hashes(fields, source, canonical=False):
    out = []
    for f in fields:
        add = "addCanonical" if canonical and f.type.name == "string" else "add"
        out.append(f"hasher.{add}({source}.{camel(f.name)});")
    return out


def record_source(record):
    name, converter = record.name, f"FfiConverterType{record.name}"
    out = [f"{name} {converter}::read(ByteReader& reader)", "{", f"    return {name}{{{reads(record.fields, 2)}}};", "}",
           "", f"void {converter}::write(const {name}& value, ByteWriter& writer)", "{"]
    out += indent(writes(record.fields, "value")) + ["}", ""]
    out += [f"size_t qHash(const {name}& value, size_t seed)", "{", "    RecordHasher hasher(seed);"]
    out += indent(hashes(record.fields, "value", record.canonical_text)) + ["    return hasher.result();", "}", ""]
    if record.canonical_text:
        comparisons = [f"canonicallyEqual({camel(f.name)}, other.{camel(f.name)})" if f.type.name == "string"
                       else f"{camel(f.name)} == other.{camel(f.name)}" for f in record.fields]
        out += [f"bool {name}::operator==(const {name}& other) const", "{",
                "    return " + "\n        && ".join(comparisons) + ";", "}", ""]
    return out


def plain_enum_source(enum):
    name, converter = enum.name, f"FfiConverterType{enum.name}"
    return [f"{name} {converter}::read(ByteReader& reader)", "{",
            f"    return {name}(readEnumCase(reader, {len(enum.cases)}));", "}", "",
            f"void {converter}::write({name} value, ByteWriter& writer)", "{",
            "    writer.writeInt(std::int32_t(value) + 1);", "}", ""]


def per_case(enum, body):
    """A switch over the variant's index that runs `body(case, "c")` on the held case."""
    out = ["switch (value.value.index()) {"]
    for i, case in enumerate(enum.cases):
        out.append(f"case {i}: {{")
        if case.fields:
            out.append(f"    const auto& c = std::get<{i}>(value.value);")
            out += indent(body(case, "c"))
        out += ["    break;", "}"]
    return out + ["}"]


def fields_enum_source(enum):
    name, converter, count = enum.name, f"FfiConverterType{enum.name}", len(enum.cases)
    out = [f"{name} {converter}::read(ByteReader& reader)", "{",
           f"    switch (readEnumCase(reader, {count})) {{"]
    for i, case in enumerate(enum.cases):
        label = "default:  // the last case; readEnumCase allows no other" if i == count - 1 else f"case {i}:"
        out += [f"    {label}", f"        return {{{name}::{case.name}{{{reads(case.fields, 3)}}}}};"]
    out += ["    }", "}", "", f"void {converter}::write(const {name}& value, ByteWriter& writer)", "{",
            "    writer.writeInt(std::int32_t(value.value.index()) + 1);"]
    out += indent(per_case(enum, lambda case, source: writes(case.fields, source))) + ["}", ""]
    out += [f"size_t qHash(const {name}& value, size_t seed)", "{", "    RecordHasher hasher(seed);",
            "    hasher.add(std::uint64_t(value.value.index()));"]
    out += indent(per_case(enum, lambda case, source: hashes(case.fields, source)))
    return out + ["    return hasher.result();", "}", ""]


def types_source(definition):
    out = [definition.banner(), f'#include "{definition.file_name("types.h")}"', ""]
    if definition.errors():
        out += ['#include "bridge/agendo_error.h"', ""]
    out += ["namespace agendo::ui {", ""]
    for declaration in definition.types:
        if isinstance(declaration, Record):
            out += record_source(declaration)
        elif isinstance(declaration, Error):
            # The error class is written by hand; it must keep the definition's cases.
            out += [f"static_assert({declaration.name}::caseCount == {len(declaration.cases)});"]
            out += [f"static_assert(int({declaration.name}::Kind::{case}) == {i});"
                    for i, case in enumerate(declaration.cases)] + [""]
        elif declaration.has_fields():
            out += fields_enum_source(declaration)
        else:
            out += plain_enum_source(declaration)
    out += ["}  // namespace agendo::ui", ""]
    return "\n".join(out)


def parameters(e):
    return ", ".join(f"{a.type.ui_parameter()} {camel(a.name)}" for a in e.args)


def ui_result(e):
    return e.result.spell(UI_TYPE) if e.result else "void"


def core_call(e):
    """makeCoreCall around the entry point: the handle for a method first, then the arguments in order."""
    lines = ["void* handle = clonePointer();"] if e.kind == "method" else []
    lines += [f"auto {camel(a.name)}Lowered = {a.type.spell(UI_CONVERTER)}::lower({camel(a.name)});" for a in e.args]
    arguments = (["handle"] if e.kind == "method" else []) + [f"{camel(a.name)}Lowered" for a in e.args]
    lines.append(f"return {e.c_name()}({', '.join(arguments + ['callStatus'])});")
    handler = ", agendoErrorHandler" if e.throws else ""
    return "\n".join(["makeCoreCall(", "    [&](CallStatus* callStatus) {"] + indent(lines, 2) + [f"    }}{handler})"])


def guarded(e, expression):
    """A wrapper that declares no error stops the process on any failure."""
    if e.throws:
        return expression
    return f"fatalOnThrow([&] {{\n    return {textwrap.indent(expression, '    ').lstrip()};\n}})"


def function_body(e, lifted):
    call = core_call(e)
    return "return " + guarded(e, f"{lifted}::lift({call})" if lifted else call) + ";"


# The future functions of each C result type.
FUTURE_KINDS = {"ByteBuffer": "buffer", "int8_t": "i8", "uint32_t": "u32", "uint64_t": "u64", "int64_t": "i64",
                "double": "f64", "void*": "pointer", "void": "void"}


def future_kind(e):
    return FUTURE_KINDS[e.result.spell(C_TYPE) if e.result else "void"]


def async_result(e):
    return f"QFuture<{ui_result(e)}>"


def async_body(e):
    """The driver on a pool thread: lower, start, poll, complete, lift, free."""
    kind = future_kind(e)
    captures = ", ".join(["="] if e.args else [])
    lowered = ", ".join(f"{a.type.spell(UI_CONVERTER)}::lower({camel(a.name)})" for a in e.args)
    lift = f"[](auto raw) {{ return {e.result.spell(UI_CONVERTER)}::lift(raw); }}" if e.result else "nullptr"
    handler = "agendoErrorHandler" if e.throws else "nullptr"
    return "\n".join([
        f"return runOffMainThread([{captures}] {{",
        "    return makeCoreCallAsync(",
        f"        [&] {{ return {e.c_name()}({lowered}); }},",
        f"        ffi_agendo_core_future_poll_{kind},",
        f"        [](std::uint64_t future, CallStatus* status) {{ return ffi_agendo_core_future_complete_{kind}(future, status); }},",
        f"        ffi_agendo_core_future_free_{kind}, {lift}, {handler});",
        "});"])


def function_source(e, qualified_name):
    if e.is_async:
        body = async_body(e)
        return f"{async_result(e)} {qualified_name}({parameters(e)})\n{{\n{textwrap.indent(body, '    ')}\n}}\n"
    lifted = e.result.spell(UI_CONVERTER) if e.result else None
    body = function_body(e, lifted)
    return f"{ui_result(e)} {qualified_name}({parameters(e)})\n{{\n{textwrap.indent(body, '    ')}\n}}\n"


def object_declaration(obj):
    name = obj.name
    out = [f"// The {name} operations; code that only calls them may hold this type.",
           f"class {name}Protocol {{", "public:", f"    virtual ~{name}Protocol() = default;"]
    out += [f"    virtual {ui_result(m)} {camel(m.name)}({parameters(m)}) = 0;" for m in obj.methods]
    out += ["};", "",
            f"// Owns one reference to a core {name}; every call passes the core a clone of it.",
            f"class {name} : public CoreObject, public {name}Protocol {{", "public:",
            f"    explicit {name}(void* unsafeFromRawPointer);", f"    explicit {name}(NoPointer noPointer);"]
    for c in obj.constructors:
        if c.name == "new":
            out.append(f"    explicit {name}({parameters(c)});")
        else:
            out.append(f"    static std::shared_ptr<{name}> {camel(c.name)}({parameters(c)});")
    out += [f"    {ui_result(m)} {camel(m.name)}({parameters(m)}) override;" for m in obj.methods]
    converter = f"FfiConverterType{name}"
    out += ["};", "", f"using {converter} = FfiConverterObject<{name}>;",
            f"inline std::shared_ptr<{name}> {converter}_lift(void* handle) {{ return {converter}::lift(handle); }}",
            f"inline void* {converter}_lower(const std::shared_ptr<{name}>& value) {{ return {converter}::lower(value); }}",
            ""]
    return out


def callback_declaration(callback):
    name, method = callback.name, callback.methods[0]
    converter = f"FfiConverterType{name}"
    return [f"// A listener the application implements; the core calls it on its own threads.",
            f"class {name} {{", "public:", f"    virtual ~{name}() = default;",
            f"    virtual void {camel(method.name)}({parameters(method)}) = 0;", "};", "",
            f"// A listener made by the core and lent to the application; every call goes to the core.",
            f"class {name}Impl : public CoreObject, public {name} {{", "public:",
            f"    explicit {name}Impl(void* unsafeFromRawPointer);", f"    explicit {name}Impl(NoPointer noPointer);",
            f"    void {camel(method.name)}({parameters(method)}) override;", "};", "",
            f"// Lowering a listener lends it to the core under a new handle of the map.",
            f"struct {converter} {{",
            f"    static HandleMap<std::shared_ptr<{name}>>& handleMap();",
            f"    static std::uint64_t lower(const std::shared_ptr<{name}>& value) {{ return handleMap().insert(value); }}",
            f"    static std::shared_ptr<{name}> lift(void* handle) {{ return std::make_shared<{name}Impl>(handle); }}",
            f"    static std::shared_ptr<{name}> read(ByteReader& reader);",
            f"    static void write(const std::shared_ptr<{name}>& value, ByteWriter& writer);", "};",
            f"inline std::uint64_t {converter}_lower(const std::shared_ptr<{name}>& value) {{ return {converter}::lower(value); }}",
            f"inline std::shared_ptr<{name}> {converter}_lift(void* handle) {{ return {converter}::lift(handle); }}",
            f"// Registers the table through which the core calls {name}s.",
            f"void callbackInit{name}();", ""]


def callback_source(callback):
    name, method = callback.name, callback.methods[0]
    converter, op = f"FfiConverterType{name}", camel(method.name)
    c_args = "".join(f"{a.type.spell(C_TYPE)} {a.name}, " for a in method.args)
    lifts = [f"auto {camel(a.name)}Value = {a.type.spell(UI_CONVERTER)}::lift({a.name});" for a in method.args]
    call = f"listener->{op}({', '.join(camel(a.name) + 'Value' for a in method.args)});"
    handles = f"{lower_camel(name)}Handles"
    out = [f"HandleMap<std::shared_ptr<{name}>>& {converter}::handleMap()", "{",
           "    // Never destroyed: the core may free a handle from its own thread at exit.",
           f"    static auto* map = new HandleMap<std::shared_ptr<{name}>>;", "    return *map;", "}", "",
           f"std::shared_ptr<{name}> {converter}::read(ByteReader& reader)", "{",
           "    const auto handle = reader.readInt<std::uint64_t>();",
           "    if (handle == 0) throw BridgeInternalError(BridgeInternalError::Kind::unexpectedNullPointer);",
           "    return lift(reinterpret_cast<void*>(std::uintptr_t(handle)));", "}", "",
           f"void {converter}::write(const std::shared_ptr<{name}>& value, ByteWriter& writer)", "{",
           "    writer.writeInt(lower(value));", "}", "",
           "namespace {", "",
           f"void {lower_camel(name)}{method.name.title().replace('_', '')}(std::uint64_t handle, {c_args}void*, CallStatus* status)",
           "{", "    runCallbackTableFunction(status, [&] {"]
    out += [f"        {line}" for line in lifts]
    out += [f"        const auto listener = {converter}::handleMap().get(handle);", f"        {call}", "    });", "}", "",
            f"void {lower_camel(name)}Free(std::uint64_t handle)", "{",
            f'    freeCallbackHandle({converter}::handleMap(), handle, "{name}");', "}", "",
            f"constexpr VTableCallbackInterface{name} CallbackInterface{name}{{"
            f"{lower_camel(name)}{method.name.title().replace('_', '')}, {lower_camel(name)}Free}};", "",
            f"constexpr HandleFunctions {handles}{{agendo_core_fn_clone_{callback.c_part()}, "
            f"agendo_core_fn_free_{callback.c_part()}}};", "", "}  // namespace", "",
            f"void callbackInit{name}()", "{",
            f"    agendo_core_fn_init_callback_vtable_{callback.c_part()}(&CallbackInterface{name});", "}", "",
            f"{name}Impl::{name}Impl(void* unsafeFromRawPointer) : CoreObject({handles}, unsafeFromRawPointer) {{}}", "",
            f"{name}Impl::{name}Impl(NoPointer noPointer) : CoreObject({handles}, noPointer) {{}}", "",
            function_source(method, f"{name}Impl::{op}")]
    return out


def handles_name(obj):
    return f"{lower_camel(obj.name)}Handles"


def object_source(obj):
    name, handles = obj.name, handles_name(obj)
    out = [f"{name}::{name}(void* unsafeFromRawPointer) : CoreObject({handles}, unsafeFromRawPointer) {{}}", "",
           f"{name}::{name}(NoPointer noPointer) : CoreObject({handles}, noPointer) {{}}", ""]
    for c in obj.constructors:
        if c.name == "new":
            call = guarded(c, core_call(c))
            out += [f"{name}::{name}({parameters(c)})", f"    : CoreObject({handles},",
                    textwrap.indent(call, " " * 16) + ")", "{", "}", ""]
        else:
            body = function_body(c, f"FfiConverterType{name}")
            out += [f"std::shared_ptr<{name}> {name}::{camel(c.name)}({parameters(c)})", "{",
                    textwrap.indent(body, "    "), "}", ""]
    out += [function_source(m, f"{name}::{camel(m.name)}") for m in obj.methods]
    return out


def wrappers_header(definition, contract):
    out = [definition.banner(), "#pragma once", "", f'#include "{definition.file_name("types.h")}"',
           '#include "bridge/core_object.h"', '#include "bridge/ffi_converters.h"']
    # The imported objects' wrapper classes, which this definition's arguments and results may name.
    out += [f'#include "{d.file_name("wrappers.h")}"' for d in definition.imports]
    if contract:
        out.append('#include "bridge/startup_check.h"')
    if definition.callbacks:
        out.append('#include "bridge/handle_map.h"')
    out += ["", "#include <QFuture>", "", "#include <cstdint>", "#include <memory>", "", "namespace agendo::ui {", ""]
    for callback in definition.callbacks:
        out += callback_declaration(callback)
    for obj in definition.objects:
        out += object_declaration(obj)
    for e in definition.functions:
        out.append(f"// {e.signature()}")
        result = async_result(e) if e.is_async else ui_result(e)
        out.append(f"{result} {camel(e.name)}({parameters(e)});")
    if contract:
        out += ["", "// What the start-up check expects of the core this application was built with.",
                "extern const CoreContract linkedCoreContract;"]
    out += ["", "}  // namespace agendo::ui", ""]
    return "\n".join(out)


def wrappers_source(definition, contract):
    out = [definition.banner(), f'#include "{definition.file_name("wrappers.h")}"', "",
           f'#include "{definition.file_name("entry_points.h")}"', '#include "bridge/agendo_error.h"',
           '#include "bridge/core_call.h"', '#include "bridge/fatal.h"']
    if definition.callbacks:
        out.append('#include "bridge/callback_tables.h"')
    if any(e.is_async for e in definition.functions):
        out.append('#include "bridge/core_call_async.h"')
    out += ["", "namespace agendo::ui {", ""]
    for callback in definition.callbacks:
        out += callback_source(callback)
    if definition.objects:
        out += ["namespace {", ""]
        out += [f"constexpr HandleFunctions {handles_name(o)}{{agendo_core_fn_clone_{o.c_part()}, "
                f"agendo_core_fn_free_{o.c_part()}}};" for o in definition.objects]
        out += ["", "}  // namespace", ""]
    for obj in definition.objects:
        out += object_source(obj)
    out += [function_source(e, camel(e.name)) for e in definition.functions]
    if contract:
        out += ["namespace {", "", "constexpr ChecksumCheck checksums[] = {"]
        out += [f'    {{"{e.checksum_name()}", {e.checksum_name()}, 0x{e.checksum:04X}}},'
                for e in definition.entry_points()]
        out += ["};", "", "void registerCallbackTables()", "{"]
        out += [f"    callbackInit{c.name}();" for c in definition.callbacks]
        out += ["}", "", "}  // namespace", "",
                "constinit const CoreContract linkedCoreContract{ffi_agendo_core_contract_version, checksums, "
                "registerCallbackTables};", ""]
    out += ["}  // namespace agendo::ui", ""]
    return "\n".join(out)
