// How paths are taken apart for naming targets and listing a batch's files:
// the same rules for the Convert action and for the target file beside which
// a run writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dedevuru {

// Path rules: the folder part runs up to and including the last separator
// ("/" here; "\", "/" and ":" on Windows builds); the extension is the text from
// the last "." after it, the "." included.
std::string FolderPart(std::string_view path);
std::string FileNamePart(std::string_view path);
std::string ExtensionOf(std::string_view path);
// The name without its extension; of an extension over 10 characters only
// the last 10 go.
std::string StripExt(std::string_view name);
bool SameExtension(std::string_view a, std::string_view b);
// The name cut to at most maxBytes bytes, never inside a UTF-8 sequence:
// for names made from it that must fit the system's limit.
std::string ShortenedName(std::string_view name, std::size_t maxBytes);

// "*" and "?" matching, letters a-z compared without regard to case.
bool WildcardMatch(std::string_view mask, std::string_view name);
// Names (no folder) of the regular files matching the pattern's mask in its
// folder, in name order. Folders, "." and ".." are never listed.
std::vector<std::string> MatchingFiles(const std::string& pattern);

}  // namespace dedevuru
