#!/usr/bin/env python3
"""bridgegen: generates both halves of the call interface from one definition.

From a definition file (see agendo_core.api for the grammar) it writes, as asked:
  --c-header      the C prototypes of the entry points and their checksum functions,
                  named <definition's stem>_entry_points.h, which the UI source includes
  --core-source   the core's exported C functions: lift the arguments, call the
                  core function, lower the result or the error (call_with_status)
  --ui-header/--ui-source
                  the application's typed wrappers in namespace agendo::ui
  --ui-contract   also the table the application's start-up check compares
Each entry point's checksum is a 16-bit fold of the FNV-1a hash of its canonical
signature text, so both halves get the same value from the same line.
"""

import argparse
import re
import sys
import textwrap
from dataclasses import dataclass
from pathlib import Path

# How each built-in type is spelled: the C type at the entry point, the core's
# value type, the application's value type and its converter.
BUILT_IN = {
    "bool": ("int8_t", "bool", "bool", "FfiConverterBool"),
    "u32": ("uint32_t", "std::uint32_t", "std::uint32_t", "FfiConverterUInt32"),
    "u64": ("uint64_t", "std::uint64_t", "std::uint64_t", "FfiConverterUInt64"),
    "i64": ("int64_t", "std::int64_t", "std::int64_t", "FfiConverterInt64"),
    "f64": ("double", "double", "double", "FfiConverterDouble"),
    "string": ("ByteBuffer", "std::string", "QString", "FfiConverterString"),
    "bytes": ("ByteBuffer", "std::vector<std::uint8_t>", "QByteArray", "FfiConverterData"),
}
SCALARS = {"bool", "u32", "u64", "i64", "f64"}
# The same for optionals, sequences and records or enums by name ({ns}: the core's namespace).
COMPOUND = {
    "optional": ("ByteBuffer", "std::optional<{inner}>", "std::optional<{inner}>", "FfiConverterOption<{inner}>"),
    "sequence": ("ByteBuffer", "std::vector<{inner}>", "QList<{inner}>", "FfiConverterSequence<{inner}>"),
    None: ("ByteBuffer", "{ns}::{name}", "{name}", "FfiConverterType{name}"),
}
C_TYPE, CORE_TYPE, UI_TYPE, UI_CONVERTER = range(4)
NAME = re.compile(r"[a-z][a-z0-9_]*$")
TYPE_NAME = re.compile(r"[A-Z][A-Za-z0-9]*$")
ENTRY = re.compile(r"func\s+(\w+)\s*\((.*)\)\s*(?:->\s*(.+?))?\s*(throws)?\s*$")


class DefinitionError(Exception):
    pass


@dataclass(frozen=True)
class Type:
    name: str  # a built-in type, "optional", "sequence" or a record or enum name
    inner: "Type | None" = None

    def text(self):
        return f"{self.name}<{self.inner.text()}>" if self.inner else self.name

    def spell(self, form, core_ns=""):
        if self.name in BUILT_IN:
            return BUILT_IN[self.name][form]
        pattern = COMPOUND[self.name if self.inner else None][form]
        inner = self.inner.spell(form, core_ns) if self.inner else ""
        return pattern.format(inner=inner, ns=core_ns, name=self.name)

    def ui_parameter(self):
        return self.spell(UI_TYPE) if self.name in SCALARS else f"const {self.spell(UI_TYPE)}&"


@dataclass(frozen=True)
class Arg:
    name: str
    type: Type


@dataclass
class EntryPoint:
    name: str
    args: list
    result: "Type | None"
    throws: bool
    checksum: int = 0

    def signature(self):
        args = ", ".join(f"{a.name}: {a.type.text()}" for a in self.args)
        text = f"func {self.name}({args})"
        if self.result:
            text += f" -> {self.result.text()}"
        return text + (" throws" if self.throws else "")

    def c_name(self):
        return f"agendo_core_fn_func_{self.name}"

    def checksum_name(self):
        return f"agendo_core_checksum_func_{self.name}"

    def c_result(self):
        return self.result.spell(C_TYPE) if self.result else "void"

    def c_parameters(self):
        return ", ".join([f"{a.type.spell(C_TYPE)} {a.name}" for a in self.args] + ["CallStatus* call_status"])


def parse_type(text):
    text = text.strip()
    match = re.fullmatch(r"(optional|sequence)\s*<(.+)>", text)
    if match:
        return Type(match.group(1), parse_type(match.group(2)))
    if text in BUILT_IN or TYPE_NAME.match(text):
        return Type(text)
    raise DefinitionError(f"unknown type “{text}”")


