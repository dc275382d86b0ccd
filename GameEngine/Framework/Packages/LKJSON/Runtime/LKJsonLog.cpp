// Failure reporting of the JSON library, through the engine log.
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonLog.h"

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonExceptions.h"
#include "Platform/Log/Debug.h"

namespace Lumeko {

// Turns a caught failure into an exception entry in the engine log, rethrowing it to learn its
// type so that a library exception is written with its cause's text as well.
std::string LKJsonException::CauseText() const { return cause_ ? Engine::ExceptionText(cause_) : std::string(); }

void LKJsonLog::Exception(std::exception_ptr e) {
  try {
    // e must hold an exception, since rethrowing a null pointer is undefined behaviour.
    std::rethrow_exception(e);
  } catch (const LKJsonException& j) {
    Engine::Debug::Write(Engine::LogType::Exception, std::string(j.what()) + ": " + j.CauseText());
  } catch (...) {
    Engine::Debug::LogException(std::current_exception());
  }
}

}  // namespace Lumeko
