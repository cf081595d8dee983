"""Reads an interface definition (grammar in agendo_core.api) into its model:
free functions, objects with constructors and methods, callback interfaces,
records, enums and the error, each type resolved and each entry point given
its checksum."""

import re
from dataclasses import dataclass, field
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
# The same for optionals, sequences and declared types ({ns}: the core namespace of the declaration).
COMPOUND = {
    "optional": ("ByteBuffer", "std::optional<{inner}>", "std::optional<{inner}>", "FfiConverterOption<{inner}>"),
    "sequence": ("ByteBuffer", "std::vector<{inner}>", "QList<{inner}>", "FfiConverterSequence<{inner}>"),
    "value": ("ByteBuffer", "{ns}::{name}", "{name}", "FfiConverterType{name}"),
    "object": ("void*", "agendo::bridge::Shared<{ns}::{name}>", "std::shared_ptr<{name}>", "FfiConverterType{name}"),
    # A listener of the application's, passed as its handle in the application's map.
    "callback": ("uint64_t", "std::shared_ptr<{ns}::{name}>", "std::shared_ptr<{name}>", "FfiConverterType{name}"),
}
C_TYPE, CORE_TYPE, UI_TYPE, UI_CONVERTER = range(4)
NAME = re.compile(r"[a-z][a-z0-9_]*$")
VERSION = re.compile(r"[1-9][0-9]{0,8}$")
TYPE_NAME = re.compile(r"[A-Z][A-Za-z0-9]*$")
NAMESPACE = re.compile(r"[a-z_][a-z0-9_]*(::[a-z_][a-z0-9_]*)*$")
TOKEN = re.compile(r"\s*(->|[A-Za-z_][A-Za-z0-9_]*(?:::[A-Za-z_][A-Za-z0-9_]*)*|[0-9]+|[(){}<>:,])")
# Names the C entry points use for their own parameters.
RESERVED_ARGUMENTS = {"ptr", "call_status"}


class DefinitionError(Exception):
    pass


@dataclass(frozen=True)
class Type:
    name: str  # a built-in type, "optional", "sequence" or a declared type's name
    inner: "Type | None" = None
    declaration: "object | None" = field(default=None, compare=False)
    line: int = field(default=0, compare=False)  # where the definition names it

    def text(self):
        return f"{self.name}<{self.inner.text()}>" if self.inner else self.name

    def is_object(self):
        return isinstance(self.declaration, Object)

    def is_callback(self):
        return isinstance(self.declaration, Callback)

    def is_scalar(self):
        return self.name in SCALARS or (isinstance(self.declaration, Enum) and not self.declaration.has_fields())

    def spell(self, form):
        if self.name in BUILT_IN:
            return BUILT_IN[self.name][form]
        if self.inner:
            return COMPOUND[self.name][form].format(inner=self.inner.spell(form))
        kind = "object" if self.is_object() else "callback" if self.is_callback() else "value"
        return COMPOUND[kind][form].format(ns=self.declaration.namespace, name=self.name)

    def ui_parameter(self):
        return self.spell(UI_TYPE) if self.is_scalar() else f"const {self.spell(UI_TYPE)}&"

    def named_types(self):
        """The declared types this type is made of."""
        if self.inner:
            return self.inner.named_types()
        return [self.declaration] if self.declaration else []


@dataclass
class Arg:
    name: str
    type: Type


@dataclass
class Record:
    name: str
    fields: list
    namespace: str
    # String fields compare as canonically equivalent Unicode texts and hash alike.
    canonical_text: bool = False


@dataclass
class Case:
    name: str
    fields: list


@dataclass
class Enum:
    name: str
    cases: list
    namespace: str

    def has_fields(self):
        return any(case.fields for case in self.cases)


@dataclass
class Error:
    """The declared error: each case carries one message; the classes on
    both sides are written by hand and checked against these cases."""
    name: str
    cases: list
    namespace: str


