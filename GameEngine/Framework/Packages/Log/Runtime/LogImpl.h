// The default factory's logger: filters by the factory's level and writes one formatted line.
#pragma once

#include <string>

#include "GameEngine/Framework/Packages/Log/Runtime/ILog.h"

namespace Lumeko::Log {

class DefaultLogFactory;

class LogImpl : public ILog {
 public:
  LogImpl(std::string name, const DefaultLogFactory& factory) : name_(std::move(name)), factory_(factory) {}

  const std::string& Name() const { return name_; }
  void Write(Level level, std::string_view message) override;
  bool IsEnabled(Level level) const override;

  // "{0:yyyy-MM-dd HH:mm:ss.fff} [{1}] {2} - {3}": local time now, level word, logger name, message.
  virtual std::string Format(std::string_view message, std::string_view levelWord) const;

  static const char* LevelWord(Level level);

 private:
  std::string name_;
  const DefaultLogFactory& factory_;  // factories live for the process
};

}  // namespace Lumeko::Log
