"""The core's half of the call interface: the C header shared by both halves,
the exported entry points, and the wire form of every record and enum."""

from bridgegen_definition import C_TYPE, CORE_TYPE, Callback, Enum, Error, Record, camel


def handle_functions(definition):
    """(C name part, core class template) of every kind whose handles are cloned and freed."""
    kinds = [(o.c_part(), f"bridge::Shared<{o.namespace}::{o.name}>") for o in definition.objects]
    kinds += [(c.c_part(), f"bridge::ListenerCell<{c.namespace}::{c.name}>") for c in definition.callbacks]
    return kinds


def c_header(definition):
    guard = "AGENDO_CORE_ENTRY_POINTS_" + definition.stem().upper()
    lines = [definition.banner().replace("//", "/*", 1).rstrip() + " */",
             f"#ifndef {guard}", f"#define {guard}", "", '#include "agendo_core.h"', "",
             "#ifdef __cplusplus", 'extern "C" {', "#endif", ""]
    if definition.contract_version is not None:
        lines += ["/* The version of the call protocol, compared by the application at start-up. */",
                  f"#define AGENDO_CORE_CONTRACT_VERSION {definition.contract_version}u", ""]
    for callback in definition.callbacks:
        lines += vtable_declaration(callback)
    for part, _ in handle_functions(definition):
        lines.append(f"/* Handles of {part}: a clone carries one more reference, a free releases the one it carries. */")
        lines.append(f"AGENDO_CORE_EXPORT void* agendo_core_fn_clone_{part}(void* ptr, CallStatus* call_status);")
        lines.append(f"AGENDO_CORE_EXPORT void agendo_core_fn_free_{part}(void* ptr, CallStatus* call_status);")
    for e in definition.entry_points():
        lines.append(f"/* {e.signature()} */")
        lines.append(f"AGENDO_CORE_EXPORT {e.c_result()} {e.c_name()}({e.c_parameters()});")
        lines.append(f"AGENDO_CORE_EXPORT uint16_t {e.checksum_name()}(void);")
    lines += ["", "#ifdef __cplusplus", "}", "#endif", "", "#endif", ""]
    return "\n".join(lines)


def vtable_declaration(callback):
    """The table of C functions through which the core calls the application's listeners."""
    name, method = callback.name, callback.methods[0]
    arguments = "".join(f"{a.type.spell(C_TYPE)} {a.name}, " for a in method.args)
    return [f"/* The application's {name} functions, registered once at start-up. */",
            f"typedef struct VTableCallbackInterface{name} {{",
            f"    void (*{camel(method.name)})(uint64_t handle, {arguments}void* outReturn, CallStatus* status);",
            "    void (*callbackFree)(uint64_t handle);",
            f"}} VTableCallbackInterface{name};",
            f"AGENDO_CORE_EXPORT void agendo_core_fn_init_callback_vtable_{callback.c_part()}"
            f"(const VTableCallbackInterface{name}* vtable);", ""]


def proxy_name(callback):
    return f"lift_callback_{callback.c_part()}"


def callback_proxy(callback):
    """The core's side of an application listener: calls go through the registered
    table; releasing the last reference frees the application's handle."""
    name, method = callback.name, callback.methods[0]
    core_name = f"{callback.namespace}::{name}"
    handler, table = f"CallbackHandler{name}", f"{callback.c_part()}_table"
    parameters = ", ".join(f"{a.type.spell(CORE_TYPE)} {a.name}" for a in method.args)
    lowered = "".join(f", bridge::lower_result<{a.type.spell(CORE_TYPE)}>({a.name})" for a in method.args)
    return ["namespace {", "",
            f"constinit bridge::ForeignPointerCell<VTableCallbackInterface{name}> {table};", "",
            f"class {handler} final : public {core_name} {{", "public:",
            f"    explicit {handler}(std::uint64_t handle) : handle_(handle) {{}}",
            f"    ~{handler}() override {{ {table}.get_or_abort()->callbackFree(handle_); }}",
            f"    void {method.name}({parameters}) override",
            "    {",
            f"        bridge::call_foreign({table}.get()->{camel(method.name)}, handle_{lowered});",
            "    }", "", "private:", "    std::uint64_t handle_;", "};", "", "}  // namespace", "",
            f"std::shared_ptr<{core_name}> bridge::{proxy_name(callback)}(std::uint64_t handle)", "{",
            f"    return std::make_shared<{handler}>(handle);", "}", "",
            f'extern "C" void agendo_core_fn_init_callback_vtable_{callback.c_part()}'
            f"(const VTableCallbackInterface{name}* vtable)", "{", f"    {table}.set(vtable);", "}", ""]