@dataclass
class Object:
    name: str
    namespace: str
    constructors: list = field(default_factory=list)
    methods: list = field(default_factory=list)

    def c_part(self):
        return self.name.lower()


@dataclass
class Callback:
    """A listener interface of the core that the application implements."""
    name: str
    namespace: str
    methods: list = field(default_factory=list)

    def c_part(self):
        return self.name.lower()


@dataclass
class EntryPoint:
    kind: str  # "func", "constructor" or "method"
    name: str
    args: list
    result: "Type | None"
    throws: bool
    owner: "Object | Callback | None" = None
    namespace: str = "agendo"  # of the core function a free function forwards to
    checksum: int = 0
    # Returns a future handle at once; the result comes through the future functions.
    is_async: bool = False

    def signature(self):
        args = ", ".join(f"{a.name}: {a.type.text()}" for a in self.args)
        owner = f"{self.owner.name}." if self.owner else ""
        text = f"{self.kind} {owner}{self.name}({args})"
        if self.result:
            text += f" -> {self.result.text()}"
        return ("async " if self.is_async else "") + text + (" throws" if self.throws else "")

    def c_suffix(self):
        owner = f"{self.owner.c_part()}_" if self.owner else ""
        return f"{self.kind}_{owner}{self.name}"

    def c_name(self):
        return f"agendo_core_fn_{self.c_suffix()}"

    def checksum_name(self):
        return f"agendo_core_checksum_{self.c_suffix()}"

    def c_result(self):
        if self.is_async:
            return "uint64_t"
        if self.kind == "constructor":
            return "void*"
        return self.result.spell(C_TYPE) if self.result else "void"

    def c_parameters(self):
        handle = ["void* ptr"] if self.kind == "method" else []
        status = [] if self.is_async else ["CallStatus* call_status"]
        return ", ".join(handle + [f"{a.type.spell(C_TYPE)} {a.name}" for a in self.args] + status) or "void"


@dataclass
class Definition:
    path: Path
    namespace: str = "agendo"
    contract_version: "int | None" = None
    functions: list = field(default_factory=list)
    objects: list = field(default_factory=list)
    callbacks: list = field(default_factory=list)
    types: list = field(default_factory=list)  # records, enums and errors in declaration order
    imports: list = field(default_factory=list)

    def stem(self):
        return self.path.stem

    def file_name(self, suffix):
        """The name of a generated file: <stem>_entry_points.h and so on."""
        return f"{self.stem()}_{suffix}"

    def banner(self):
        return f"// Generated by bridgegen from {self.path.name}; do not edit.\n"

    def entry_points(self):
        """Every entry point with a checksum, in definition order."""
        points = list(self.functions)
        for obj in self.objects:
            points += obj.constructors + obj.methods
        for callback in self.callbacks:
            points += callback.methods
        return points

    def errors(self):
        return [t for t in self.types if isinstance(t, Error)]

    def types_in_dependency_order(self):
        """Records and enums, each after the types of its fields (C++ needs them complete)."""
        ordered, seen = [], set()
        own = {t.name for t in self.types}

        def visit(declaration):
            if declaration.name in seen or declaration.name not in own:
                return
            seen.add(declaration.name)
            for f in fields_of(declaration):
                for inner in f.type.named_types():
                    visit(inner)
            ordered.append(declaration)

        for declaration in self.types:
            visit(declaration)
        return ordered


def fields_of(declaration):
    """The fields of a record, or of every case of an enum."""
    if isinstance(declaration, Record):
        return declaration.fields
    if isinstance(declaration, Enum):
        return [f for case in declaration.cases for f in case.fields]
    return []


