#!/usr/bin/env python3
"""Validates every JSON object that the command-line tests kept against the published schema.

usage: validate_json.py SCHEMA ARCHIVE

The schema must itself be a valid JSON Schema (2020-12). Every *.json file in ARCHIVE must hold one object, on one
line, that the schema accepts. Each command must have left at least one regular result there, and the suite must
have left an error and a foreseen stop: a run that kept none of a kind has validated nothing of it.
"""
import json
import pathlib
import sys

import jsonschema

COMMANDS = ["analyze", "extract", "pack", "apply", "add-old-bytes", "check", "fit"]


def main():
    schema_path, archive = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    schema = json.loads(schema_path.read_text(encoding="utf-8"))
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)

    faults = []
    seen = set()
    files = sorted(archive.glob("*.json")) if archive.is_dir() else []
    for path in files:
        text = path.read_text(encoding="utf-8")
        if not text.endswith("\n") or "\n" in text[:-1]:
            faults.append(f"{path.name}: not one line with its line end")
        try:
            output = json.loads(text)
        except json.JSONDecodeError as e:
            faults.append(f"{path.name}: not JSON: {e}")
            continue
        for error in validator.iter_errors(output):
            where = "/".join(str(p) for p in error.absolute_path) or "(top)"
            faults.append(f"{path.name}: {where}: {error.message}")
        if isinstance(output, dict):
            if output.get("error") is not None:
                seen.add("an error")
            elif output.get("stopped") is not None:
                seen.add("a stop")
            else:
                seen.add(output.get("command"))

    for kind in COMMANDS + ["an error", "a stop"]:
        if kind not in seen:
            faults.append(f"no output of {kind} was kept in {archive}")
    for fault in faults:
        print(fault)
    print(f"{len(files)} JSON outputs checked against {schema_path.name}: {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
