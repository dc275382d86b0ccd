// Failure kinds of the resume store and the verifier registry, told apart by type.
//
// IOException is the I/O family (FileLoadException and FileNotFoundException belong to it); the
// downloaders turn an I/O failure while a store opens into StorageIOError and every other kind into
// an internal failure. Argument failures carry the parameter's name as their message.
#pragma once

#include <stdexcept>
#include <string>

namespace Lumeko::DownLoad::Default {

struct IOException : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct FileLoadException : IOException {
  using IOException::IOException;
};
struct FileNotFoundException : IOException {
  using IOException::IOException;
};
struct NotSupportedException : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct ArgumentException : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};
struct ArgumentNullException : ArgumentException {
  using ArgumentException::ArgumentException;
};
struct ArgumentOutOfRangeException : ArgumentException {
  using ArgumentException::ArgumentException;
};
struct IndexOutOfRangeException : std::out_of_range {
  using std::out_of_range::out_of_range;
};
struct InvalidOperationException : std::logic_error {
  using std::logic_error::logic_error;
};
// Use of a store after it was closed (a stop closes it under a running copy thread); the message
// names the object.
struct ObjectDisposedException : InvalidOperationException {
  using InvalidOperationException::InvalidOperationException;
};

}  // namespace Lumeko::DownLoad::Default