def parse_arg(text):
    name, colon, type_text = text.partition(":")
    name = name.strip()
    if not colon or not NAME.match(name):
        raise DefinitionError(f"an argument must read “name: type”, not “{text.strip()}”")
    return Arg(name, parse_type(type_text))


def parse(path):
    entries = []
    for number, line in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        try:
            match = ENTRY.fullmatch(line)
            if not match or not NAME.match(match.group(1)):
                raise DefinitionError("expected “func name(arg: type, ...) [-> type] [throws]”")
            args_text = match.group(2).strip()
            args = [parse_arg(a) for a in args_text.split(",")] if args_text else []
            result = parse_type(match.group(3)) if match.group(3) else None
            entries.append(EntryPoint(match.group(1), args, result, bool(match.group(4))))
        except DefinitionError as error:
            raise DefinitionError(f"{path}:{number}: {error}") from None
    names = [e.name for e in entries]
    duplicates = sorted({n for n in names if names.count(n) > 1})
    if duplicates:
        raise DefinitionError(f"{path}: defined twice: {', '.join(duplicates)}")
    assign_checksums(entries)
    return entries


def fnv1a32(text):
    value = 0x811C9DC5
    for byte in text.encode("utf-8"):
        value = ((value ^ byte) * 0x01000193) & 0xFFFFFFFF
    return value


def assign_checksums(entries):
    # Values are kept distinct, so a checksum read from the wrong function is
    # caught too. With 130 entries a 16-bit collision has about one chance in
    # eight; the later entry then takes the hash of its text with "#1" added.
    taken = set()
    for entry in entries:
        salt = 0
        while True:
            text = entry.signature() + (f"#{salt}" if salt else "")
            value = fnv1a32(text)
            value = (value >> 16) ^ (value & 0xFFFF)
            if value not in taken:
                break
            salt += 1
        taken.add(value)
        entry.checksum = value


def c_header_name(definition):
    return f"{Path(definition).stem}_entry_points.h"


def camel(name):
    head, *rest = name.split("_")
    return head + "".join(part[:1].upper() + part[1:] for part in rest)


def banner(definition):
    return f"// Generated by bridgegen from {Path(definition).name}; do not edit.\n"


def c_header(entries, definition):
    lines = [banner(definition).replace("//", "/*", 1).rstrip() + " */",
             "#ifndef AGENDO_CORE_ENTRY_POINTS_" + Path(definition).stem.upper(),
             "#define AGENDO_CORE_ENTRY_POINTS_" + Path(definition).stem.upper(),
             "", '#include "agendo_core.h"', "", "#ifdef __cplusplus", 'extern "C" {', "#endif", ""]
    for e in entries:
        lines.append(f"/* {e.signature()} */")
        lines.append(f"AGENDO_CORE_EXPORT {e.c_result()} {e.c_name()}({e.c_parameters()});")
        lines.append(f"AGENDO_CORE_EXPORT uint16_t {e.checksum_name()}(void);")
    lines += ["", "#ifdef __cplusplus", "}", "#endif", "", "#endif", ""]
    return "\n".join(lines)


def core_source(entries, definition, core_ns, includes):
    out = [banner(definition)]
    out += [f'#include "{header}"' for header in includes]
    out += ['#include "agendo_core.h"', '#include "bridge/call.h"', "",
            "namespace bridge = agendo::bridge;", ""]
    for e in entries:
        policy = "AgendoError" if e.throws else "None"
        out.append(f'extern "C" {e.c_result()} {e.c_name()}({e.c_parameters()})')
        out.append("{")
        out.append(f"    return bridge::call_with_status<bridge::DeclaredError::{policy}>(call_status, [&] {{")
        # Every buffer is taken over before the first lift, so all are released
        # whichever argument fails.
        for a in e.args:
            if a.type.spell(C_TYPE) == "ByteBuffer":
                out.append(f"        bridge::ArgBuffer {a.name}_buffer({a.name});")
        for a in e.args:
            source = f"{a.name}_buffer" if a.type.spell(C_TYPE) == "ByteBuffer" else a.name
            out.append(f'        auto {a.name}_value = bridge::lift_arg<{a.type.spell(CORE_TYPE, core_ns)}>'
                       f'("{a.name}", {source});')
        call = f"{core_ns}::{e.name}({', '.join(f'std::move({a.name}_value)' for a in e.args)})"
        if e.result:
            out.append(f"        return bridge::lower_result<{e.result.spell(CORE_TYPE, core_ns)}>({call});")
        else:
            out.append(f"        {call};")
        out += ["    });", "}", "",
                f"extern \"C\" uint16_t {e.checksum_name()}(void) {{ return 0x{e.checksum:04X}; }}", ""]
    return "\n".join(out)


