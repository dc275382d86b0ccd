// Paths built from outside input (module ids, entry names, file names from servers and scripts) checked
// to stay inside their folder, by one rule.
//
// A relative path is accepted when it is not empty, not absolute, holds no backslash, no NUL or other
// control character and none of : ? * " < > |, and its "." and ".." segments, resolved by text, never
// climb above its start ("a/../b" is "b"; "../x" and "a/../../x" climb). Links are not followed: the
// rule is about the text, as every caller stores and compares names as text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::Files {

// The path with "." and ".." resolved and empty segments dropped ("a//b/./c" is "a/b/c", "a/.." is ""),
// or nothing when the rule above refuses it.
std::optional<std::string> NormalizeRelative(std::string_view relative);

// Whether the rule accepts `relative` and it is already in normal form (NormalizeRelative would give it
// back unchanged): no empty, "." or ".." segment, no trailing "/". Allocates nothing, for checks run
// over many stored names.
bool IsNormalRelative(std::string_view relative);

// `root` joined with the normalised `relative`, or nothing when the rule refuses it.
std::optional<std::filesystem::path> JoinInside(const std::filesystem::path& root, std::string_view relative);

// One path segment that the rule accepts and that stays a segment: not empty, not "." or "..", no "/".
bool IsSafeName(std::string_view name);

}  // namespace Engine::Files