class Tokens:
    def __init__(self, path, text):
        self.path = path
        self.items = []  # (token, line)
        for number, line in enumerate(text.splitlines(), 1):
            line = line.split("#", 1)[0]
            position = 0
            while line[position:].strip():
                match = TOKEN.match(line, position)
                if not match:
                    raise DefinitionError(f"{path}:{number}: unexpected “{line[position:].strip()[:20]}”")
                self.items.append((match.group(1), number))
                position = match.end()
        self.position = 0

    def line(self):
        return self.items[min(self.position, len(self.items) - 1)][1] if self.items else 1

    def fail(self, message, line=None):
        return DefinitionError(f"{self.path}:{line or self.line()}: {message}")

    def peek(self):
        return self.items[self.position][0] if self.position < len(self.items) else None

    def take(self, expected=None, what=None):
        token = self.peek()
        if token is None or (expected is not None and token != expected):
            raise self.fail(f"expected {what or '“' + expected + '”'}, found {'the end' if token is None else '“' + token + '”'}")
        self.position += 1
        return token

    def accept(self, token):
        if self.peek() == token:
            self.position += 1
            return True
        return False

    def name(self, pattern, what):
        token = self.take(what=what)
        if not pattern.match(token):
            self.position -= 1
            raise self.fail(f"“{token}” isn't a valid {what}")
        return token


def parse_type(tokens):
    line = tokens.line()
    name = tokens.take(what="a type")
    if name in ("optional", "sequence"):
        tokens.take("<")
        inner = parse_type(tokens)
        tokens.take(">")
        return Type(name, inner, line=line)
    if name in BUILT_IN or TYPE_NAME.match(name):
        return Type(name, line=line)
    tokens.position -= 1
    raise tokens.fail(f"unknown type “{name}”")


def parse_fields(tokens, close):
    """`name: type` pairs up to `close`, separated by commas or line ends."""
    fields = []
    while not tokens.accept(close):
        name = tokens.name(NAME, "field name")
        tokens.take(":")
        fields.append(Arg(name, parse_type(tokens)))
        tokens.accept(",")
    names = [f.name for f in fields]
    duplicates = sorted({n for n in names if names.count(n) > 1})
    if duplicates:
        raise tokens.fail(f"named twice: {', '.join(duplicates)}")
    return fields


def parse_arguments(tokens):
    tokens.take("(")
    args = parse_fields(tokens, ")")
    reserved = [a.name for a in args if a.name in RESERVED_ARGUMENTS]
    if reserved:
        raise tokens.fail(f"“{reserved[0]}” is the name of an entry point's own parameter")
    return args


def parse_entry(tokens, kind, namespace, owner=None, is_async=False):
    name = tokens.name(NAME, "function name")
    args = parse_arguments(tokens)
    result = None
    if kind != "constructor" and tokens.accept("->"):
        result = parse_type(tokens)
    throws = tokens.accept("throws")
    return EntryPoint(kind, name, args, result, throws, owner, namespace, is_async=is_async)


def parse_cases(tokens, with_fields):
    tokens.take("{")
    cases = []
    while not tokens.accept("}"):
        name = tokens.name(TYPE_NAME, "case name")
        fields = parse_fields(tokens, ")") if with_fields and tokens.accept("(") else []
        cases.append(Case(name, fields))
        tokens.accept(",")
    if not cases:
        raise tokens.fail("an enum needs at least one case")
    return cases


