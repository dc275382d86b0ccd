// The package archives of a module download: how an archive is named after its address, how it is
// checked against the server's hash and how it is unpacked into a module folder.
//
// Invariants:
//  - An archive's name is one safe path segment: the address's last path segment when it is one, raw
//    and percent-decoded alike, else the entry's key + ".zip".
//  - Unpacking writes only inside the target folder: an entry whose name the one path rule refuses
//    (it climbs, carries a root of its own, a backslash or a control character) is skipped with a
//    warning. Every entry becomes a plain file (no link, device or mode bit), written whole through
//    Engine::Files, so a kill leaves each target old or new, never torn.
//  - These run on any thread; they touch nothing but the files named.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Lumeko::App::PackageArchive {

// The file name of an archive downloaded from `url` for the entry `key`; none when neither the
// address nor the key gives one safe segment.
std::optional<std::string> FileName(const std::string& url, const std::string& key);

// The MD5 of the file through the download engine's "md5" verifier, compared with `hash` ignoring
// letter case (an empty hash never matches). Throws for a file that cannot be read or a missing
// verifier (DL::CheckInit registers it, on the main thread).
bool Md5Matches(const std::string& path, const std::string& hash);

// Unpacks every file entry of the ZIP archive at `archive` into `dir` (created when missing) through a
// 2,048-byte buffer, then deletes the archive; answers the names of the entries refused. `onTarget`
// (may be empty) sees each target path before it is written. Throws (ZipError, FileError, ...) on the
// first failure; the archive then stays, and the entries written before it stay whole.
std::vector<std::string> Unpack(const std::string& archive, const std::string& dir,
                                const std::function<void(const std::string& target)>& onTarget = nullptr);

}  // namespace Lumeko::App::PackageArchive