def ui_header(entries, definition, contract):
    out = [banner(definition), "#pragma once", "", '#include "bridge/ffi_converters.h"']
    if contract:
        out.append('#include "bridge/startup_check.h"')
    out += ["", "namespace agendo::ui {", ""]
    for e in entries:
        params = ", ".join(f"{a.type.ui_parameter()} {camel(a.name)}" for a in e.args)
        result = e.result.spell(UI_TYPE) if e.result else "void"
        out.append(f"// {e.signature()}")
        out.append(f"{result} {camel(e.name)}({params});")
    if contract:
        out += ["", "// What the start-up check expects of the core this application was built with.",
                "extern const CoreContract linkedCoreContract;"]
    out += ["", "}  // namespace agendo::ui", ""]
    return "\n".join(out)


def ui_wrapper(e):
    params = ", ".join(f"{a.type.ui_parameter()} {camel(a.name)}" for a in e.args)
    lowerings = "".join(f"        auto {camel(a.name)}Lowered = {a.type.spell(UI_CONVERTER)}::lower({camel(a.name)});\n"
                        for a in e.args)
    lowered = ", ".join([f"{camel(a.name)}Lowered" for a in e.args] + ["callStatus"])
    call = (f"makeCoreCall(\n"
            f"    [&](CallStatus* callStatus) {{\n"
            f"{lowerings}"
            f"        return {e.c_name()}({lowered});\n"
            f"    }}{', agendoErrorHandler' if e.throws else ''})")
    if e.result:
        call = f"{e.result.spell(UI_CONVERTER)}::lift({call})"
    statement = ("return " if e.result else "") + call + ";"
    if not e.throws:
        # A wrapper that declares no error stops the process on any failure.
        statement = f"return fatalOnThrow([&] {{\n{textwrap.indent(statement, '    ')}\n}});"
    result = e.result.spell(UI_TYPE) if e.result else "void"
    return f"{result} {camel(e.name)}({params})\n{{\n{textwrap.indent(statement, '    ')}\n}}\n"


def ui_source(entries, definition, header, contract):
    out = [banner(definition), f'#include "{header}"', "", f'#include "{c_header_name(definition)}"',
           '#include "bridge/agendo_error.h"', '#include "bridge/core_call.h"', '#include "bridge/fatal.h"', "", "namespace agendo::ui {", ""]
    out += [ui_wrapper(e) for e in entries]
    if contract:
        out += ["namespace {", "", "constexpr ChecksumCheck checksums[] = {"]
        out += [f'    {{"{e.checksum_name()}", {e.checksum_name()}, 0x{e.checksum:04X}}},' for e in entries]
        out += ["};", "", "}  // namespace", "",
                "constinit const CoreContract linkedCoreContract{ffi_agendo_core_contract_version, checksums};", ""]
    out += ["}  // namespace agendo::ui", ""]
    return "\n".join(out)


def write(path, text):
    Path(path).parent.mkdir(parents=True, exist_ok=True)
    Path(path).write_text(text, encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("definition")
    parser.add_argument("--c-header")
    parser.add_argument("--core-source")
    parser.add_argument("--core-namespace", default="agendo")
    parser.add_argument("--core-include", action="append", default=[],
                        help="header declaring the core functions (repeatable)")
    parser.add_argument("--ui-header")
    parser.add_argument("--ui-source")
    parser.add_argument("--ui-contract", action="store_true")
    options = parser.parse_args()
    try:
        entries = parse(options.definition)
    except DefinitionError as error:
        print(f"bridgegen: {error}", file=sys.stderr)
        return 1
    if options.c_header and Path(options.c_header).name != c_header_name(options.definition):
        print(f"bridgegen: the C header must be named {c_header_name(options.definition)}", file=sys.stderr)
        return 1
    if options.c_header:
        write(options.c_header, c_header(entries, options.definition))
    if options.core_source:
        write(options.core_source, core_source(entries, options.definition, options.core_namespace,
                                                          options.core_include))
    if options.ui_header:
        write(options.ui_header, ui_header(entries, options.definition, options.ui_contract))
    if options.ui_source:
        write(options.ui_source, ui_source(entries, options.definition, Path(options.ui_header).name,
                                                      options.ui_contract))
    return 0


if __name__ == "__main__":
    sys.exit(main())
