#!/usr/bin/env python3
"""bridgegen: generates both halves of the call interface from one definition.

From a definition file <stem>.api (grammar in agendo_core.api) it writes, as asked:
  --core-dir DIR  the core's half: <stem>_entry_points.h (the C prototypes of the
                  entry points, handle functions and checksums, which the
                  application includes too), <stem>_entry_points.cpp (the exported
                  functions: take the handles and buffers over, lift the arguments,
                  call the core, lower the result or the error) and
                  <stem>_wire.h/.cpp (the wire form of every record and enum)
  --ui-dir DIR    the application's half, namespace agendo::ui: <stem>_types.h/.cpp
                  (value types and converters) and <stem>_wrappers.h/.cpp (object
                  classes and typed wrappers)
  --ui-contract   also the table the application's start-up check compares
  --import FILE   a definition whose types this one uses; its own files are
                  generated separately
Each entry point's checksum is a 16-bit fold of the FNV-1a hash of its canonical
signature text, so both halves get the same value from the same line.
"""

import argparse
import sys
from pathlib import Path

import bridgegen_core as core
import bridgegen_ui as ui
from bridgegen_definition import DefinitionError, parse


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    # An unchanged file keeps its time stamp, so nothing that includes it is rebuilt.
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.write_text(text, encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("definition")
    parser.add_argument("--core-dir", type=Path)
    parser.add_argument("--core-include", action="append", default=[],
                        help="header declaring the core functions and types (repeatable)")
    parser.add_argument("--ui-dir", type=Path)
    parser.add_argument("--ui-contract", action="store_true")
    parser.add_argument("--import", dest="imports", action="append", default=[])
    options = parser.parse_args()
    try:
        definition = parse(options.definition, options.imports)
    except DefinitionError as error:
        print(f"bridgegen: {error}", file=sys.stderr)
        return 1
    name = definition.file_name
    if options.core_dir:
        write(options.core_dir / name("entry_points.h"), core.c_header(definition))
        write(options.core_dir / name("entry_points.cpp"), core.core_entry_points(definition))
        write(options.core_dir / name("wire.h"), core.wire_header(definition, options.core_include))
        write(options.core_dir / name("wire.cpp"), core.wire_source(definition))
    if options.ui_dir:
        write(options.ui_dir / name("types.h"), ui.types_header(definition))
        write(options.ui_dir / name("types.cpp"), ui.types_source(definition))
        write(options.ui_dir / name("wrappers.h"), ui.wrappers_header(definition, options.ui_contract))
        write(options.ui_dir / name("wrappers.cpp"), ui.wrappers_source(definition, options.ui_contract))
    return 0


if __name__ == "__main__":
    sys.exit(main())