def core_call(e, arguments):
    owner = f"{e.owner.namespace}::{e.owner.name}" if e.owner else ""
    if e.kind == "method":
        return f"self->{e.name}({arguments})"
    if e.kind == "constructor":
        # C++ has no function named `new`: that constructor is the class's own.
        if e.name == "new":
            return f"bridge::make_object<{owner}>({arguments})"
        return f"{owner}::{e.name}({arguments})"
    return f"{e.namespace}::{e.name}({arguments})"


def core_argument(a):
    # The core reads a byte array as a view of chars, as it reads a file's bytes.
    if a.type.name == "bytes":
        return f"bridge::as_chars({a.name}_value)"
    return f"std::move({a.name}_value)"


def entry_point_body(e):
    out = []
    # The handle, every listener and every buffer are taken over before the
    # first lift, so all are released whichever argument fails.
    if e.kind == "method" and isinstance(e.owner, Callback):
        out.append(f"auto self = bridge::ListenerCell<{e.owner.namespace}::{e.owner.name}>::take(ptr);")
    elif e.kind == "method":
        out.append(f"auto self = bridge::Shared<{e.owner.namespace}::{e.owner.name}>::adopt(ptr);")
    for a in e.args:
        if a.type.is_object():
            out.append(f"auto {a.name}_value = {a.type.spell(CORE_TYPE)}::adopt({a.name});")
        elif a.type.is_callback():
            out.append(f"auto {a.name}_value = bridge::{proxy_name(a.type.declaration)}({a.name});")
        elif a.type.spell(C_TYPE) == "ByteBuffer":
            out.append(f"bridge::ArgBuffer {a.name}_buffer({a.name});")
    # A null handle is refused only then, for the same reason.
    # (A listener cell refuses a null handle as it is taken.)
    owns_shared = e.kind == "method" and not isinstance(e.owner, Callback)
    handles = (["self"] if owns_shared else []) + [f"{a.name}_value" for a in e.args if a.type.is_object()]
    out += [f"bridge::refuse_null_handle({handle});" for handle in handles]
    for a in e.args:
        if a.type.is_object() or a.type.is_callback():
            continue
        source = f"{a.name}_buffer" if a.type.spell(C_TYPE) == "ByteBuffer" else a.name
        out.append(f'auto {a.name}_value = bridge::lift_arg<{a.type.spell(CORE_TYPE)}>("{a.name}", {source});')
    call = core_call(e, ", ".join(core_argument(a) for a in e.args))
    if e.kind == "constructor" or (e.result and e.result.is_object()):
        out.append(f"return bridge::lower_object({call});")
    elif e.result:
        out.append(f"return bridge::lower_result<{e.result.spell(CORE_TYPE)}>({call});")
    else:
        out.append(f"{call};")
    return out


