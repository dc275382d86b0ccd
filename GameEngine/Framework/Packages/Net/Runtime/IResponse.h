// The awaitable result of a request: a code, a result or an exception, and the completion event.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "GameEngine/Framework/Packages/App/Util/IYieldableAndAwaitable.h"

namespace Lumeko {
class LKJsonObject;
}

namespace Lumeko::Net {

template <class T>
class IResponse : public App::Util::IYieldableAndAwaitable {
 public:
  virtual int Code() const = 0;
  virtual T Result() const = 0;
  // Null on success.
  virtual std::exception_ptr Exception() const = 0;
};

using HttpResponsePtr = std::shared_ptr<IResponse<std::string>>;
using ServerResponsePtr = std::shared_ptr<IResponse<std::shared_ptr<LKJsonObject>>>;

// The exception's message, empty when there is none.
std::string ExceptionMessage(const std::exception_ptr& e);

}  // namespace Lumeko::Net
