// Repo scan and folder classification: which folders of the repo are agendo
// folders. Only reads; never writes and never reports an error: a folder that
// can't be listed has no subfolders, no Markdown and no content.
#pragma once

#include <filesystem>

namespace agendo::scan {

namespace fs = std::filesystem;

// A subfolder of an agendo folder that is an agendo folder of its own: it has
// a marker, or its name suggests a kind, it holds no README.md and it looks
// like documents. Item discovery doesn't descend into these.
bool is_nested_agendo_dir(const fs::path& folder);

// The folder holds documents rather than code: no visible entries at all, or
// no source-code file and some Markdown within two levels.
bool looks_like_docs(const fs::path& folder);

// A Markdown file lies in the folder or, while `level` is below 2, in one of
// the first 50 of its subfolders, searched the same way.
bool has_markdown(const fs::path& folder, unsigned level);

}  // namespace agendo::scan