def async_body(e):
    """Lifts the arguments now (a failure becomes the future's result) and hands
    the future the call itself, which runs on the core's background runtime."""
    out = [f"bridge::ArgBuffer {a.name}_buffer({a.name});" for a in e.args if a.type.spell(C_TYPE) == "ByteBuffer"]
    policy = "AgendoError" if e.throws else "None"
    out.append(f"return bridge::start_future<bridge::DeclaredError::{policy}>([&] {{")
    for a in e.args:
        source = f"{a.name}_buffer" if a.type.spell(C_TYPE) == "ByteBuffer" else a.name
        out.append(f'    auto {a.name}_value = bridge::lift_arg<{a.type.spell(CORE_TYPE)}>("{a.name}", {source});')
    captures = ", ".join(f"{a.name}_value = std::move({a.name}_value)" for a in e.args)
    call = core_call(e, ", ".join(core_argument(a) for a in e.args))
    result = f"bridge::lower_result<{e.result.spell(CORE_TYPE)}>({call})" if e.result else f"({call}, bridge::NoValue{{}})"
    out += [f"    return [{captures}]() mutable {{ return {result}; }};", "});"]
    return out


def core_entry_points(definition):
    out = [definition.banner(), f'#include "{definition.file_name("entry_points.h")}"',
           f'#include "{definition.file_name("wire.h")}"', "",
           '#include "agendo_core.h"', '#include "bridge/call.h"', '#include "bridge/handles.h"']
    if definition.callbacks:
        out.append('#include "bridge/callbacks.h"')
    if any(e.is_async for e in definition.functions):
        out.append('#include "bridge/future.h"')
    out += ["",
           "#include <memory>", "", "namespace bridge = agendo::bridge;", ""]
    for part, kind in handle_functions(definition):
        out += [f'extern "C" void* agendo_core_fn_clone_{part}(void* ptr, CallStatus* call_status)', "{",
                f"    return bridge::call_with_status<bridge::DeclaredError::None>(call_status, "
                f"[&] {{ return {kind}::clone(ptr); }});", "}", "",
                f'extern "C" void agendo_core_fn_free_{part}(void* ptr, CallStatus* call_status)', "{",
                f"    bridge::call_with_status<bridge::DeclaredError::None>(call_status, [&] {{ {kind}::free(ptr); }});",
                "}", ""]
    for callback in definition.callbacks:
        out += callback_proxy(callback)
    for e in definition.entry_points():
        if e.is_async:
            out += [f'extern "C" {e.c_result()} {e.c_name()}({e.c_parameters()})', "{"]
            out += [f"    {line}" for line in async_body(e)]
            out += ["}", "", f"extern \"C\" uint16_t {e.checksum_name()}(void) {{ return 0x{e.checksum:04X}; }}", ""]
            continue
        policy = "AgendoError" if e.throws else "None"
        out.append(f'extern "C" {e.c_result()} {e.c_name()}({e.c_parameters()})')
        out.append("{")
        out.append(f"    return bridge::call_with_status<bridge::DeclaredError::{policy}>(call_status, [&] {{")
        out += [f"        {line}" for line in entry_point_body(e)]
        out += ["    });", "}", "",
                f"extern \"C\" uint16_t {e.checksum_name()}(void) {{ return 0x{e.checksum:04X}; }}", ""]
    return "\n".join(out)


def core_name(declaration):
    return f"{declaration.namespace}::{declaration.name}"


def wire_header(definition, includes):
    out = [definition.banner(), "#pragma once", "", '#include "bridge/wire.h"']
    out += [f'#include "{d.file_name("wire.h")}"' for d in definition.imports]
    out += [f'#include "{header}"' for header in includes]
    out += ["", "#include <cstdint>", "#include <memory>", "#include <string_view>", "", "namespace agendo::bridge {", ""]
    for callback in definition.callbacks:
        out += [f"// A proxy of the application's listener under `handle`, which it frees when released.",
                f"std::shared_ptr<{callback.namespace}::{callback.name}> {proxy_name(callback)}(std::uint64_t handle);", ""]
    for declaration in definition.types:
        name = core_name(declaration)
        if isinstance(declaration, Enum) and not declaration.has_fields():
            out += [f"template <>", f"struct EnumInfo<{name}> {{",
                    f'    static constexpr std::string_view name = "{declaration.name}";',
                    f"    static constexpr int case_count = {len(declaration.cases)};", "};", ""]
        elif not isinstance(declaration, Error):
            out += [f"template <>", f"struct Wire<{name}> {{",
                    f"    static {name} read(WireReader& reader);",
                    f"    static void write(const {name}& value, WireWriter& writer);", "};", ""]
    out += ["}  // namespace agendo::bridge", ""]
    return "\n".join(out)