def parse_statement(tokens, definition):
    keyword = tokens.take(what="a declaration")
    if keyword == "namespace":
        definition.namespace = tokens.name(NAMESPACE, "namespace")
    elif keyword == "contract_version":
        if definition.contract_version is not None:
            raise tokens.fail("the contract version is declared twice")
        definition.contract_version = int(tokens.name(VERSION, "contract version"))
    elif keyword == "func":
        definition.functions.append(parse_entry(tokens, "func", definition.namespace))
    elif keyword == "async":
        tokens.take("func")
        definition.functions.append(parse_entry(tokens, "func", definition.namespace, is_async=True))
    elif keyword == "object":
        obj = Object(tokens.name(TYPE_NAME, "object name"), definition.namespace)
        if tokens.accept("{"):
            while not tokens.accept("}"):
                member = tokens.take(what="“constructor” or “method”")
                if member not in ("constructor", "method"):
                    tokens.position -= 1
                    raise tokens.fail(f"expected “constructor” or “method”, found “{member}”")
                entry = parse_entry(tokens, member, definition.namespace, obj)
                (obj.constructors if member == "constructor" else obj.methods).append(entry)
        definition.objects.append(obj)
    elif keyword == "callback":
        callback = Callback(tokens.name(TYPE_NAME, "callback name"), definition.namespace)
        tokens.take("{")
        while not tokens.accept("}"):
            tokens.take("method")
            entry = parse_entry(tokens, "method", definition.namespace, callback)
            if entry.result or entry.throws:
                raise tokens.fail("a callback method returns nothing and throws nothing")
            callback.methods.append(entry)
        if len(callback.methods) != 1:
            raise tokens.fail("a callback has exactly one method")
        definition.callbacks.append(callback)
    elif keyword == "record":
        name = tokens.name(TYPE_NAME, "record name")
        canonical = tokens.accept("canonical_text")
        tokens.take("{")
        fields = parse_fields(tokens, "}")
        if not fields:
            raise tokens.fail("a record needs at least one field")
        definition.types.append(Record(name, fields, definition.namespace, canonical))
    elif keyword == "enum":
        name = tokens.name(TYPE_NAME, "enum name")
        definition.types.append(Enum(name, parse_cases(tokens, True), definition.namespace))
    elif keyword == "error":
        name = tokens.name(TYPE_NAME, "error name")
        definition.types.append(Error(name, [c.name for c in parse_cases(tokens, False)], definition.namespace))
    else:
        tokens.position -= 1
        raise tokens.fail(f"expected a declaration, found “{keyword}”")


def resolve(type_, declarations, tokens, callbacks_allowed=False):
    """The same type with its declaration attached. A callback stands only as
    an argument of its own: it is passed as a handle, never inside a value."""
    if type_.inner:
        return Type(type_.name, resolve(type_.inner, declarations, tokens), line=type_.line)
    if type_.name in BUILT_IN:
        return type_
    declaration = declarations.get(type_.name)
    if declaration is None or isinstance(declaration, Error) or (isinstance(declaration, Callback) and not callbacks_allowed):
        raise tokens.fail(f"“{type_.name}” isn't a declared record, enum or object", type_.line)
    return Type(type_.name, None, declaration, type_.line)


def resolve_all(definition, tokens):
    declarations = {}
    for source in definition.imports + [definition]:
        for declaration in source.types + source.objects + source.callbacks:
            if declaration.name in declarations:
                raise tokens.fail(f"“{declaration.name}” is declared twice")
            declarations[declaration.name] = declaration

    def fix(items, callbacks_allowed=False):
        for item in items:
            item.type = resolve(item.type, declarations, tokens, callbacks_allowed)

    for entry in definition.entry_points():
        fix(entry.args, callbacks_allowed=not entry.is_async)
        if entry.result:
            entry.result = resolve(entry.result, declarations, tokens)
    for declaration in definition.types:
        if isinstance(declaration, Record):
            fix(declaration.fields)
        elif isinstance(declaration, Enum):
            for case in declaration.cases:
                fix(case.fields)


def check_unique(definition, tokens):
    names = [e.c_name() for e in definition.entry_points()]
    duplicates = sorted({n for n in names if names.count(n) > 1})
    if duplicates:
        raise tokens.fail(f"defined twice: {', '.join(duplicates)}")


def parse(path, imports=()):
    path = Path(path)
    tokens = Tokens(path, path.read_text(encoding="utf-8"))
    definition = Definition(path, imports=[parse(p) for p in imports])
    while tokens.peek() is not None:
        parse_statement(tokens, definition)
    resolve_all(definition, tokens)
    check_unique(definition, tokens)
    assign_checksums(definition.entry_points())
    return definition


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


def camel(name):
    head, *rest = name.split("_")
    return head + "".join(part[:1].upper() + part[1:] for part in rest)


def lower_camel(name):
    """An UpperCamelCase case name as the application spells it."""
    return name[:1].lower() + name[1:]