def field_reads(fields, depth):
    """Designated initialisers in declaration order: read in that order, and checked by name."""
    pad = "    " * depth
    return "\n" + ",\n".join(f"{pad}.{f.name} = Wire<{f.type.spell(CORE_TYPE)}>::read(reader)" for f in fields) + \
        "\n" + "    " * (depth - 1)


def field_writes(fields, source):
    """Binds the fields of `source` in declaration order, so that a core struct
    with other fields, in another order or of other types fails to compile."""
    out = [f"const auto& [{', '.join(f.name for f in fields)}] = {source};"]
    out += [f"write_field<{f.type.spell(CORE_TYPE)}>({f.name}, writer);" for f in fields]
    return out


def record_wire(record):
    name = core_name(record)
    out = [f"{name} Wire<{name}>::read(WireReader& reader)", "{",
           f"    return {name}{{{field_reads(record.fields, 2)}}};", "}", "",
           f"void Wire<{name}>::write(const {name}& value, WireWriter& writer)", "{"]
    out += [f"    {line}" for line in field_writes(record.fields, "value")]
    return out + ["}", ""]


def enum_wire(enum):
    name = core_name(enum)
    count = len(enum.cases)
    out = [f"static_assert(std::variant_size_v<decltype({name}::value)> == {count});"]
    out += [f"static_assert(std::is_same_v<std::variant_alternative_t<{i}, decltype({name}::value)>, {name}::{c.name}>);"
            for i, c in enumerate(enum.cases)]
    out += ["", f"{name} Wire<{name}>::read(WireReader& reader)", "{",
            f'    switch (read_enum_tag(reader, "{enum.name}", {count})) {{']
    for i, case in enumerate(enum.cases):
        label = "default:  // the last case; read_enum_tag allows no other" if i == count - 1 else f"case {i}:"
        out += [f"    {label}", f"        return {{{name}::{case.name}{{{field_reads(case.fields, 3) if case.fields else ''}}}}};"]
    out += ["    }", "}", "", f"void Wire<{name}>::write(const {name}& value, WireWriter& writer)", "{",
            "    writer.write_int<std::int32_t>(std::int32_t(value.value.index()) + 1);",
            "    switch (value.value.index()) {"]
    for i, case in enumerate(enum.cases):
        out.append(f"    case {i}: {{")
        if case.fields:
            out += [f"        {line}" for line in field_writes(case.fields, f"std::get<{i}>(value.value)")]
        out += ["        break;", "    }"]
    out += ["    }", "}", ""]
    return out


def case_positions(name, cases):
    """Pins each case of a hand-written C++ enum to its position in the definition."""
    return [f"static_assert(int({name}::{case}) == {i});" for i, case in enumerate(cases)]


def wire_source(definition):
    out = [definition.banner(), f'#include "{definition.file_name("wire.h")}"', "",
           "#include <type_traits>", "#include <variant>", "", "namespace agendo::bridge {", "namespace {", "",
           "template <class Declared, class Field>",
           "void write_field(const Field& field, WireWriter& writer)", "{",
           '    static_assert(std::is_same_v<Declared, Field>, "the core\'s field has another type than its definition");',
           "    Wire<Declared>::write(field, writer);", "}", "", "}  // namespace", ""]
    for declaration in definition.types:
        if isinstance(declaration, Record):
            out += record_wire(declaration)
        elif isinstance(declaration, Enum) and declaration.has_fields():
            out += enum_wire(declaration)
        elif isinstance(declaration, Enum):
            out += case_positions(core_name(declaration), [c.name for c in declaration.cases]) + [""]
        else:
            out += case_positions(f"{core_name(declaration)}::Kind", declaration.cases) + [""]
    out += ["}  // namespace agendo::bridge", ""]
    return "\n".join(out)
